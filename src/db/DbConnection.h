// One operation's database connection: the ODBC environment, connection and
// statement handles, opened in five fixed steps on a database path and
// released when their owner goes out of scope.  Nothing here shows anything:
// a failed step comes back as the text of its alert, for the window to show
// once the handles are gone.
#pragma once

#include "db/Odbc.h"

#include <functional>
#include <optional>
#include <string>

// The five opening steps, in their order.
enum class OpenStep {
    Environment = 1,
    OdbcVersion = 2,
    ConnectionHandle = 3,
    Connect = 4,
    StatementHandle = 5,
};

struct OpenOptions {
    // Write the connection diagnostics after a connect that returned
    // SQL_SUCCESS_WITH_INFO (column discovery only).
    bool connectionDiagnostics = false;
    // Called after each step that succeeded (the save's progress lines).
    std::function<void(OpenStep)> onStepDone;
};

// What a data step leaves for the window to show after the connection is
// released: the text of one alert, or nothing.
using Alert = std::optional<std::string>;

struct OpenedConnection;

// Owns the three handles of one connection.  Moving hands them over; the
// destructor releases whatever is still held (disconnect, free the
// connection, free the environment), so no way out of an operation can
// leave a handle allocated.  A result set is not the connection's to close:
// its Query closes it (db/Query.h).
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(DbConnection&& other) noexcept;
    DbConnection& operator=(DbConnection&& other) noexcept;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    SQLHENV environment() const { return environment_; }
    SQLHDBC connection() const { return connection_; }
    SQLHSTMT statement() const { return statement_; }

private:
    // Disconnect (if connected), free the connection, free the environment;
    // the statement handle goes with the disconnect.  Results are not looked
    // at.  Safe to call twice.
    void release();

    friend OpenedConnection openConnection(const std::string&, const std::string&,
                                           const OpenOptions&);
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    bool connected_ = false;
};

// True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO, the only results that count
// as success.
inline bool succeeded(SQLRETURN result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// "DBQ=" + path + ";DRIVER={Microsoft Access Driver (*.mdb)};", the path in
// braces (its '}' doubled) when it holds ';', '{' or '}'.
std::string connectionString(const std::string& path);

// The outcome of opening: the connection, or the alert of the step that
// failed, composed with the operation's label (stepFailureText,
// db/AlertTexts.h).  Neither, after a connection diagnostic that could not
// be read (only with connectionDiagnostics): that was reported on standard
// error and no alert follows.
struct OpenedConnection {
    std::optional<DbConnection> connection;
    Alert alert;
    // The driver refused the path as a Microsoft Access file (its SQLSTATE and
    // native error for that refusal, storage/AccessFile.h).
    bool accessFile = false;
};

// Runs the five steps on `path`.  On the first failing step it releases
// what it held and returns that step's alert for `label`.
OpenedConnection openConnection(const std::string& path, const std::string& label,
                                const OpenOptions& options = {});

// The driver's own reason for the last failure on a handle: the message of
// its first diagnostic record without the "[unixODBC][mdblite]" origin in
// front; empty when there is none (or no handle).  Reads the records and
// leaves them in place.
std::string driverReason(SQLSMALLINT handleType, SQLHANDLE handle);

// The alert `text` with `reason` as one more line under it, so that no alert
// stops at "Error" without saying why; `text` alone when there is no reason.
std::string withReason(const std::string& text, const std::string& reason);

// Diagnostic records of a handle on standard output, record 1, 2, ... until
// SQL_NO_DATA.  Connection form: message line, then state line.  Statement
// form: an empty line, the message, the state.  Returns false when
// SQLGetDiagRec failed otherwise, after writing "Error calling
// SQLGetDiagRec!\n" to standard error.
bool writeConnectionDiagnostics(SQLHDBC connection);
bool writeStatementDiagnostics(SQLHSTMT statement);
