// Reading the values of a statement's parameters (SQLBindParameter) when it runs.
#include "Parameters.h"

#include "Conversion.h"
#include "Decimal.h"
#include "Diagnostics.h"
#include "StoredDateTime.h"

#include <cstring>
#include <string>

namespace mdblite {

namespace {

// Only year through second reach the stored text; the fraction field of the struct is dropped
// here.
std::string canonicalTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
    return rackbook::storage::storedDateTimeText(
        {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second});
}

// Copies through memcpy, so a client buffer that is not aligned for T is still read without an
// unaligned access.
template <typename T> T readAs(const void* value) {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

// Applies the bind offset in bytes to a value or indicator pointer; a null pointer stays null, so
// an unbound indicator is not turned into a bogus one by the offset.
template <typename T> const T* offsetPointer(const T* pointer, const SQLLEN* offset) {
    if (!pointer || !offset)
        return pointer;
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(pointer) + *offset);
}

ParameterValue integerValue(std::int64_t number) {
    ParameterValue value;
    value.kind = ValueKind::Integer;
    value.integer = number;
    return value;
}

ParameterValue realValue(double number) {
    ParameterValue value;
    value.kind = ValueKind::Real;
    value.real = number;
    return value;
}

ParameterValue textValue(std::string text, bool isDate = false) {
    ParameterValue value;
    value.kind = ValueKind::Text;
    value.text = std::move(text);
    value.isDate = isDate;
    return value;
}

} // namespace

