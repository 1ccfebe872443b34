// The database behind a connection, whichever engine keeps it: an SQLite file
// or a PostgreSQL database on a server. A Connection owns one Backend while it
// is connected; each Statement owns the PreparedStatement that the backend made
// of its text. Everything above this interface (handles, bindings, fetching
// into the client's buffers, conversions, diagnostics) is shared.
#pragma once

#include "Catalog.h"
#include "ResultSet.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite {

class Diagnostics;

// A parameter's value as the client's buffer gave it, before a backend binds it.
struct ParameterValue {
    ValueKind kind = ValueKind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;    // Text (UTF-8), Blob (bytes), and a Real's exact decimal if any
    bool isDate = false; // Text holding 'YYYY-MM-DD HH:MM:SS'
    ValueType type;      // the Access type of the SQL type the client bound
};

// What may stop a statement while it runs: the deadline its query timeout
// sets, and a cancel request from another thread (SQLCancel).
struct RunLimits {
    bool hasDeadline = false;
    std::chrono::steady_clock::time_point deadline;
    // The run is cancelled once `*cancelledRun` holds its number `run`.
    const std::atomic<std::uint64_t>* cancelledRun = nullptr;
    std::uint64_t run = 0;

    bool expired() const { return hasDeadline && std::chrono::steady_clock::now() >= deadline; }
    bool cancelRequested() const {
        return cancelledRun && cancelledRun->load(std::memory_order_relaxed) == run;
    }
    bool shouldStop() const { return cancelRequested() || expired(); }
};

// One translated, checked statement, ready to run as often as asked.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;

    // The number of parameter markers (?) in the statement.
    virtual SQLSMALLINT parameterCount() const = 0;

    // The result columns, before the statement has run (empty when it returns
    // no rows), with the types the statement gives them (ResultTypes.h) for
    // parameters of `parameterTypes` (by position; fewer: Unknown). May ask the
    // database; on failure the cause is in `diag` and the list is empty.
    virtual std::vector<ColumnInfo> describe(const std::vector<ValueType>& parameterTypes,
                                             Diagnostics& diag) = 0;

    // Runs the statement with `parameters` (one per marker, in order). A query
    // leaves its rows in `rows`; INSERT, UPDATE and DELETE set `rowCount` to the
    // rows they changed (else it stays -1). Returns SQL_SUCCESS or SQL_ERROR with
    // the cause in `diag`.
    virtual SQLRETURN execute(const std::vector<ParameterValue>& parameters,
                              std::unique_ptr<ResultSet>& rows, SQLLEN& rowCount,
                              Diagnostics& diag) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Translates one Access-dialect statement for this database and prepares
    // it. Null with the cause in `diag` when it is refused.
    virtual std::unique_ptr<PreparedStatement> prepare(std::string_view accessSql,
                                                       Diagnostics& diag) = 0;

    // The text this database runs for an Access-dialect statement (SQLNativeSql).
    virtual SQLRETURN nativeSql(std::string_view accessSql, std::string& out,
                                Diagnostics& diag) = 0;

    // Transactions: autocommit is the connection's business; it opens one with
    // begin() before a statement in manual-commit mode and ends it with
    // endTransaction(). A failed statement inside a transaction undoes only
    // itself, on every backend.
    virtual bool inTransaction() const = 0;
    virtual SQLRETURN begin(Diagnostics& diag) = 0;
    virtual SQLRETURN endTransaction(bool commit, Diagnostics& diag) = 0;

    // The catalog functions (see Catalog.h for their arguments).
    virtual std::unique_ptr<ResultSet> listTables(const CatalogArgument& catalog,
                                                  const CatalogArgument& schema,
                                                  const CatalogArgument& tablePattern,
                                                  const CatalogArgument& tableTypes,
                                                  Diagnostics& diag) = 0;
    virtual std::unique_ptr<ResultSet> listColumns(const CatalogArgument& tablePattern,
                                                   const CatalogArgument& columnPattern,
                                                   Diagnostics& diag) = 0;

    // The limits that stop whatever runs on the database until they are set
    // again (null: none). A statement stopped by them fails, undoing what it
    // wrote; the caller tells a timeout from a cancel.
    virtual void setRunLimits(const RunLimits* limits) = 0;

    // False once the connection to the database is known to be lost (a
    // server went away); SQL_ATTR_CONNECTION_DEAD reports it.
    virtual bool alive() const { return true; }

    // What SQLGetInfo reports: the engine's name and version, and the name of
    // the database (a file's path; a server database's name).
    virtual std::string dbmsName() const = 0;
    virtual std::string dbmsVersion() const = 0;
    virtual std::string databaseName() const = 0;
};

} // namespace mdblite
