// The connection handle: one open database (an SQLite file or a PostgreSQL
// server), its transaction mode and the statements made on it.
#include "AccessFile.h"
#include "Handles.h"
#include "PostgresBackend.h"
#include "ServerAddress.h"
#include "SqliteBackend.h"
#include "Trace.h"

#include <algorithm>

namespace mdblite {

Connection::Connection(Environment& environment) : environment_(environment) {
    traceAlloc("dbc", this);
}

Connection::~Connection() {
    disconnect();
    tag_ = HandleTag::Dead;
    traceFree("dbc", this);
}

Connection* Connection::from(SQLHANDLE handle) {
    auto* connection = static_cast<Connection*>(handle);
    if (!connection || connection->tag_ != HandleTag::Connection)
        return nullptr;
    return connection;
}

SQLRETURN Connection::connect(const std::string& location, const ServerLogin& login) {
    if (backend_)
        return diag.error("08002", "Connection name in use (the connection is already open)");
    std::string error;
    std::unique_ptr<Backend> opened =
        rackbook::storage::isServerAddress(location)
            ? openPostgresBackend(location, login, loginTimeout, error)
            : openSqliteBackend(location, error);
    // The reason may repeat the location or parts of it (libpq's text about a
    // malformed URI does); none of its secrets, nor the password given
    // beside it, is ever shown. A file's path that looks like a URI is
    // masked too.
    if (!opened) {
        // An Access file gets a native error of its own, so that a client can
        // offer to bring it over (AccessFile.h).
        const SQLINTEGER native = !rackbook::storage::isServerAddress(location) &&
                                          rackbook::storage::isAccessFile(location)
                                      ? rackbook::storage::kAccessFileNativeError
                                      : 0;
        return diag.error("08001",
                          rackbook::storage::scrubbed(error, location, login.password.value_or("")),
                          native);
    }
    backend_ = std::move(opened);
    path_ = location;
    autocommit_ = true;
    return SQL_SUCCESS;
}

void Connection::disconnect() {
    statements_.clear();
    // The backend drops an unfinished transaction as it closes.
    backend_.reset();
    path_.clear();
}

Statement* Connection::allocStatement() {
    statements_.push_back(std::make_unique<Statement>(*this));
    statements_.back()->attributes.queryTimeout = queryTimeout;
    return statements_.back().get();
}

void Connection::setQueryTimeout(SQLULEN seconds) {
    queryTimeout = seconds;
    for (auto& statement : statements_)
        statement->attributes.queryTimeout = seconds;
}

void Connection::freeStatement(Statement* statement) {
    auto found = std::find_if(statements_.begin(), statements_.end(),
                              [&](const auto& owned) { return owned.get() == statement; });
    if (found != statements_.end())
        statements_.erase(found);
}

SQLRETURN Connection::beginIfManual(Diagnostics& target) {
    if (autocommit_ || !backend_ || backend_->inTransaction())
        return SQL_SUCCESS;
    return backend_->begin(target);
}

SQLRETURN Connection::endTransaction(bool commit) {
    if (!backend_ || !backend_->inTransaction())
        return SQL_SUCCESS;
    // Open cursors would keep an SQLite commit from finishing; ODBC lets it
    // close them, and does so alike on every backend.
    for (auto& statement : statements_)
        statement->closeCursor();
    return backend_->endTransaction(commit, diag);
}

SQLRETURN Connection::setAutocommit(bool on) {
    SQLRETURN rc = SQL_SUCCESS;
    if (on && !autocommit_)
        rc = endTransaction(true);
    if (rc == SQL_SUCCESS)
        autocommit_ = on;
    return rc;
}

} // namespace mdblite
