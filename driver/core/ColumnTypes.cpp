// Mapping of declared column types to ODBC SQL types.
#include "ColumnTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mdblite {

namespace {

constexpr SQLULEN kLongTextSize = 1073741823; // what Access reports for memo fields

// Digits of a DECIMAL column declared without its precision (Access's default).
constexpr int kExactDigits = kDefaultDecimalPrecision;

// Uppercases byte by byte through unsigned char, so bytes above 127 reach std::toupper as valid
// non-negative values; only single-byte letters change.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool contains(const std::string& haystack, const char* needle) {
    return haystack.find(needle) != std::string::npos;
}

// The first number between parentheses, e.g. 50 in "VARCHAR(50)"; 0 when none.
SQLULEN declaredLength(const std::string& declaration) {
    // strtol reads the digits just after the first '(' and stops at the first non-digit, so
    // "VARCHAR(50)" gives 50 and "DECIMAL(10,2)" gives 10; "TEXT()" or a zero or negative number
    // gives 0, which the callers turn into their default of 255.
    auto open = declaration.find('(');
    if (open == std::string::npos)
        return 0;
    long value = std::strtol(declaration.c_str() + open + 1, nullptr, 10);
    return value > 0 ? static_cast<SQLULEN>(value) : 0;
}

// Fields not passed here, such as decimalDigits, keep the defaults of SqlTypeInfo.
SqlTypeInfo make(SQLSMALLINT sqlType, const char* name, SQLULEN size, SQLLEN bufferLength,
                 SQLSMALLINT radix, SQLLEN displaySize) {
    SqlTypeInfo info;
    info.sqlType = sqlType;
    info.typeName = name;
    info.columnSize = size;
    info.bufferLength = bufferLength;
    info.radix = radix;
    info.displaySize = displaySize;
    return info;
}

// CURRENCY, DECIMAL(p,s) and NUMERIC(p,s): exact numbers of `precision`
// digits, `scale` of them after the point.
SqlTypeInfo exactType(SQLSMALLINT sqlType, const char* name, int precision, int scale) {
    // Two places beyond the digits hold the sign and the decimal point: precision 10 gives a
    // buffer length and display size of 12.
    SqlTypeInfo info =
        make(sqlType, name, static_cast<SQLULEN>(precision), precision + 2, 10, precision + 2);
    info.decimalDigits = static_cast<SQLSMALLINT>(scale);
    return info;
}

// Precision and scale of "DECIMAL(10,2)"; `precision` and `scale` keep their
// defaults when not written.
void declaredPrecision(const std::string& declaration, int& precision, int& scale) {
    // strtol skips spaces before the precision, and the loop skips spaces before the comma, so
    // "DECIMAL( 10 , 2)" also yields 10 and 2. A precision outside 1..kMaxDecimalPrecision is
    // ignored. The scale is checked against the precision already settled, so "DECIMAL(10,12)"
    // keeps scale 0.
    auto open = declaration.find('(');
    if (open == std::string::npos)
        return;
    char* end = nullptr;
    long p = std::strtol(declaration.c_str() + open + 1, &end, 10);
    if (p > 0 && p <= kMaxDecimalPrecision)
        precision = static_cast<int>(p);
    while (*end == ' ')
        ++end;
    if (*end == ',') {
        long s = std::strtol(end + 1, nullptr, 10);
        if (s >= 0 && s <= precision)
            scale = static_cast<int>(s);
    }
}

// BINARY(n) and VARBINARY(n): n bytes (255 when not given), shown as two
// hex digits a byte.
SqlTypeInfo binaryType(SQLSMALLINT sqlType, SQLULEN length) {
    // A length of 0 means none was declared. For example, BINARY(16) gives column size and buffer
    // length 16 and display size 32.
    SQLULEN size = length ? length : 255;
    return make(sqlType, sqlType == SQL_VARBINARY ? "VARBINARY" : "BINARY", size,
                static_cast<SQLLEN>(size), 0, static_cast<SQLLEN>(2 * size));
}

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting at position 0 can only match at the start, so this tests the prefix without
    // scanning the whole text.
    return text.rfind(prefix, 0) == 0;
}

