// Reading the change counter; see ChangeCounter.h.
#include "db/ChangeCounter.h"

#include "db/DbConnection.h"
#include "db/Query.h"

#include <cstring>

namespace {

constexpr char kCounterTable[] = "StockChanges";

// The name the counter's connection gives itself in an alert; no alert of
// it is ever shown.
constexpr char kProbeLabel[] = "change probe";

// True when the catalogue lists the counter's table.
bool hasCounterTable(const DbConnection& connection) {
    SQLHSTMT statement = connection.statement();
    SQLCHAR table[sizeof kCounterTable];
    std::memcpy(table, kCounterTable, sizeof kCounterTable);
    if (!succeeded(SQLTables(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0)))
        return false;
    const bool listed = succeeded(SQLFetch(statement));
    SQLFreeStmt(statement, SQL_CLOSE);
    return listed;
}

} // namespace

const std::string kChangeCounterStatement = std::string("SELECT Changes FROM ") + kCounterTable;

std::optional<std::string> readChangeCounter(const std::string& path) {
    OpenedConnection opened = openConnection(path, kProbeLabel);
    if (!opened.connection || !hasCounterTable(*opened.connection))
        return std::nullopt;
    std::optional<std::string> counter;
    const QueryEnd end =
        runQuery(*opened.connection, kChangeCounterStatement, [&](const ResultColumns& row) {
            if (!row.isNull(0))
                counter = row.text(0);
            return false; // one row
        });
    return end == QueryEnd::Done ? counter : std::nullopt;
}
