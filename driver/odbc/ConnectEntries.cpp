// ODBC entry points that open and close connections and end transactions.
// A connection names its database with DBQ (a file's path, or a PostgreSQL
// server's postgresql:// URI), in the connection string or in the data
// source's entry of odbc.ini; UID and PWD, when given, log in to a server.
#include "ConnectionString.h"
#include "EntryPoint.h"

#include <odbcinst.h>

#include <map>
#include <optional>

using namespace mdblite;

namespace {

// DBQ (or DATABASE) of a data source defined in odbc.ini; empty when none.
std::string databaseOfDataSource(const std::string& dataSource) {
    // A data source with no name has no entry to read.
    if (dataSource.empty())
        return {};
    char value[4096] = "";
    // DBQ is tried first, then Database. A key missing from odbc.ini reads as the empty default
    // and falls through to the next key.
    for (const char* key : {"DBQ", "Database"}) {
        SQLGetPrivateProfileString(dataSource.c_str(), key, "", value, sizeof value, "odbc.ini");
        if (value[0])
            return value;
    }
    return {};
}

SQLRETURN connectToDataSource(Connection& connection, const std::string& dataSource,
                              const ServerLogin& login) {
    std::string path = databaseOfDataSource(dataSource);
    // A data source whose entry has neither key fails here with 08001, before any connect is
    // tried.
    if (path.empty())
        return connection.diag.error("08001", "Cannot open the database: the data source '" +
                                                  dataSource + "' names no file (DBQ=path)");
    return connection.connect(path, login);
}

// UID and PWD of a connection string (or SQLConnect's arguments); an empty
// value counts as not given.
std::optional<std::string> loginPart(const std::map<std::string, std::string>& pairs,
                                     const char* key) {
    auto found = pairs.find(key);
    // For example, UID= with nothing after it leaves the user unset, so a user given in the URI
    // stays in force.
    if (found == pairs.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLConnect(SQLHDBC connectionHandle, SQLCHAR* serverName, SQLSMALLINT nameLength1,
                             SQLCHAR* userName, SQLSMALLINT nameLength2, SQLCHAR* authentication,
                             SQLSMALLINT nameLength3) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        auto dataSource = textArgument(serverName, nameLength1);
        ServerLogin login;
        login.user = textArgument(userName, nameLength2);
        login.password = textArgument(authentication, nameLength3);
        // Empty user or password arguments are dropped, as loginPart does for connection strings,
        // so they do not replace what the URI carries.
        if (login.user && login.user->empty())
            login.user.reset();
        if (login.password && login.password->empty())
            login.password.reset();
        // A null server name becomes empty, which then fails in connectToDataSource with 08001.
        return connectToDataSource(connection, dataSource.value_or(""), login);
    });
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC connectionHandle, SQLHWND /*windowHandle*/,
                                   SQLCHAR* inConnectionString, SQLSMALLINT stringLength1,
                                   SQLCHAR* outConnectionString, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* stringLength2Ptr, SQLUSMALLINT driverCompletion) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        switch (driverCompletion) {
        case SQL_DRIVER_NOPROMPT:
        case SQL_DRIVER_COMPLETE:
        case SQL_DRIVER_COMPLETE_REQUIRED:
        case SQL_DRIVER_PROMPT:
            break; // the driver never shows a window: every mode completes silently
        default:
            return connection.diag.error("HY110", "Invalid driver completion");
        }
        // A null connection string reads as empty, which then fails below for naming neither DBQ
        // nor DSN.
        const std::string in = textArgument(inConnectionString, stringLength1).value_or("");
        const auto pairs = parseConnectionString(in);
        std::string completed = in;
        SQLRETURN rc = SQL_SUCCESS;
        ServerLogin login;
        login.user = loginPart(pairs, "UID");
        login.password = loginPart(pairs, "PWD");
        auto dbq = pairs.find("DBQ");
        // DBQ wins over DSN when both are given. Its value goes to connect as it stands, and the
        // out string is the input unchanged.
        if (dbq != pairs.end()) {
            rc = connection.connect(dbq->second, login);
        } else {
            auto dsn = pairs.find("DSN");
            if (dsn == pairs.end())
                return connection.diag.error("08001", "Cannot open the database: the connection "
                                                      "string names no file (DBQ=path)");
            rc = connectToDataSource(connection, dsn->second, login);
            // With a DSN, the path the connection reports is appended. For example, DSN=stock
            // becomes DSN=stock;DBQ= followed by that path and a semicolon.
            if (!completed.empty() && completed.back() != ';')
                completed += ';';
            completed += "DBQ=" + connection.path() + ";";
        }
        // Any result other than plain success is returned as it is, with nothing written to the
        // out string.
        if (rc != SQL_SUCCESS)
            return rc;
        return copyText(completed, outConnectionString, bufferLength, stringLength2Ptr,
                        connection.diag);
    });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC connectionHandle) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        connection.disconnect();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType) {
    // Only commit and rollback are accepted. Any other completion type returns SQL_ERROR with no
    // diagnostic recorded.
    if (completionType != SQL_COMMIT && completionType != SQL_ROLLBACK) {
        return SQL_ERROR;
    }
    const bool commit = completionType == SQL_COMMIT;
    if (handleType == SQL_HANDLE_DBC)
        return withConnection(
            handle, [&](Connection& connection) { return connection.endTransaction(commit); });
    if (handleType == SQL_HANDLE_ENV)
        return withEnvironment(handle, [&](Environment& environment) -> SQLRETURN {
            SQLRETURN rc = SQL_SUCCESS;
            for (const auto& connection : environment.connections()) {
                // Each connection's call mutex is held while its transaction ends, so the end does
                // not run alongside another call that holds that mutex on the same connection.
                std::lock_guard<std::mutex> guard(connection->callMutex());
                // A failure does not stop the loop. Its records are copied into the environment's
                // diagnostics, and the remaining connections still end their transactions.
                if (connection->endTransaction(commit) != SQL_SUCCESS) {
                    for (const auto& record : connection->diag.records())
                        environment.diag.append(record);
                    rc = SQL_ERROR;
                }
            }
            return rc;
        });
    // Any handle type other than a connection or an environment gets SQL_INVALID_HANDLE.
    return SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC connectionHandle, SQLCHAR* inStatementText,
                               SQLINTEGER textLength1, SQLCHAR* outStatementText,
                               SQLINTEGER bufferLength, SQLINTEGER* textLength2Ptr) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        auto text = textArgument(inStatementText, textLength1);
        // Gives HY009 when no text is given and 08003 when the connection is not open. Otherwise
        // the backend turns the text into its own SQL, which copyText writes out.
        if (!text)
            return connection.diag.error("HY009", "Invalid use of null pointer");
        if (!connection.connected())
            return connection.diag.error("08003", "Connection not open");
        std::string nativeSql;
        if (connection.backend().nativeSql(*text, nativeSql, connection.diag) != SQL_SUCCESS)
            return SQL_ERROR;
        return copyText(nativeSql, outStatementText, bufferLength, textLength2Ptr, connection.diag);
    });
}

} // extern "C"
