// Jet column types and their carried forms; see AccessTypes.h.
#include "mdb/AccessTypes.h"

#include "NumberText.h"

#include <cstdio>
#include <cstdlib>

namespace rackbook {

namespace {

std::string textType(int textChars) {
    int size = textChars < 1 || textChars > 255 ? 255 : textChars;
    return "TEXT(" + std::to_string(size) + ")";
}

// Jet 4 and ACE keep up to 28 digits; a column that says nothing gets
// Access's own default, 18 digits and none after the point.
std::string decimalType(int precision, int scale) {
    if (precision < 1 || precision > 28)
        return "DECIMAL(18,0)";
    if (scale < 0 || scale > precision)
        scale = 0;
    return "DECIMAL(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

// Access's Binary holds up to 510 bytes; a column that gives no size gets
// Access's default of 255.
std::string binaryType(int bytes) {
    return "BINARY(" + std::to_string(bytes < 1 || bytes > 510 ? 255 : bytes) + ")";
}

} // namespace

CarriedType carriedTypeOf(const AccessColumn& column) {
    switch (static_cast<AccessType>(column.type)) {
    case AccessType::YesNo:
        return {true, "YESNO", "Yes/No"};
    case AccessType::Byte:
        return {true, "INTEGER", "Byte"};
    case AccessType::Integer:
        return {true, "INTEGER", "Integer"};
    case AccessType::LongInteger:
        if (column.autoNumber)
            return {true, "COUNTER", "AutoNumber"};
        return {true, "LONG", "Long Integer"};
    case AccessType::Currency:
        return {true, "CURRENCY", "Currency"};
    case AccessType::Single:
        return {true, "REAL", "Single"};
    case AccessType::Double:
        return {true, "DOUBLE", "Double"};
    case AccessType::Decimal:
        return {true, decimalType(column.precision, column.scale), "Decimal"};
    case AccessType::DateTime:
        return {true, "DATETIME", "Date/Time"};
    case AccessType::Text:
        return {true, textType(column.textChars), "Text"};
    case AccessType::Memo:
        // LONGTEXT, not MEMO: SQLite would give a MEMO column numeric affinity
        // and store a memo such as "007" as the number 7.
        return {true, "LONGTEXT", "Memo"};
    case AccessType::ReplicationId:
        return {true, "TEXT(38)", "Replication ID"};
    case AccessType::Binary:
        return {true, binaryType(column.binaryBytes), "Binary"};
    case AccessType::OleObject:
        return {true, "LONGBINARY", "OLE object"};
    case AccessType::Attachment:
        return {false, "", "Attachment or multi-valued field"};
    }
    return {false, "", "unknown type " + std::to_string(column.type)};
}

double widenSingle(float value) {
    std::string text;
    for (int precision = 6; precision <= 9; ++precision) {
        text = storage::doubleText(static_cast<double>(value), precision);
        double back = 0;
        if (storage::readDouble(text, back) && static_cast<float>(back) == value)
            break;
    }
    double widened = 0;
    storage::readDouble(text, widened);
    return widened;
}

std::string replicationIdText(const unsigned char* bytes) {
    char text[40];
    std::snprintf(
        text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
        bytes[3], bytes[2], bytes[1], bytes[0], bytes[5], bytes[4], bytes[7], bytes[6], bytes[8],
        bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string currencyText(std::int64_t units) {
    // Unsigned arithmetic, so that the smallest value has a magnitude too.
    const bool negative = units < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%04u", static_cast<unsigned>(magnitude % 10000));
    return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

} // namespace rackbook
