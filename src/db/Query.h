// One statement run on an open connection, and the one loop that reads its
// rows as text.  A Query owns what the statement leaves on the statement
// handle: its result set is closed (SQLFreeStmt with SQL_CLOSE) when the
// Query goes out of scope, on every way out of the operation.
#pragma once

#include "db/DbConnection.h"
#include "db/ResultColumns.h"

#include <functional>
#include <string>

// Called for each fetched row; returns false to read no further rows.
using RowReader = std::function<bool(const ResultColumns& row)>;

// How a run of a query ended.
enum class QueryEnd {
    Done,          // the rows were read (all of them, or as many as the reader wanted)
    ExecuteFailed, // SQLExecDirect failed; nothing was read
    NoColumns,     // the statement reports no result column; nothing was read
    FetchFailed,   // a fetch, or the reading of a value, failed: the rows
                   // handed over before it are all there are
};

class Query {
public:
    // Executes `text` on the connection's statement (SQLExecDirect with the
    // text's length in bytes).
    Query(const DbConnection& connection, const std::string& text);
    // Closes the result set the execution left, if it succeeded.
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // True when the execution returned SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
    bool executed() const;
    // The driver's reason for the execution or fetch that just failed
    // (driverReason); read it before the Query goes.
    std::string reason() const;
    // What SQLExecDirect returned (SQL_ERROR, SQL_NO_DATA, ...).
    SQLRETURN executeResult() const { return executeResult_; }
    SQLHSTMT statement() const { return connection_.statement(); }

    // The number of result columns; 0 also when the call itself fails.
    int columnCount() const;
    // SQLRowCount of an executed UPDATE, INSERT or DELETE; -1 when the
    // driver does not say.
    SQLLEN rowCount() const;

    // Binds result columns 1..columns as text and fetches row after row,
    // handing each to `onRow` until it returns false or the rows end.
    // Returns Done or FetchFailed.
    QueryEnd readRows(int columns, const RowReader& onRow);

private:
    const DbConnection& connection_;
    SQLRETURN executeResult_;
    std::string fetchReason_; // the driver's reason for a failed fetch
};

// The usual run of a query: execute `text`, count its result columns, read
// every row with `onRow`; the result set is closed before it returns.  After
// ExecuteFailed or FetchFailed, `reason` holds the driver's reason.
QueryEnd runQuery(const DbConnection& connection, const std::string& text, const RowReader& onRow,
                  std::string& reason);
// The same, for a caller that needs only how the query ended.
QueryEnd runQuery(const DbConnection& connection, const std::string& text, const RowReader& onRow);
