// ODBC entry points of the catalog: tables, columns and data types.
#include "Catalog.h"
#include "EntryPoint.h"

using namespace mdblite;

namespace {

// The listing functions return null after recording the cause in the statement's diagnostics, so
// only SQL_ERROR is needed here. Otherwise the rows become the statement's open result.
SQLRETURN openCatalogRows(Statement& statement, std::unique_ptr<ResultSet> rows) {
    if (!rows)
        return SQL_ERROR; // the cause is in the statement's diagnostics
    statement.openRows(std::move(rows));
    return SQL_SUCCESS;
}

// Returns the backend behind the statement's connection; every catalog listing except the type
// list goes through it.
Backend& databaseOf(Statement& statement) {
    return statement.connection().backend();
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLTables(SQLHSTMT statementHandle, SQLCHAR* catalogName, SQLSMALLINT nameLength1,
                            SQLCHAR* schemaName, SQLSMALLINT nameLength2, SQLCHAR* tableName,
                            SQLSMALLINT nameLength3, SQLCHAR* tableType, SQLSMALLINT nameLength4) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // Any earlier result is closed first, so the listing replaces it.
        statement.closeCursor();
        return openCatalogRows(
            statement,
            databaseOf(statement).listTables(textArgument(catalogName, nameLength1),
                                             textArgument(schemaName, nameLength2),
                                             textArgument(tableName, nameLength3),
                                             textArgument(tableType, nameLength4), statement.diag));
    });
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT statementHandle, SQLCHAR* /*catalogName*/,
                             SQLSMALLINT /*nameLength1*/, SQLCHAR* /*schemaName*/,
                             SQLSMALLINT /*nameLength2*/, SQLCHAR* tableName,
                             SQLSMALLINT nameLength3, SQLCHAR* columnName,
                             SQLSMALLINT nameLength4) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        statement.closeCursor();
        // The catalog and schema arguments are ignored. Only the table and column names reach the
        // backend, each absent when its pointer is null.
        return openCatalogRows(
            statement, databaseOf(statement).listColumns(textArgument(tableName, nameLength3),
                                                         textArgument(columnName, nameLength4),
                                                         statement.diag));
    });
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT statementHandle, SQLSMALLINT dataType) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // The type list comes from listTypes with the requested type alone, not from the
        // connection's backend.
        return openCatalogRows(statement, listTypes(dataType));
    });
}

} // extern "C"