SQLRETURN readParameterValue(const BoundParameter& p, const SQLLEN* bindOffset, ParameterValue& out,
                             Diagnostics& diag) {
    const void* value = offsetPointer(static_cast<const char*>(p.value), bindOffset);
    const SQLLEN* indicator = offsetPointer(p.indicator, bindOffset);
    // Reset first, so a NULL parameter, or one that fails below, leaves a default-constructed
    // value rather than the previous contents.
    out = ParameterValue{};
    // SQL_NULL_DATA in the indicator, or no value buffer at all, both give the default value.
    if ((indicator && *indicator == SQL_NULL_DATA) || !value)
        return SQL_SUCCESS;
    // Any indicator at or below SQL_LEN_DATA_AT_EXEC_OFFSET is an SQL_LEN_DATA_AT_EXEC(n) length,
    // so it is data at execution too.
    if (indicator && (*indicator == SQL_DATA_AT_EXEC || *indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET))
        return diag.error("HYC00", "Optional feature not implemented (data at execution)");
    // SQL_C_DEFAULT is resolved from the parameter's SQL type before the switch.
    const SQLSMALLINT cType = p.cType == SQL_C_DEFAULT ? defaultCType(p.sqlType) : p.cType;
    // Without an indicator, or with SQL_NTS, a text runs to its terminator; otherwise *indicator
    // is its length in bytes.
    const bool nts = !indicator || *indicator == SQL_NTS;
    switch (cType) {
    case SQL_C_CHAR: {
        const char* text = static_cast<const char*>(value);
        // For example, an indicator of 3 over the buffer "abcdef" gives "abc".
        std::string s = nts ? std::string(text) : std::string(text, *indicator);
        SQL_TIMESTAMP_STRUCT ts{};
        // A text bound as TIMESTAMP or DATE that parses is stored in canonical form and flagged as
        // a date; one that does not parse goes on as plain text.
        if ((p.sqlType == SQL_TYPE_TIMESTAMP || p.sqlType == SQL_TYPE_DATE) &&
            parseTimestamp(s, ts)) {
            out = textValue(canonicalTimestamp(ts), true);
            return SQL_SUCCESS;
        }
        out = textValue(std::move(s));
        return SQL_SUCCESS;
    }
    case SQL_C_WCHAR: {
        const auto* wide = static_cast<const SQLWCHAR*>(value);
        size_t units = 0;
        if (nts)
            while (wide[units])
                ++units;
        else
            units = static_cast<size_t>(*indicator) / sizeof(SQLWCHAR);
        out = textValue(utf16ToUtf8(wide, units));
        return SQL_SUCCESS;
    }
    case SQL_C_BINARY:
        out.kind = ValueKind::Blob;
        // A blob takes its length only from the indicator; with no indicator it is empty.
        out.text.assign(static_cast<const char*>(value),
                        indicator ? static_cast<size_t>(*indicator) : 0);
        return SQL_SUCCESS;
    case SQL_C_SLONG:
    case SQL_C_LONG:
        out = integerValue(readAs<SQLINTEGER>(value));
        return SQL_SUCCESS;
    case SQL_C_ULONG:
        out = integerValue(readAs<SQLUINTEGER>(value));
        return SQL_SUCCESS;
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
        out = integerValue(readAs<SQLSMALLINT>(value));
        return SQL_SUCCESS;
    case SQL_C_USHORT:
        out = integerValue(readAs<SQLUSMALLINT>(value));
        return SQL_SUCCESS;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
        out = integerValue(readAs<SQLSCHAR>(value));
        return SQL_SUCCESS;
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
        out = integerValue(readAs<SQLCHAR>(value));
        return SQL_SUCCESS;
    case SQL_C_SBIGINT:
        out = integerValue(readAs<SQLBIGINT>(value));
        return SQL_SUCCESS;
    case SQL_C_UBIGINT:
        out = integerValue(static_cast<std::int64_t>(readAs<SQLUBIGINT>(value)));
        return SQL_SUCCESS;
    case SQL_C_DOUBLE:
        out = realValue(readAs<SQLDOUBLE>(value));
        return SQL_SUCCESS;
    case SQL_C_FLOAT:
        out = realValue(readAs<SQLREAL>(value));
        return SQL_SUCCESS;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
        out = textValue(canonicalTimestamp(readAs<SQL_TIMESTAMP_STRUCT>(value)), true);
        return SQL_SUCCESS;
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
        auto date = readAs<SQL_DATE_STRUCT>(value);
        // A date becomes a timestamp at midnight of that day.
        SQL_TIMESTAMP_STRUCT ts{date.year, date.month, date.day, 0, 0, 0, 0};
        out = textValue(canonicalTimestamp(ts), true);
        return SQL_SUCCESS;
    }
    case SQL_C_NUMERIC: {
        // The exact decimal: a file stores the number nearest it (an integer
        // when it is whole), a server takes its text.
        auto numeric = readAs<SQL_NUMERIC_STRUCT>(value);
        // val holds the magnitude little-endian, so bytes are shifted in from the last down to the
        // first: val[0]=0x39 and val[1]=0x30 give 0x3039, that is 12345.
        unsigned __int128 magnitude = 0;
        for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i)
            magnitude = (magnitude << 8) | numeric.val[i];
        // Magnitudes of 2^126 or more are refused with 22003.
        if (magnitude >> 126)
            return diag.error("22003", "Numeric value out of range (a parameter)");
        Decimal d;
        d.digits = DecimalDigits(magnitude);
        // In SQL_NUMERIC_STRUCT a sign of 1 is positive and 0 negative.
        if (!numeric.sign)
            d.digits = -d.digits;
        // With digits 12345 and a scale of 2, the value is 123.45.
        d.scale = numeric.scale; // NOLINT(bugprone-signed-char-misuse): a scale is signed
        if (d.fitsInt64()) {
            out = integerValue(d.toInt64());
        } else {
            // The exact text rides along in out.text; the PostgreSQL backend sends that text in
            // place of the double.
            out = realValue(d.toDouble());
            out.text = d.toText();
        }
        return SQL_SUCCESS;
    }
    // Any other C type is refused, with its numeric code in the message.
    default:
        return diag.error("HYC00", "Optional feature not implemented (parameter of C type " +
                                       std::to_string(cType) + ")");
    }
}

} // namespace mdblite
