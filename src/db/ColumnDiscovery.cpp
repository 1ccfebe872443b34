// Column discovery: the catalogue's list of StockTable's columns.
#include "db/ColumnDiscovery.h"

#include "db/AlertTexts.h"
#include "db/StockNames.h"

#include <cstring>

namespace {

// The COLUMN_NAME buffer: a name longer than 63 bytes arrives cut.
constexpr int kNameBufferSize = 64;

} // namespace

DiscoveredColumns readColumnNames(const std::string& path) {
    DiscoveredColumns found;
    OpenOptions options;
    options.connectionDiagnostics = true;
    OpenedConnection opened = openConnection(path, kLabelColumnNames, options);
    if (!opened.connection) {
        found.alert = opened.alert;
        return found;
    }
    SQLHSTMT statement = opened.connection->statement();

    SQLCHAR table[sizeof kStockTable];
    std::memcpy(table, kStockTable, sizeof kStockTable);
    if (!succeeded(SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0))) {
        found.alert = withReason(kColumnsFailed, driverReason(SQL_HANDLE_STMT, statement));
        return found;
    }

    char name[kNameBufferSize] = {0};
    SQLLEN nameIndicator = 0;
    SQLINTEGER dataType = 0; // bound as the catalogue defines it, never read
    SQLLEN typeIndicator = 0;
    SQLBindCol(statement, 4, SQL_C_CHAR, name, sizeof name, &nameIndicator);
    SQLBindCol(statement, 5, SQL_C_LONG, &dataType, sizeof dataType, &typeIndicator);

    found.listed = true;
    SQLRETURN fetched;
    while (succeeded(fetched = SQLFetch(statement))) {
        found.names.push_back(nameIndicator == SQL_NULL_DATA
                                  ? std::string()
                                  : std::string(name, strnlen(name, sizeof name)));
    }
    const std::string reason =
        fetched != SQL_NO_DATA ? driverReason(SQL_HANDLE_STMT, statement) : std::string();
    // The buffers are local: unbound before they go.  The catalogue's
    // result set is not closed on its own; the disconnect ends it.
    SQLFreeStmt(statement, SQL_UNBIND);
    if (fetched != SQL_NO_DATA)
        found.alert = withReason(kColumnsIncomplete, reason);
    return found;
}
