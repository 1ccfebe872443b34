// Opening and releasing one operation's connection, and the diagnostic
// lines on the standard streams.
#include "db/DbConnection.h"

#include "db/AlertTexts.h"

#include "AccessFile.h"

#include <iostream>
#include <utility>

DbConnection::~DbConnection() {
    release();
}

DbConnection::DbConnection(DbConnection&& other) noexcept
    : environment_(std::exchange(other.environment_, nullptr)),
      connection_(std::exchange(other.connection_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      connected_(std::exchange(other.connected_, false)) {}

DbConnection& DbConnection::operator=(DbConnection&& other) noexcept {
    if (this != &other) {
        release();
        environment_ = std::exchange(other.environment_, nullptr);
        connection_ = std::exchange(other.connection_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

void DbConnection::release() {
    if (connected_)
        SQLDisconnect(connection_);
    if (connection_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    if (environment_ != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    // The disconnect freed the statement; a statement allocated on a
    // connection that never connected cannot exist (step 5 follows step 4).
    statement_ = SQL_NULL_HSTMT;
    connected_ = false;
    connection_ = SQL_NULL_HDBC;
    environment_ = SQL_NULL_HENV;
}

namespace {

// The path as the value of DBQ.  A path holding ';', '{' or '}' would end
// the value early and could add attributes of its own (a second DBQ, another
// DRIVER), so it goes between braces with its '}' doubled, as ODBC reads a
// value; every other path is written bare.
std::string dbqValue(const std::string& path) {
    if (path.find_first_of(";{}") == std::string::npos)
        return path;
    std::string braced = "{";
    for (char c : path) {
        braced += c;
        if (c == '}')
            braced += '}';
    }
    return braced + "}";
}

} // namespace

std::string connectionString(const std::string& path) {
    return "DBQ=" + dbqValue(path) + ";DRIVER={Microsoft Access Driver (*.mdb)};";
}

namespace {

// The alert of a failed step, with the reason the driver (or the driver
// manager) recorded on `handle`.  What the steps before it allocated is
// released by openConnection's own DbConnection as it returns.
OpenedConnection failStep(OpenStep step, const std::string& label, SQLSMALLINT handleType,
                          SQLHANDLE handle) {
    return OpenedConnection{
        std::nullopt, withReason(stepFailureText(step, label), driverReason(handleType, handle)),
        false};
}

// The driver's refusal of an Access file, known by its SQLSTATE and native
// error rather than by its words.
bool refusedAsAccessFile(SQLHDBC connection) {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {0};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!succeeded(SQLGetDiagRec(SQL_HANDLE_DBC, connection, record, state, &nativeError,
                                     nullptr, 0, &length)))
            return false;
        if (rackbook::storage::kAccessFileSqlState == reinterpret_cast<const char*>(state) &&
            nativeError == rackbook::storage::kAccessFileNativeError)
            return true;
    }
}

void reportStep(const OpenOptions& options, OpenStep step) {
    if (options.onStepDone)
        options.onStepDone(step);
}

// Writes the diagnostic records of one handle; `leadingEmptyLine` gives the
// statement form.  See writeConnectionDiagnostics.
bool writeDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool leadingEmptyLine) {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[255] = {0};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT messageLength = 0;
        const SQLRETURN result = SQLGetDiagRec(handleType, handle, record, state, &nativeError,
                                               message, sizeof message, &messageLength);
        if (result == SQL_NO_DATA)
            return true;
        if (!succeeded(result)) {
            std::cerr << "Error calling SQLGetDiagRec!\n" << std::flush;
            return false;
        }
        if (leadingEmptyLine)
            std::cout << std::endl;
        std::cout << reinterpret_cast<const char*>(message) << std::endl;
        std::cout << reinterpret_cast<const char*>(state) << std::endl;
    }
}

} // namespace

std::string driverReason(SQLSMALLINT handleType, SQLHANDLE handle) {
    if (handle == SQL_NULL_HANDLE)
        return {};
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    if (!succeeded(SQLGetDiagRec(handleType, handle, 1, state, &nativeError, message,
                                 sizeof message, &length)))
        return {};
    std::string reason = reinterpret_cast<const char*>(message);
    // "[unixODBC][mdblite]Cannot open ...": the origins say nothing to the user.
    while (!reason.empty() && reason[0] == '[') {
        const std::size_t close = reason.find(']');
        if (close == std::string::npos)
            break;
        reason.erase(0, close + 1);
    }
    const std::size_t start = reason.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : reason.substr(start);
}

std::string withReason(const std::string& text, const std::string& reason) {
    if (reason.empty())
        return text;
    // Some alert texts end in a line break of their own.
    return text + (!text.empty() && text.back() == '\n' ? "" : "\n") + reason;
}

bool writeConnectionDiagnostics(SQLHDBC connection) {
    return writeDiagnostics(SQL_HANDLE_DBC, connection, false);
}

bool writeStatementDiagnostics(SQLHSTMT statement) {
    return writeDiagnostics(SQL_HANDLE_STMT, statement, true);
}

OpenedConnection openConnection(const std::string& path, const std::string& label,
                                const OpenOptions& options) {
    DbConnection held;

    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &held.environment_))) {
        held.environment_ = SQL_NULL_HENV;
        return failStep(OpenStep::Environment, label, SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    }
    reportStep(options, OpenStep::Environment);

    if (!succeeded(SQLSetEnvAttr(held.environment_, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return failStep(OpenStep::OdbcVersion, label, SQL_HANDLE_ENV, held.environment_);
    reportStep(options, OpenStep::OdbcVersion);

    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, held.environment_, &held.connection_))) {
        held.connection_ = SQL_NULL_HDBC;
        return failStep(OpenStep::ConnectionHandle, label, SQL_HANDLE_ENV, held.environment_);
    }
    reportStep(options, OpenStep::ConnectionHandle);

    const std::string text = connectionString(path);
    const SQLRETURN connected = SQLDriverConnect(
        held.connection_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_COMPLETE);
    if (!succeeded(connected)) {
        OpenedConnection failed =
            failStep(OpenStep::Connect, label, SQL_HANDLE_DBC, held.connection_);
        failed.accessFile = refusedAsAccessFile(held.connection_);
        return failed;
    }
    held.connected_ = true;
    if (options.connectionDiagnostics && connected == SQL_SUCCESS_WITH_INFO &&
        !writeConnectionDiagnostics(held.connection_))
        return OpenedConnection{};
    reportStep(options, OpenStep::Connect);

    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, held.connection_, &held.statement_))) {
        held.statement_ = SQL_NULL_HSTMT;
        return failStep(OpenStep::StatementHandle, label, SQL_HANDLE_DBC, held.connection_);
    }
    reportStep(options, OpenStep::StatementHandle);

    return OpenedConnection{std::move(held), std::nullopt, false};
}
