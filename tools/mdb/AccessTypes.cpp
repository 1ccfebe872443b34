// Jet column types and their carried forms; see AccessTypes.h.
#include "mdb/AccessTypes.h"

#include "NumberText.h"

#include <cstdio>
#include <cstdlib>

namespace rackbook {

CarriedType carriedTypeOf(int code, int textChars, int precision, int scale) {
    switch (static_cast<AccessType>(code)) {
    case AccessType::YesNo:
        return {true, "YESNO", "Yes/No"};
    case AccessType::Byte:
        return {true, "INTEGER", "Byte"};
    case AccessType::Integer:
        return {true, "INTEGER", "Integer"};
    case AccessType::LongInteger:
        return {true, "LONG", "Long Integer"};
    case AccessType::Currency:
        return {true, "CURRENCY", "Currency"};
    case AccessType::Single:
        return {true, "REAL", "Single"};
    case AccessType::Double:
        return {true, "DOUBLE", "Double"};
    case AccessType::Decimal:
        return {true,
                "DECIMAL(" + std::to_string(precision > 0 && precision <= 28 ? precision : 28) +
                    "," + std::to_string(scale >= 0 && scale <= precision ? scale : 0) + ")",
                "Decimal"};
    case AccessType::DateTime:
        return {true, "DATETIME", "Date/Time"};
    case AccessType::Text: {
        int size = textChars < 1 || textChars > 255 ? 255 : textChars;
        return {true, "TEXT(" + std::to_string(size) + ")", "Text"};
    }
    case AccessType::Memo:
        // LONGTEXT, not MEMO: SQLite would give a MEMO column numeric affinity
        // and store a memo such as "007" as the number 7.
        return {true, "LONGTEXT", "Memo"};
    case AccessType::ReplicationId:
        return {true, "TEXT(38)", "Replication ID"};
    case AccessType::Binary:
        return {false, "", "Binary"};
    case AccessType::OleObject:
        return {false, "", "OLE object"};
    case AccessType::Attachment:
        return {false, "", "Attachment or multi-valued field"};
    }
    return {false, "", "unknown type " + std::to_string(code)};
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

} // namespace rackbook