// Display size equals the character count, and the buffer length is given the same number.
SqlTypeInfo textType(SQLULEN length) {
    SQLULEN size = length ? length : 255;
    return make(SQL_VARCHAR, "VARCHAR", size, static_cast<SQLLEN>(size), 0,
                static_cast<SQLLEN>(size));
}

} // namespace

// Any SQL type not handled below, including SQL_VARCHAR itself, is reported as VARCHAR(255).
SqlTypeInfo typeFromSqlType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_LONGVARCHAR:
        return make(SQL_LONGVARCHAR, "LONGCHAR", kLongTextSize, kLongTextSize, 0, kLongTextSize);
    case SQL_TYPE_TIMESTAMP:
        // Size 19 is the length of 'YYYY-MM-DD HH:MM:SS'; the buffer is the SQL_TIMESTAMP_STRUCT
        // that the default C type fills.
        return make(SQL_TYPE_TIMESTAMP, "DATETIME", 19, sizeof(SQL_TIMESTAMP_STRUCT), 0, 19);
    case SQL_INTEGER:
        return make(SQL_INTEGER, "INTEGER", 10, 4, 10, 11);
    case SQL_SMALLINT:
        return make(SQL_SMALLINT, "SMALLINT", 5, 2, 10, 6);
    case SQL_DOUBLE:
        return make(SQL_DOUBLE, "DOUBLE", 15, 8, 10, 24);
    case SQL_BIT:
        return make(SQL_BIT, "BIT", 1, 1, 0, 1);
    case SQL_DECIMAL: // as listed: the most digits a DECIMAL takes
        return exactType(SQL_DECIMAL, "DECIMAL", kMaxDecimalPrecision, 0);
    case SQL_NUMERIC:
        return exactType(SQL_NUMERIC, "NUMERIC", kMaxDecimalPrecision, 0);
    case SQL_LONGVARBINARY:
        return make(SQL_LONGVARBINARY, "LONGBINARY", kLongTextSize, kLongTextSize, 0,
                    kLongTextSize);
    case SQL_BINARY:
    case SQL_VARBINARY:
        return binaryType(sqlType, 255);
    default:
        return textType(255);
    }
}

