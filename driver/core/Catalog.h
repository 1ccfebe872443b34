// The catalog functions' result sets (SQLTables, SQLColumns, SQLGetTypeInfo)
// with ODBC's standard columns. The backends read their schema and fill the
// rows through the helpers here, so both answer in the same shape.
#pragma once

#include "ResultSet.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace mdblite {

// An argument of a catalog function: absent (null pointer) or a text.
using CatalogArgument = std::optional<std::string>;

// SQLTables' result: TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS.
std::unique_ptr<RowsResultSet> tablesResult();

// Answers SQLTables' special enumerations of catalogs, schemas and table types
// (one database without catalogs or schemas; SYSTEM TABLE, TABLE, VIEW) into
// `rows`; false when the arguments ask for tables instead.
bool answerTableEnumeration(const CatalogArgument& catalog, const CatalogArgument& schema,
                            const CatalogArgument& tablePattern, const CatalogArgument& tableTypes,
                            RowsResultSet& rows);

// "'TABLE', VIEW" -> {"TABLE", "VIEW"}; empty when every type is wanted.
std::set<std::string> parseTableTypes(const CatalogArgument& types);

// A table as SQLTables lists it; `type` is "TABLE", "VIEW" or "SYSTEM TABLE".
struct CatalogTable {
    std::string name;
    std::string type;
};

// Adds the tables that match the pattern and the wanted types, ordered by
// type and then name, as ODBC lists tables.
void addTableRows(std::vector<CatalogTable> tables, const CatalogArgument& tablePattern,
                  const CatalogArgument& tableTypes, RowsResultSet& rows);

// SQLColumns' result, with its 18 standard columns.
std::unique_ptr<RowsResultSet> columnsResult();

// A column as SQLColumns lists it.
struct CatalogColumn {
    std::string table;
    std::string name;
    SqlTypeInfo type;
    bool notNull = false;
    std::optional<std::string> defaultValue;
    int ordinal = 0; // from 1
};

void addColumnRow(const CatalogColumn& column, RowsResultSet& rows);

// SQLGetTypeInfo: the types of `dataType`, or all for SQL_ALL_TYPES.
std::unique_ptr<ResultSet> listTypes(SQLSMALLINT dataType);

// Whether `name` matches an ODBC search pattern (% any text, _ one character,
// \ escapes), ignoring case as Access does.
bool matchesPattern(std::string_view name, std::string_view pattern);

} // namespace mdblite
