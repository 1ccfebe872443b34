// The catalog functions' result sets and the rows that the backends add.
#include "Catalog.h"

#include <algorithm>
#include <cctype>

namespace mdblite {

namespace {

ColumnInfo textColumn(const char* name, SQLSMALLINT nullable = SQL_NULLABLE) {
    ColumnInfo info;
    info.name = name;
    info.type = typeFromSqlType(SQL_VARCHAR);
    info.type.columnSize = 128;
    info.type.bufferLength = 128;
    info.type.displaySize = 128;
    info.nullable = nullable;
    return info;
}

ColumnInfo numberColumn(const char* name, SQLSMALLINT sqlType,
                        SQLSMALLINT nullable = SQL_NULLABLE) {
    ColumnInfo info;
    info.name = name;
    info.type = typeFromSqlType(sqlType);
    info.nullable = nullable;
    return info;
}

Value textOrNull(const char* text) {
    return text ? Value::of(std::string(text)) : Value::null();
}

Value numberOrNull(SQLLEN number, bool present) {
    return present ? Value::of(static_cast<std::int64_t>(number)) : Value::null();
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isEmpty(const CatalogArgument& argument) {
    return argument && argument->empty();
}

} // namespace

std::set<std::string> parseTableTypes(const CatalogArgument& types) {
    std::set<std::string> wanted;
    if (!types)
        return wanted;
    std::string current;
    auto flush = [&] {
        while (!current.empty() && current.back() == ' ')
            current.pop_back();
        if (!current.empty())
            wanted.insert(current);
        current.clear();
    };
    for (char c : *types) {
        if (c == ',')
            flush();
        else if (c != '\'' && !(current.empty() && c == ' '))
            current += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    flush();
    return wanted;
}

std::unique_ptr<RowsResultSet> tablesResult() {
    return std::make_unique<RowsResultSet>(std::vector<ColumnInfo>{
        textColumn("TABLE_CAT"), textColumn("TABLE_SCHEM"), textColumn("TABLE_NAME"),
        textColumn("TABLE_TYPE"), textColumn("REMARKS")});
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty())
        return name.empty();
    char p = pattern.front();
    if (p == '%') {
        for (size_t skip = 0; skip <= name.size(); ++skip)
            if (matchesPattern(name.substr(skip), pattern.substr(1)))
                return true;
        return false;
    }
    if (name.empty())
        return false;
    if (p == '_')
        return matchesPattern(name.substr(1), pattern.substr(1));
    if (p == '\\' && pattern.size() > 1) {
        p = pattern[1];
        pattern.remove_prefix(1);
    }
    return lower(p) == lower(name.front()) && matchesPattern(name.substr(1), pattern.substr(1));
}

bool answerTableEnumeration(const CatalogArgument& catalog, const CatalogArgument& schema,
                            const CatalogArgument& tablePattern, const CatalogArgument& tableTypes,
                            RowsResultSet& rows) {
    // One database without catalogs or schemas.
    if ((catalog && *catalog == SQL_ALL_CATALOGS && isEmpty(schema) && isEmpty(tablePattern)) ||
        (schema && *schema == SQL_ALL_SCHEMAS && isEmpty(catalog) && isEmpty(tablePattern)))
        return true;
    if (tableTypes && *tableTypes == SQL_ALL_TABLE_TYPES && isEmpty(catalog) && isEmpty(schema) &&
        isEmpty(tablePattern)) {
        for (const char* type : {"SYSTEM TABLE", "TABLE", "VIEW"})
            rows.addRow(
                {Value::null(), Value::null(), Value::null(), textOrNull(type), Value::null()});
        return true;
    }
    return false;
}

void addTableRows(std::vector<CatalogTable> tables, const CatalogArgument& tablePattern,
                  const CatalogArgument& tableTypes, RowsResultSet& rows) {
    const std::set<std::string> wanted = parseTableTypes(tableTypes);
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
        return a.type != b.type ? a.type < b.type : a.name < b.name;
    });
    for (const CatalogTable& table : tables) {
        if (tablePattern && !matchesPattern(table.name, *tablePattern))
            continue;
        if (!wanted.empty() && !wanted.count(table.type))
            continue;
        rows.addRow({Value::null(), Value::null(), Value::of(table.name), Value::of(table.type),
                     Value::null()});
    }
}

