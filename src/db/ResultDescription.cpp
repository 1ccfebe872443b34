// Describing a result set's columns.
#include "db/ResultDescription.h"

// Unicode text types and GUIDs are read as Text, and both the typed date codes and the older or
// verbose date/time codes as Date. Any code not listed, such as binary or time-only types, falls
// through to Other.
ValueKind kindOfSqlType(SQLSMALLINT type) {
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
        return ValueKind::Text;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIMESTAMP:
        return ValueKind::Date;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return ValueKind::Number;
    case SQL_BIT:
        return ValueKind::YesNo;
    default:
        break;
    }
    return ValueKind::Other;
}

ResultDescription describeResult(SQLHSTMT statement, int count) {
    ResultDescription description;
    for (int column = 1; column <= count; ++column) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN got =
            SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(column), name, sizeof name,
                           &nameLength, &type, &size, &digits, &nullable);
        const bool described = got == SQL_SUCCESS || got == SQL_SUCCESS_WITH_INFO;
        // Every column gets one entry even when it fails, so names[i] and kinds[i] always belong
        // to result column i + 1.
        description.names.emplace_back(described ? reinterpret_cast<const char*>(name) : "");
        description.kinds.push_back(described ? kindOfSqlType(type) : ValueKind::Other);
    }
    return description;
}