// The tests are substring matches, so their order decides overlapping names. "DATETIME" and
// "TIMESTAMP" hit DATE/TIME. "LONGTEXT" is taken as memo before LONG can make it an integer.
// "LONGBINARY" reaches the binary test before the LONG test. "SMALLINT" is tested before the
// broader INT. An empty declaration becomes VARCHAR(255).
SqlTypeInfo typeFromDeclaration(std::string_view declaredType) {
    const std::string d = upper(declaredType);
    if (contains(d, "MEMO") || contains(d, "LONGTEXT") || contains(d, "LONGCHAR"))
        return typeFromSqlType(SQL_LONGVARCHAR);
    if (contains(d, "DATE") || contains(d, "TIME"))
        return typeFromSqlType(SQL_TYPE_TIMESTAMP);
    if (contains(d, "BIT") || contains(d, "BOOL") || contains(d, "YESNO") || contains(d, "LOGICAL"))
        return typeFromSqlType(SQL_BIT);
    if (contains(d, "CURRENCY") || contains(d, "MONEY"))
        return exactType(SQL_NUMERIC, "CURRENCY", kCurrencyPrecision, kCurrencyScale);
    // "DEC" also catches "DECIMAL". NUMERIC is picked whenever the word appears; otherwise the
    // type is DECIMAL. An undeclared precision stays at the default number of digits, with scale
    // 0.
    if (contains(d, "DEC") || contains(d, "NUMERIC")) {
        int precision = kExactDigits, scale = 0;
        declaredPrecision(d, precision, scale);
        return contains(d, "NUMERIC") ? exactType(SQL_NUMERIC, "NUMERIC", precision, scale)
                                      : exactType(SQL_DECIMAL, "DECIMAL", precision, scale);
    }
    if (contains(d, "SMALLINT") || contains(d, "SHORT") || contains(d, "BYTE") ||
        contains(d, "TINYINT"))
        return typeFromSqlType(SQL_SMALLINT);
    // Only a leading "BINARY(" or "VARBINARY(" gives a fixed byte length. A bare "VARBINARY" or
    // "BINARY" falls through to the long binary test on the next line.
    if (startsWith(d, "BINARY(") || startsWith(d, "VARBINARY("))
        return binaryType(startsWith(d, "VAR") ? SQL_VARBINARY : SQL_BINARY, declaredLength(d));
    if (contains(d, "BLOB") || contains(d, "BINARY") || contains(d, "OLE") || contains(d, "IMAGE"))
        return typeFromSqlType(SQL_LONGVARBINARY);
    if (contains(d, "INT") || contains(d, "LONG") || contains(d, "COUNTER"))
        return typeFromSqlType(SQL_INTEGER);
    // Text declarations keep their declared length, so "TEXT(50)" gives VARCHAR(50); without one,
    // textType supplies 255.
    if (contains(d, "CHAR") || contains(d, "TEXT") || contains(d, "CLOB") || d.empty())
        return textType(declaredLength(d));
    // "NUM" catches names such as "NUMBER", because NUMERIC was already taken above. "FLOA" and
    // "DOUB" match FLOAT and DOUBLE in any spelling that starts that way.
    if (contains(d, "REAL") || contains(d, "FLOA") || contains(d, "DOUB") || contains(d, "NUM") ||
        contains(d, "SINGLE"))
        return typeFromSqlType(SQL_DOUBLE);
    // A declaration that no test matched is treated as text, with its parenthesized length if it
    // has one.
    return textType(declaredLength(d));
}

// Byte and Integer both report SMALLINT, and Single and Double both report DOUBLE. A Decimal
// without a precision uses the default digits. A Text without a length reports 255 characters.
SqlTypeInfo typeFromAccessType(const ValueType& type) {
    using functions::AccessType;
    switch (type.type) {
    case AccessType::Boolean:
        return typeFromSqlType(SQL_BIT);
    case AccessType::Byte:
    case AccessType::Integer:
        return typeFromSqlType(SQL_SMALLINT);
    case AccessType::Long:
        return typeFromSqlType(SQL_INTEGER);
    case AccessType::Single:
    case AccessType::Double:
        return typeFromSqlType(SQL_DOUBLE);
    case AccessType::Currency:
        return exactType(SQL_NUMERIC, "CURRENCY", kCurrencyPrecision, kCurrencyScale);
    case AccessType::Decimal:
        return exactType(SQL_DECIMAL, "DECIMAL", type.precision > 0 ? type.precision : kExactDigits,
                         type.scale);
    case AccessType::Date:
        return typeFromSqlType(SQL_TYPE_TIMESTAMP);
    case AccessType::Memo:
        return typeFromSqlType(SQL_LONGVARCHAR);
    case AccessType::Text:
        return textType(type.length > 0 ? static_cast<SQLULEN>(type.length) : 255);
    default:
        return textType(255);
    }
}

