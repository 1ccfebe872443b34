// Running a statement and reading its rows.
#include "db/Query.h"

// The statement runs here, in the initializer; connection_ is a reference, so the DbConnection
// must outlive the Query.
Query::Query(const DbConnection& connection, const std::string& text)
    : connection_(connection), executeResult_(executeStatement(connection.statement(), text)) {}

Query::~Query() {
    // A failed execution left no result set to close.
    if (executed())
        SQLFreeStmt(statement(), SQL_CLOSE);
}

bool Query::executed() const {
    return succeeded(executeResult_);
}

int Query::columnCount() const {
    return resultColumnCount(statement());
}

SQLLEN Query::rowCount() const {
    // Stays -1 when SQLRowCount itself fails.
    SQLLEN changed = -1;
    SQLRowCount(statement(), &changed);
    return changed;
}

QueryEnd Query::readRows(int columns, const RowReader& onRow) {
    // The buffers are unbound when `row` goes, before the result set closes.
    ResultColumns row(connection_, columns);
    FetchResult fetched;
    while ((fetched = row.fetch()) == FetchResult::Row) {
        if (!onRow(row))
            return QueryEnd::Done;
    }
    // The end of the rows (End) counts as Done; only Failed goes on to record a reason.
    if (fetched != FetchResult::Failed)
        return QueryEnd::Done;
    // Read now: unbinding the columns as `row` goes clears the records.
    fetchReason_ = driverReason(SQL_HANDLE_STMT, statement());
    return QueryEnd::FetchFailed;
}

QueryEnd runQuery(const DbConnection& connection, const std::string& text, const RowReader& onRow,
                  std::string& reason) {
    Query query(connection, text);
    if (!query.executed()) {
        reason = query.reason();
        return QueryEnd::ExecuteFailed;
    }
    const int columns = query.columnCount();
    // A statement with no result set, such as an UPDATE, or a failed SQLNumResultCols stops here
    // before any column is bound.
    if (columns == 0)
        return QueryEnd::NoColumns;
    const QueryEnd end = query.readRows(columns, onRow);
    if (end == QueryEnd::FetchFailed)
        reason = query.reason();
    return end;
}

std::string Query::reason() const {
    // A reason saved by readRows wins, since the handle's records are cleared by then; otherwise
    // the live records of the execution are read.
    return fetchReason_.empty() ? driverReason(SQL_HANDLE_STMT, statement()) : fetchReason_;
}

QueryEnd runQuery(const DbConnection& connection, const std::string& text, const RowReader& onRow) {
    std::string reason;
    return runQuery(connection, text, onRow, reason);
}
