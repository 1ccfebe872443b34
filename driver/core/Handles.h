// The driver's handle objects behind the ODBC handles the driver manager holds:
// Environment owns Connections, a Connection owns its database (a Backend: an
// SQLite file or a PostgreSQL server) and its Statements, a Statement owns its
// prepared statement and open cursor. Each object carries a tag so that a
// stray handle is refused, not followed.
//
// Threads: every call on a connection or on one of its statements holds the
// connection's call mutex, so its database (an SQLite file opened without
// SQLite's own per-call locking, or a libpq connection) is used by one thread
// at a time.
#pragma once

#include "Backend.h"
#include "Conversion.h"
#include "Diagnostics.h"
#include "ResultSet.h"
#include "ServerLogin.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite {

class Connection;
class Statement;

enum class HandleTag : std::uint32_t {
    Environment = 0x6d64656e, // "mden"
    Connection = 0x6d646463,  // "mddc"
    Statement = 0x6d647374,   // "mdst"
    Descriptor = 0x6d646473,  // "mdds"
    Dead = 0,
};

class Environment {
public:
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // The object behind `handle`, or null when it is not a live environment.
    static Environment* from(SQLHANDLE handle);

    Connection* allocConnection();
    // Frees a connection of this environment; false when it is still connected.
    bool freeConnection(Connection* connection);
    const std::vector<std::unique_ptr<Connection>>& connections() const { return connections_; }

    // Held by every call on the environment and while a connection is freed.
    std::mutex& callMutex() { return callMutex_; }

    Diagnostics diag;
    SQLINTEGER odbcVersion = SQL_OV_ODBC3;

private:
    std::mutex callMutex_;
    HandleTag tag_ = HandleTag::Environment;
    std::vector<std::unique_ptr<Connection>> connections_;
};

class Connection {
public:
    explicit Connection(Environment& environment);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static Connection* from(SQLHANDLE handle);

    // Opens the database that `location` (DBQ) names: a PostgreSQL server for a
    // postgresql:// or postgres:// URI, else an SQLite file. `login` carries
    // the UID and PWD of the connection string, if any. Diagnostics (08001,
    // 08002) go to `diag`.
    SQLRETURN connect(const std::string& location, const ServerLogin& login = {});
    // Frees every statement, rolls back an unfinished transaction, closes the
    // database.
    void disconnect();
    bool connected() const { return backend_ != nullptr; }

    Statement* allocStatement();
    void freeStatement(Statement* statement);

    // In manual-commit mode, opens a transaction unless one is open.
    SQLRETURN beginIfManual(Diagnostics& target);
    // Commits or rolls back the open transaction, if any.
    SQLRETURN endTransaction(bool commit);
    // Switching autocommit on commits an open transaction, as ODBC says.
    SQLRETURN setAutocommit(bool on);
    bool autocommit() const { return autocommit_; }

    // The open database; only while connected.
    Backend& backend() { return *backend_; }
    // The DBQ the connection was opened with, as given.
    const std::string& path() const { return path_; }
    Environment& environment() { return environment_; }
    // Held by every call on the connection and on its statements.
    std::mutex& callMutex() { return callMutex_; }

    Diagnostics diag;
    // SQL_ATTR_QUERY_TIMEOUT set on the connection: the query timeout of its
    // statements, those it has and those it makes.
    SQLULEN queryTimeout = 0;
    void setQueryTimeout(SQLULEN seconds);
    SQLUINTEGER loginTimeout = 0;
    SQLUINTEGER connectionTimeout = 0;
    SQLUINTEGER accessMode = SQL_MODE_READ_WRITE;
    SQLUINTEGER metadataId = SQL_FALSE;

private:
    std::mutex callMutex_;
    HandleTag tag_ = HandleTag::Connection;
    Environment& environment_;
    std::unique_ptr<Backend> backend_;
    std::string path_;
    bool autocommit_ = true;
    std::vector<std::unique_ptr<Statement>> statements_;
};

// Stand-in for the four descriptors of a statement: the driver manager asks for
// their handles after each statement allocation; their fields are not exposed.
struct Descriptor {
    HandleTag tag = HandleTag::Descriptor;
    Statement* owner = nullptr;
};

struct BoundColumn {
    SQLUSMALLINT column = 0; // from 1
    CTarget target;
};

// One bound column as a fetch fills it: worked out from the binding and the
// open result's column when the first row is fetched after either changed.
struct FetchStep {
    int col = 0; // from 0
    FetchPath path = FetchPath::Convert;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    CTarget target;
};