// BIGINT becomes a Decimal of 19 digits. A precision outside 1..kMaxDecimalPrecision, such as a
// column size of 0, becomes the maximum. A scale outside 1..precision becomes 0, so DECIMAL with
// size 10 and digits 2 gives Decimal(10,2). Types not listed leave `v` as ValueType constructs it.
ValueType accessTypeOfSqlType(SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits) {
    using functions::AccessType;
    ValueType v;
    switch (sqlType) {
    case SQL_BIT:
        v.type = AccessType::Boolean;
        break;
    case SQL_TINYINT:
        v.type = AccessType::Byte;
        break;
    case SQL_SMALLINT:
        v.type = AccessType::Integer;
        break;
    case SQL_INTEGER:
        v.type = AccessType::Long;
        break;
    case SQL_REAL:
        v.type = AccessType::Single;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        v.type = AccessType::Double;
        break;
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
        v.type = AccessType::Decimal;
        const int precision = sqlType == SQL_BIGINT ? 19 : static_cast<int>(columnSize);
        v.precision =
            precision > 0 && precision <= kMaxDecimalPrecision ? precision : kMaxDecimalPrecision;
        v.scale = decimalDigits > 0 && decimalDigits <= v.precision ? decimalDigits : 0;
        break;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
        v.type = AccessType::Date;
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        v.type = AccessType::Memo;
        break;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        v.type = AccessType::Text;
        break;
    default:
        break;
    }
    return v;
}

// Only timestamps have a verbose type different from their concise one.
SQLSMALLINT verboseType(SQLSMALLINT sqlType) {
    return sqlType == SQL_TYPE_TIMESTAMP ? SQL_DATETIME : sqlType;
}

SQLSMALLINT datetimeSubcode(SQLSMALLINT sqlType) {
    return sqlType == SQL_TYPE_TIMESTAMP ? SQL_CODE_TIMESTAMP : 0;
}

// DECIMAL, NUMERIC, VARCHAR, LONGVARCHAR and any type not listed here default to character data.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_INTEGER:
        return SQL_C_SLONG;
    case SQL_SMALLINT:
        return SQL_C_SSHORT;
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    default:
        return SQL_C_CHAR;
    }
}

// `sizeof pattern - 1` excludes the terminating NUL, so the text must be exactly 19 characters.
// Each '0' in the pattern must be a digit in the text, and every other character must match
// exactly. The digit values are not range-checked here.
bool looksLikeTimestampText(std::string_view text) {
    static const char pattern[] = "0000-00-00 00:00:00";
    if (text.size() != sizeof pattern - 1)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digitWanted = pattern[i] == '0';
        bool isDigit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (digitWanted ? !isDigit : text[i] != pattern[i])
            return false;
    }
    return true;
}

// Built once on the first call. The entries are in ascending order of SQL type code; CURRENCY and
// NUMERIC share SQL_NUMERIC. DATETIME literals are written between '#' marks, and text literals
// between quotes.
const std::vector<ListedType>& listedTypes() {
    static const std::vector<ListedType> types = {
        {typeFromSqlType(SQL_BIT), nullptr, nullptr, nullptr, false, SQL_PRED_BASIC, false},
        {typeFromSqlType(SQL_LONGVARBINARY), nullptr, nullptr, nullptr, false, SQL_PRED_NONE,
         false},
        {typeFromSqlType(SQL_LONGVARCHAR), "'", "'", nullptr, false, SQL_SEARCHABLE, false},
        {exactType(SQL_NUMERIC, "CURRENCY", kCurrencyPrecision, kCurrencyScale), nullptr, nullptr,
         nullptr, false, SQL_PRED_BASIC, true},
        {typeFromSqlType(SQL_NUMERIC), nullptr, nullptr, "precision,scale", false, SQL_PRED_BASIC,
         true},
        {typeFromSqlType(SQL_DECIMAL), nullptr, nullptr, "precision,scale", false, SQL_PRED_BASIC,
         true},
        {typeFromSqlType(SQL_INTEGER), nullptr, nullptr, nullptr, false, SQL_PRED_BASIC, true},
        {typeFromSqlType(SQL_SMALLINT), nullptr, nullptr, nullptr, false, SQL_PRED_BASIC, true},
        {typeFromSqlType(SQL_DOUBLE), nullptr, nullptr, nullptr, false, SQL_PRED_BASIC, true},
        {textType(255), "'", "'", "max length", false, SQL_SEARCHABLE, false},
        {typeFromSqlType(SQL_TYPE_TIMESTAMP), "#", "#", nullptr, false, SQL_PRED_BASIC, false},
    };
    return types;
}

} // namespace mdblite
