// Running a statement and reading its rows.
#include "db/Query.h"

Query::Query(const DbConnection& connection, const std::string& text)
    : connection_(connection), executeResult_(executeStatement(connection.statement(), text)) {}

Query::~Query() {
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
    return fetched == FetchResult::Failed ? QueryEnd::FetchFailed : QueryEnd::Done;
}

QueryEnd runQuery(const DbConnection& connection, const std::string& text, const RowReader& onRow) {
    Query query(connection, text);
    if (!query.executed())
        return QueryEnd::ExecuteFailed;
    const int columns = query.columnCount();
    if (columns == 0)
        return QueryEnd::NoColumns;
    return query.readRows(columns, onRow);
}
