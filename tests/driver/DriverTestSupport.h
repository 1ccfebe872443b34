// Helpers for the driver's tests: stock databases on either backend (SQLite
// files made with the shared test support, PostgreSQL databases on the
// tests' private server made with libpq), and small owning wrappers around
// ODBC handles that go through the real driver manager.
#pragma once

#include "StockDatabase.h"
#include "TempFolder.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pgtest {
class TestDatabase;
}

namespace drivertest {

using Cell = testsupport::Cell; // nullopt is NULL
using Row = testsupport::CellRow;
using Rows = testsupport::CellRows;

using testsupport::createStandardDatabase;
using testsupport::Layout;
using testsupport::runProgram;
using testsupport::sqliteExec;
using testsupport::sqliteQuery;
using testsupport::stockColumns;
using testsupport::stockRow;
using testsupport::TempFolder;
using testsupport::writeFile;

// The lines of EXPLAIN QUERY PLAN for SQLite SQL `sql` on the file at `path`.
std::vector<std::string> queryPlan(const std::string& path, const std::string& sql);

// Where a database lives: the two backends of the driver.
enum class Backend { File, Server };
const char* backendName(Backend backend); // "File", "Server": for test names
const std::vector<Backend>& allBackends();
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << backendName(backend);
}

// A stock database on one backend, holding StockTable with the given rows in
// the table the database tool makes (run to make it); removed with the
// object.  Checks that bypass the driver run on it with exec and query, in
// SQL that both engines read (names in "double quotes").
class StockDatabase {
public:
    // `plainServerTable`: on a server, the table as a lab would make it by
    // hand, with texts of the default collation (not case-blind), though the
    // database has the case-blind collation.
    StockDatabase(Backend backend, const Rows& rows, bool plainServerTable = false);
    ~StockDatabase();
    StockDatabase(const StockDatabase&) = delete;
    StockDatabase& operator=(const StockDatabase&) = delete;

    Backend backend() const { return backend_; }
    // What DBQ names: the file's path or the server database's URI.
    const std::string& location() const { return location_; }
    // The server database's name (empty for a file).
    std::string serverName() const;

    void exec(const std::string& sql) const;
    Rows query(const std::string& sql) const;

private:
    Backend backend_;
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<pgtest::TestDatabase> server_;
    std::string location_;
};

struct DiagRecord {
    std::string state;
    std::string message;
    long native = 0; // the native error
};

// Every diagnostic record of a handle, read with SQLGetDiagRec until SQL_NO_DATA.
std::vector<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// An ODBC 3 environment and one connection made the way the program makes it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQLDriverConnect with "DBQ=<path>;DRIVER={Microsoft Access Driver (*.mdb)};".
    SQLRETURN open(const std::string& path);
    void close();

    SQLHENV env() const { return env_; }
    SQLHDBC dbc() const { return dbc_; }
    std::vector<DiagRecord> diagnostics() const;

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// A statement handle on a connection, freed with the object.
class Statement {
public:
    explicit Statement(const Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return stmt_; }
    std::vector<DiagRecord> diagnostics() const;

    // SQLExecDirect with the text's byte length.
    SQLRETURN execute(const std::string& sql);

private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// What a statement gave back: its result, rows fetched into 256-byte SQL_C_CHAR
// buffers (NULL as nullopt), and the diagnostics of a failure.
struct Outcome {
    SQLRETURN rc = SQL_ERROR;
    Rows rows;
    SQLLEN rowCount = -1;
    std::vector<DiagRecord> diags;

    bool ok() const { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }
    std::string state() const { return diags.empty() ? "" : diags.front().state; }
    std::string message() const { return diags.empty() ? "" : diags.front().message; }
};

// The SQLite SQL that the driver runs for `accessSql` (SQLNativeSql).
std::string nativeSql(const Connection& connection, const std::string& accessSql);

// Runs `sql` on a new statement of `connection` and fetches every row.
Outcome run(const Connection& connection, const std::string& sql);

// Opens `path`, runs `sql`, closes: one operation of the program.
Outcome runOnce(const std::string& path, const std::string& sql);

// The first column of every row, NULL as "<NULL>".
std::vector<std::string> firstColumn(const Rows& rows);

} // namespace drivertest