std::unique_ptr<RowsResultSet> columnsResult() {
    return std::make_unique<RowsResultSet>(std::vector<ColumnInfo>{
        textColumn("TABLE_CAT"), textColumn("TABLE_SCHEM"), textColumn("TABLE_NAME", SQL_NO_NULLS),
        textColumn("COLUMN_NAME", SQL_NO_NULLS),
        numberColumn("DATA_TYPE", SQL_SMALLINT, SQL_NO_NULLS),
        textColumn("TYPE_NAME", SQL_NO_NULLS), numberColumn("COLUMN_SIZE", SQL_INTEGER),
        numberColumn("BUFFER_LENGTH", SQL_INTEGER), numberColumn("DECIMAL_DIGITS", SQL_SMALLINT),
        numberColumn("NUM_PREC_RADIX", SQL_SMALLINT),
        numberColumn("NULLABLE", SQL_SMALLINT, SQL_NO_NULLS), textColumn("REMARKS"),
        textColumn("COLUMN_DEF"), numberColumn("SQL_DATA_TYPE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("SQL_DATETIME_SUB", SQL_SMALLINT),
        numberColumn("CHAR_OCTET_LENGTH", SQL_INTEGER),
        numberColumn("ORDINAL_POSITION", SQL_INTEGER, SQL_NO_NULLS), textColumn("IS_NULLABLE")});
}

void addColumnRow(const CatalogColumn& column, RowsResultSet& rows) {
    const SqlTypeInfo& type = column.type;
    const bool isText = type.sqlType == SQL_VARCHAR || type.sqlType == SQL_LONGVARCHAR;
    const bool isNumber = type.radix != 0;
    rows.addRow({
        Value::null(),
        Value::null(),
        Value::of(column.table),
        Value::of(column.name),
        Value::of(type.sqlType),
        Value::of(type.typeName),
        Value::of(static_cast<std::int64_t>(type.columnSize)),
        Value::of(static_cast<std::int64_t>(type.bufferLength)),
        numberOrNull(type.decimalDigits, isNumber || type.sqlType == SQL_TYPE_TIMESTAMP),
        numberOrNull(type.radix, isNumber),
        Value::of(column.notNull ? SQL_NO_NULLS : SQL_NULLABLE),
        Value::null(),
        column.defaultValue ? Value::of(*column.defaultValue) : Value::null(),
        Value::of(verboseType(type.sqlType)),
        numberOrNull(datetimeSubcode(type.sqlType), type.sqlType == SQL_TYPE_TIMESTAMP),
        numberOrNull(type.bufferLength, isText),
        Value::of(static_cast<std::int64_t>(column.ordinal)),
        Value::of(std::string(column.notNull ? "NO" : "YES")),
    });
}

std::unique_ptr<ResultSet> listTypes(SQLSMALLINT dataType) {
    auto rows = std::make_unique<RowsResultSet>(std::vector<ColumnInfo>{
        textColumn("TYPE_NAME", SQL_NO_NULLS),
        numberColumn("DATA_TYPE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("COLUMN_SIZE", SQL_INTEGER), textColumn("LITERAL_PREFIX"),
        textColumn("LITERAL_SUFFIX"), textColumn("CREATE_PARAMS"),
        numberColumn("NULLABLE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("CASE_SENSITIVE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("SEARCHABLE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("UNSIGNED_ATTRIBUTE", SQL_SMALLINT),
        numberColumn("FIXED_PREC_SCALE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("AUTO_UNIQUE_VALUE", SQL_SMALLINT), textColumn("LOCAL_TYPE_NAME"),
        numberColumn("MINIMUM_SCALE", SQL_SMALLINT), numberColumn("MAXIMUM_SCALE", SQL_SMALLINT),
        numberColumn("SQL_DATA_TYPE", SQL_SMALLINT, SQL_NO_NULLS),
        numberColumn("SQL_DATETIME_SUB", SQL_SMALLINT), numberColumn("NUM_PREC_RADIX", SQL_INTEGER),
        numberColumn("INTERVAL_PRECISION", SQL_SMALLINT)});
    for (const ListedType& listed : listedTypes()) {
        const SqlTypeInfo& type = listed.info;
        if (dataType != SQL_ALL_TYPES && dataType != type.sqlType)
            continue;
        const bool isTimestamp = type.sqlType == SQL_TYPE_TIMESTAMP;
        rows->addRow({Value::of(type.typeName), Value::of(type.sqlType),
                      Value::of(static_cast<std::int64_t>(type.columnSize)),
                      textOrNull(listed.literalPrefix), textOrNull(listed.literalSuffix),
                      textOrNull(listed.createParams), Value::of(SQL_NULLABLE),
                      Value::of(listed.caseSensitive ? SQL_TRUE : SQL_FALSE),
                      Value::of(listed.searchable), numberOrNull(SQL_FALSE, listed.isNumber),
                      Value::of(SQL_FALSE), numberOrNull(SQL_FALSE, listed.isNumber),
                      Value::of(type.typeName), numberOrNull(0, listed.isNumber || isTimestamp),
                      numberOrNull(0, listed.isNumber || isTimestamp),
                      Value::of(verboseType(type.sqlType)),
                      numberOrNull(datetimeSubcode(type.sqlType), isTimestamp),
                      numberOrNull(type.radix, listed.isNumber), Value::null()});
    }
    return rows;
}

} // namespace mdblite