struct BoundParameter {
    SQLUSMALLINT number = 0; // from 1
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;        // a DECIMAL's precision, as bound
    SQLSMALLINT decimalDigits = 0; // a DECIMAL's scale, as bound
    SQLPOINTER value = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

struct StatementAttributes {
    SQLULEN* rowsFetched = nullptr;
    SQLUSMALLINT* rowStatus = nullptr;
    SQLLEN* rowBindOffset = nullptr;
    SQLULEN rowBindType = SQL_BIND_BY_COLUMN;
    SQLULEN maxRows = 0;
    SQLULEN maxLength = 0;
    SQLULEN queryTimeout = 0;
    SQLULEN noScan = SQL_NOSCAN_OFF;
    SQLULEN retrieveData = SQL_RD_ON;
    SQLULEN metadataId = SQL_FALSE;
    SQLULEN* paramsProcessed = nullptr;
    SQLUSMALLINT* paramStatus = nullptr;
    SQLLEN* paramBindOffset = nullptr;
};

class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    static Statement* from(SQLHANDLE handle);

    // Translates and prepares one Access-dialect statement for the connection's
    // database.
    SQLRETURN prepare(std::string_view accessSql);
    // Runs the prepared statement; a query leaves a cursor open.
    SQLRETURN execute();
    // prepare + execute of one text.
    SQLRETURN executeDirect(std::string_view accessSql);

    // Opens a cursor on rows built in memory (catalog functions).
    void openRows(std::unique_ptr<ResultSet> rows);

    // Moves to the next row and fills the bound columns.
    SQLRETURN fetch();
    // Reads one column of the current row (piecewise for texts).
    SQLRETURN getData(SQLUSMALLINT column, const CTarget& target);
    SQLRETURN bindColumn(SQLUSMALLINT column, const CTarget& target);
    void unbindColumns() {
        bound_.clear();
        fetchPlanReady_ = false;
    }

    SQLRETURN bindParameter(const BoundParameter& parameter);
    void resetParameters() { parameters_.clear(); }
    SQLSMALLINT parameterCount() const;

    void closeCursor();
    bool hasCursor() const { return cursor_ != nullptr; }

    // SQLCancel from any thread: stops the statement's execute or fetch that
    // runs now (it fails with HY008, undoing what it wrote). False when
    // nothing runs on the statement. Takes no call lock (the running call
    // holds it).
    bool requestCancel();
    bool isPrepared() const { return prepared_ != nullptr; }
    // Columns of the open cursor, or of the prepared statement when none is
    // open; null when the database could not describe them (the cause is in
    // `diag`).
    const std::vector<ColumnInfo>* columns();
    SQLLEN rowCount() const { return rowCount_; }
    // The number of the current row from 1, or 0 when the cursor is on none.
    SQLULEN currentRowNumber() const { return onRow_ ? rowsFetched_ : 0; }

    Connection& connection() { return connection_; }
    Descriptor* descriptor(SQLINTEGER attribute);

    Diagnostics diag;
    StatementAttributes attributes;

private:
    class Run;
    SQLRETURN readParameters(std::vector<ParameterValue>& values);
    // The Access types of the bound parameters, by position.
    std::vector<ValueType> parameterTypes() const;
    SQLRETURN planFetch();
    SQLRETURN fetchBoundColumns();
    template <typename CopyText> SQLRETURN fillBoundColumns(CopyText copyText);

    HandleTag tag_ = HandleTag::Statement;
    Connection& connection_;
    std::unique_ptr<PreparedStatement> prepared_; // declared before cursor_:
    std::unique_ptr<ResultSet> cursor_;           // the cursor goes first
    std::vector<ColumnInfo> preparedColumns_;
    bool preparedColumnsKnown_ = false;
    bool onRow_ = false;
    SQLULEN rowsFetched_ = 0;
    SQLLEN rowCount_ = -1;
    std::string receivedText_;
    std::vector<BoundColumn> bound_;   // ordered by column
    std::vector<FetchStep> fetchPlan_; // bound_ against the open cursor's columns
    bool fetchPlanReady_ = false;
    std::vector<BoundParameter> parameters_;
    int pieceColumn_ = -1;
    PieceState piece_;
    Descriptor descriptors_[4];
    // Between SQLCancel's thread and the running call: run_ counts the
    // starts and ends of executes and fetches (odd while one runs, so its
    // value names that run); SQLCancel stores the running one's value in
    // cancelledRun_, which can never name a later run.
    std::atomic<std::uint64_t> run_{0};
    std::atomic<std::uint64_t> cancelledRun_{0};
};

} // namespace mdblite
