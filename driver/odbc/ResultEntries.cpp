// ODBC entry points that describe result columns and fetch rows.
#include "EntryPoint.h"

using namespace mdblite;

namespace {

// The column `column` (from 1) of the statement's result, or null with 07009.
const ColumnInfo* resultColumn(Statement& statement, SQLUSMALLINT column) {
    // Null when the statement has no result description. statement.columns() has then already
    // recorded the cause, so nothing is added here.
    const std::vector<ColumnInfo>* columns = statement.columns();
    if (!columns)
        return nullptr; // the cause is in the diagnostics
    // Numbers start at 1, so 0 and anything past the last column are rejected. For example, asking
    // for column 4 of a 3-column result records 07009 with "column 4 of 3".
    if (column == 0 || column > columns->size()) {
        statement.diag.add("07009", "Invalid descriptor index (column " + std::to_string(column) +
                                        " of " + std::to_string(columns->size()) + ")");
        return nullptr;
    }
    // Converts the 1-based column number to a 0-based vector index.
    return &(*columns)[column - 1];
}

// Only these two SQL types count as text. That decides the quote literal prefix and the
// searchability SQLColAttribute reports.
bool isTextType(SQLSMALLINT sqlType) {
    return sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR;
}

// SQL_DESC_PRECISION: digits for numbers, characters for texts, the fraction
// digits (none) for timestamps.
SQLLEN precisionOf(const SqlTypeInfo& type) {
    // Timestamps report 0 fraction digits. Every other type reports its column size, so a column
    // of size 255 has precision 255.
    if (type.sqlType == SQL_TYPE_TIMESTAMP)
        return 0;
    return static_cast<SQLLEN>(type.columnSize);
}

// Used for both the literal prefix and the suffix. Text literals sit in single quotes, timestamps
// in # marks, and other types get an empty string.
const char* literalPrefix(SQLSMALLINT sqlType) {
    if (isTextType(sqlType))
        return "'";
    return sqlType == SQL_TYPE_TIMESTAMP ? "#" : "";
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statementHandle, SQLSMALLINT* columnCount) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        const std::vector<ColumnInfo>* columns = statement.columns();
        // No diagnostic is added here, since the one from statement.columns() stands. A null
        // columnCount is accepted and nothing is written.
        if (!columns)
            return SQL_ERROR;
        if (columnCount)
            *columnCount = static_cast<SQLSMALLINT>(columns->size());
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT statementHandle, SQLUSMALLINT columnNumber,
                                 SQLCHAR* columnName, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* dataType,
                                 SQLULEN* columnSize, SQLSMALLINT* decimalDigits,
                                 SQLSMALLINT* nullable) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        const ColumnInfo* info = resultColumn(statement, columnNumber);
        if (!info)
            return SQL_ERROR;
        // Each output pointer is optional. The numeric fields are written before the name, so they
        // are filled even when copyText truncates the name or fails.
        if (dataType)
            *dataType = info->type.sqlType;
        if (columnSize)
            *columnSize = info->type.columnSize;
        if (decimalDigits)
            *decimalDigits = info->type.decimalDigits;
        if (nullable)
            *nullable = info->nullable;
        // copyText's return value, such as a truncation warning, becomes the call's result.
        return copyText(info->name, columnName, bufferLength, nameLength, statement.diag);
    });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT statementHandle, SQLUSMALLINT columnNumber,
                                  SQLUSMALLINT fieldIdentifier, SQLPOINTER characterAttribute,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* stringLength,
                                  SQLLEN* numericAttribute) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // number writes only through a non-null numericAttribute and always succeeds. text leaves
        // buffer, truncation and length handling to copyText.
        auto number = [&](SQLLEN value) {
            if (numericAttribute)
                *numericAttribute = value;
            return SQL_SUCCESS;
        };
        auto text = [&](const std::string& value) {
            return copyText(value, characterAttribute, bufferLength, stringLength, statement.diag);
        };
        // The column count does not depend on any one column, so columnNumber is ignored here and
        // may be 0.
        if (fieldIdentifier == SQL_DESC_COUNT || fieldIdentifier == SQL_COLUMN_COUNT) {
            const std::vector<ColumnInfo>* columns = statement.columns();
            return columns ? number(static_cast<SQLLEN>(columns->size())) : SQL_ERROR;
        }
        const ColumnInfo* info = resultColumn(statement, columnNumber);
        if (!info)
            return SQL_ERROR;
        const SqlTypeInfo& type = info->type;
        switch (fieldIdentifier) {
        case SQL_DESC_NAME:
        case SQL_DESC_LABEL:
        case SQL_COLUMN_NAME:
            return text(info->name);
        case SQL_DESC_BASE_COLUMN_NAME:
            return text(info->baseColumnName);
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
            return text(info->tableName);
        case SQL_DESC_CATALOG_NAME:
        case SQL_DESC_SCHEMA_NAME:
            return text("");
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_LOCAL_TYPE_NAME:
            return text(type.typeName);
        case SQL_DESC_LITERAL_PREFIX:
        case SQL_DESC_LITERAL_SUFFIX:
            // The same string serves as both the prefix and the suffix, for example ' for text
            // columns.
            return text(literalPrefix(type.sqlType));
        case SQL_DESC_CONCISE_TYPE:
            return number(type.sqlType);
        case SQL_DESC_TYPE:
            // The verbose type comes from verboseType, while SQL_DESC_CONCISE_TYPE above returns
            // the SQL type unchanged.
            return number(verboseType(type.sqlType));
        case SQL_DESC_LENGTH:
            return number(static_cast<SQLLEN>(type.columnSize));
        case SQL_COLUMN_LENGTH:
        case SQL_DESC_OCTET_LENGTH:
            return number(type.bufferLength);
        case SQL_DESC_DISPLAY_SIZE:
            return number(type.displaySize);
        case SQL_DESC_PRECISION:
        case SQL_COLUMN_PRECISION:
            // Timestamps report 0 here, even though SQL_DESC_LENGTH returns their column size.
            return number(precisionOf(type));
        case SQL_DESC_SCALE:
        case SQL_COLUMN_SCALE:
            return number(type.decimalDigits);
        case SQL_DESC_NUM_PREC_RADIX:
            return number(type.radix);
        case SQL_DESC_NULLABLE:
        case SQL_COLUMN_NULLABLE:
            return number(info->nullable);
        case SQL_DESC_UNSIGNED:
            // A nonzero radix marks a numeric type, reported as signed. Types with radix 0, such
            // as texts, are reported as unsigned.
            return number(type.radix ? SQL_FALSE : SQL_TRUE);
        case SQL_DESC_FIXED_PREC_SCALE:
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            return number(SQL_FALSE);
        case SQL_DESC_CASE_SENSITIVE:
            return number(SQL_FALSE); // texts compare without regard to case
        case SQL_DESC_SEARCHABLE:
            // Text columns may be used with LIKE as well as in comparisons. All other types
            // support only basic predicates.
            return number(isTextType(type.sqlType) ? SQL_PRED_SEARCHABLE : SQL_PRED_BASIC);
        case SQL_DESC_UNNAMED:
            // A column whose name is empty is reported as unnamed.
            return number(info->name.empty() ? SQL_UNNAMED : SQL_NAMED);
        case SQL_DESC_UPDATABLE:
            return number(SQL_ATTR_READWRITE_UNKNOWN);
        default:
            // An unknown field identifier yields HY091 with the number in the message.
            return statement.diag.error("HY091", "Invalid descriptor field identifier (" +
                                                     std::to_string(fieldIdentifier) + ")");
        }
    });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT statementHandle, SQLUSMALLINT columnNumber,
                             SQLSMALLINT targetType, SQLPOINTER targetValue, SQLLEN bufferLength,
                             SQLLEN* strLenOrInd) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // A negative buffer length is rejected before binding, while 0 is passed on to bindColumn.
        if (bufferLength < 0)
            return statement.diag.error("HY090", "Invalid string or buffer length");
        return statement.bindColumn(columnNumber,
                                    CTarget{targetType, targetValue, bufferLength, strLenOrInd});
    });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT statementHandle) {
    // Forwards straight to Statement::fetch, which SQLFetchScroll also calls.
    return withStatement(statementHandle, [&](Statement& statement) { return statement.fetch(); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT statementHandle, SQLSMALLINT fetchOrientation,
                                 SQLLEN /*fetchOffset*/) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // Only SQL_FETCH_NEXT is accepted, so SQLFetchScroll acts as SQLFetch and fetchOffset is
        // never read.
        if (fetchOrientation != SQL_FETCH_NEXT)
            return statement.diag.error("HY106", "Fetch type out of range (the cursor is "
                                                 "forward-only)");
        return statement.fetch();
    });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT statementHandle, SQLUSMALLINT columnNumber,
                             SQLSMALLINT targetType, SQLPOINTER targetValue, SQLLEN bufferLength,
                             SQLLEN* strLenOrInd) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // Same length check as SQLBindCol. The CTarget is built fresh on each call and passed to
        // getData.
        if (bufferLength < 0)
            return statement.diag.error("HY090", "Invalid string or buffer length");
        return statement.getData(columnNumber,
                                 CTarget{targetType, targetValue, bufferLength, strLenOrInd});
    });
}

} // extern "C"
