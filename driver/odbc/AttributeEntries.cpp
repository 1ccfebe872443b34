// ODBC entry points that set and read environment, connection and statement
// attributes. The driver keeps a forward-only, read-only cursor with one row per
// fetch; requests for other cursor kinds are answered with the nearest it has.
#include "EntryPoint.h"

#include <cstring>

using namespace mdblite;

namespace {

// ODBC passes an integer attribute value in the pointer argument itself, so the number is
// recovered from the pointer's bits rather than read through it.
SQLULEN asNumber(SQLPOINTER value) {
    return static_cast<SQLULEN>(reinterpret_cast<std::uintptr_t>(value));
}

// Copies the value's bytes into the caller's buffer, which need not be aligned for T. A null
// target writes nothing and still reports success. Each caller picks T to match the width ODBC
// gives that attribute.
template <typename T> SQLRETURN writeNumber(SQLPOINTER target, T value) {
    if (target)
        std::memcpy(target, &value, sizeof value);
    return SQL_SUCCESS;
}

// SQLSTATE 01S02 means the request is accepted but the driver keeps its own value, which the
// matching Get call then reports.
SQLRETURN optionChanged(Diagnostics& diag, const char* what) {
    return diag.warning("01S02", std::string("Option value changed (") + what + ")");
}

// HY024 is for a known attribute given a value outside the ones it accepts. Nothing is stored.
SQLRETURN invalidValue(Diagnostics& diag, SQLINTEGER attribute) {
    return diag.error("HY024",
                      "Invalid attribute value (for attribute " + std::to_string(attribute) + ")");
}

// HY092 is for an attribute this entry point does not know.
SQLRETURN unknownAttribute(Diagnostics& diag, SQLINTEGER attribute) {
    return diag.error("HY092",
                      "Invalid attribute/option identifier (" + std::to_string(attribute) + ")");
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV environmentHandle, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER /*stringLength*/) {
    return withEnvironment(environmentHandle, [&](Environment& environment) -> SQLRETURN {
        switch (attribute) {
        // Only ODBC 2, 3 and 3.80 are accepted. The stored number is what SQLGetEnvAttr reports
        // back.
        case SQL_ATTR_ODBC_VERSION:
            if (asNumber(value) != SQL_OV_ODBC2 && asNumber(value) != SQL_OV_ODBC3 &&
                asNumber(value) != SQL_OV_ODBC3_80)
                return invalidValue(environment.diag, attribute);
            environment.odbcVersion = static_cast<SQLINTEGER>(asNumber(value));
            return SQL_SUCCESS;
        case SQL_ATTR_OUTPUT_NTS:
            // Only SQL_TRUE is allowed, because every text the driver writes ends with a NUL.
            if (asNumber(value) != SQL_TRUE)
                return environment.diag.error("HYC00", "Optional feature not implemented "
                                                       "(strings are always NUL-terminated)");
            return SQL_SUCCESS;
        case SQL_ATTR_CONNECTION_POOLING:
        case SQL_ATTR_CP_MATCH:
            return SQL_SUCCESS; // pooling belongs to the driver manager
        default:
            return unknownAttribute(environment.diag, attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV environmentHandle, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER /*bufferLength*/, SQLINTEGER* stringLength) {
    return withEnvironment(environmentHandle, [&](Environment& environment) -> SQLRETURN {
        // The length is set to one SQLINTEGER before the switch, so it is written even when the
        // attribute turns out to be unknown.
        if (stringLength)
            *stringLength = sizeof(SQLINTEGER);
        switch (attribute) {
        case SQL_ATTR_ODBC_VERSION:
            return writeNumber<SQLINTEGER>(value, environment.odbcVersion);
        case SQL_ATTR_OUTPUT_NTS:
            return writeNumber<SQLINTEGER>(value, SQL_TRUE);
        case SQL_ATTR_CONNECTION_POOLING:
            return writeNumber<SQLUINTEGER>(value, SQL_CP_OFF);
        case SQL_ATTR_CP_MATCH:
            return writeNumber<SQLUINTEGER>(value, SQL_CP_STRICT_MATCH);
        default:
            return unknownAttribute(environment.diag, attribute);
        }
    });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC connectionHandle, SQLINTEGER attribute,
                                    SQLPOINTER value, SQLINTEGER /*stringLength*/) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        const SQLULEN number = asNumber(value);
        switch (attribute) {
        case SQL_ATTR_AUTOCOMMIT:
            if (number != SQL_AUTOCOMMIT_ON && number != SQL_AUTOCOMMIT_OFF)
                return invalidValue(connection.diag, attribute);
            // Autocommit is handed to the connection and its result is returned as it stands. A
            // switch that fails therefore reports the connection's own diagnostics.
            return connection.setAutocommit(number == SQL_AUTOCOMMIT_ON);
        case SQL_ATTR_ACCESS_MODE:
            if (number != SQL_MODE_READ_WRITE && number != SQL_MODE_READ_ONLY)
                return invalidValue(connection.diag, attribute);
            // Access mode, the two timeouts and the metadata flag are only stored here.
            // SQLGetConnectAttr reads them back unchanged, with no range check on the timeouts.
            connection.accessMode = static_cast<SQLUINTEGER>(number);
            return SQL_SUCCESS;
        case SQL_ATTR_LOGIN_TIMEOUT:
            connection.loginTimeout = static_cast<SQLUINTEGER>(number);
            return SQL_SUCCESS;
        case SQL_ATTR_CONNECTION_TIMEOUT:
            connection.connectionTimeout = static_cast<SQLUINTEGER>(number);
            return SQL_SUCCESS;
        case SQL_ATTR_METADATA_ID:
            connection.metadataId = static_cast<SQLUINTEGER>(number);
            return SQL_SUCCESS;
        case SQL_ATTR_QUERY_TIMEOUT:
            // A statement attribute set on the connection: for every statement.
            connection.setQueryTimeout(number);
            return SQL_SUCCESS;
        case SQL_ATTR_TXN_ISOLATION:
            // Any other isolation level gets the 01S02 warning and nothing is stored.
            // SQLGetConnectAttr always reports serializable.
            if (number != SQL_TXN_SERIALIZABLE)
                return optionChanged(connection.diag, "transactions are serializable");
            return SQL_SUCCESS;
        case SQL_ATTR_ASYNC_ENABLE:
            // Asynchronous execution can only be off. Any other value gets the warning, and the
            // Get side keeps reporting off.
            if (number != SQL_ASYNC_ENABLE_OFF)
                return optionChanged(connection.diag, "no asynchronous execution");
            return SQL_SUCCESS;
        case SQL_ATTR_ANSI_APP:
        case SQL_ATTR_QUIET_MODE:
        case SQL_ATTR_PACKET_SIZE:
            // These three attributes are accepted and ignored; nothing is stored.
            return SQL_SUCCESS; // nothing to do for a file database
        default:
            return unknownAttribute(connection.diag, attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC connectionHandle, SQLINTEGER attribute,
                                    SQLPOINTER value, SQLINTEGER bufferLength,
                                    SQLINTEGER* stringLength) {
    return withConnection(connectionHandle, [&](Connection& connection) -> SQLRETURN {
        // Each numeric attribute here is one SQLUINTEGER wide. The catalog name reports its text
        // length and the query timeout its SQLULEN width, so those two cases set the length
        // themselves.
        if (stringLength && attribute != SQL_ATTR_CURRENT_CATALOG)
            *stringLength = sizeof(SQLUINTEGER);
        switch (attribute) {
        case SQL_ATTR_AUTOCOMMIT:
            return writeNumber<SQLUINTEGER>(value, connection.autocommit() ? SQL_AUTOCOMMIT_ON
                                                                           : SQL_AUTOCOMMIT_OFF);
        case SQL_ATTR_ACCESS_MODE:
            return writeNumber<SQLUINTEGER>(value, connection.accessMode);
        case SQL_ATTR_LOGIN_TIMEOUT:
            return writeNumber<SQLUINTEGER>(value, connection.loginTimeout);
        case SQL_ATTR_CONNECTION_TIMEOUT:
            return writeNumber<SQLUINTEGER>(value, connection.connectionTimeout);
        case SQL_ATTR_METADATA_ID:
            return writeNumber<SQLUINTEGER>(value, connection.metadataId);
        case SQL_ATTR_QUERY_TIMEOUT:
            if (stringLength)
                *stringLength = sizeof(SQLULEN);
            return writeNumber<SQLULEN>(value, connection.queryTimeout);
        case SQL_ATTR_TXN_ISOLATION:
            return writeNumber<SQLUINTEGER>(value, SQL_TXN_SERIALIZABLE);
        case SQL_ATTR_ASYNC_ENABLE:
            return writeNumber<SQLULEN>(value, SQL_ASYNC_ENABLE_OFF);
        case SQL_ATTR_AUTO_IPD:
            return writeNumber<SQLUINTEGER>(value, SQL_FALSE);
        case SQL_ATTR_PACKET_SIZE:
            return writeNumber<SQLUINTEGER>(value, 0);
        case SQL_ATTR_CONNECTION_DEAD:
            // A handle that is not connected counts as dead. So does a connected backend whose
            // alive() returns false.
            return writeNumber<SQLUINTEGER>(
                value, connection.connected() && connection.backend().alive() ? SQL_CD_FALSE
                                                                              : SQL_CD_TRUE);
        case SQL_ATTR_CURRENT_CATALOG: {
            // With no connection, the catalog is an empty text. copyText fills the caller's buffer
            // and the local length, which is passed on only when the caller asked for it.
            SQLINTEGER length = 0;
            SQLRETURN rc =
                copyText(connection.connected() ? connection.backend().databaseName() : "", value,
                         bufferLength, &length, connection.diag);
            if (stringLength)
                *stringLength = length;
            return rc;
        }
        default:
            return unknownAttribute(connection.diag, attribute);
        }
    });
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT statementHandle, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER /*stringLength*/) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        StatementAttributes& a = statement.attributes;
        const SQLULEN number = asNumber(value);
        switch (attribute) {
        case SQL_ATTR_ROW_ARRAY_SIZE:
        case SQL_ROWSET_SIZE:
            // The cursor gives one row per fetch. Any other array size gets the 01S02 warning, and
            // SQLGetStmtAttr keeps reporting 1.
            return number == 1 ? SQL_SUCCESS : optionChanged(statement.diag, "one row per fetch");
        case SQL_ATTR_PARAMSET_SIZE:
            // One parameter set per execute works the same way: a size other than 1 is warned
            // about, not stored.
            return number == 1 ? SQL_SUCCESS
                               : optionChanged(statement.diag, "one parameter set per execute");
        case SQL_ATTR_ROWS_FETCHED_PTR:
            // Pointers the application hands in are kept as given in the statement's attributes,
            // and SQLGetStmtAttr returns them as they are.
            a.rowsFetched = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_STATUS_PTR:
            a.rowStatus = static_cast<SQLUSMALLINT*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            a.rowBindOffset = static_cast<SQLLEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_BIND_TYPE:
            a.rowBindType = number; // with one row per fetch any binding layout reads alike
            return SQL_SUCCESS;
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            a.paramsProcessed = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_STATUS_PTR:
            a.paramStatus = static_cast<SQLUSMALLINT*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            a.paramBindOffset = static_cast<SQLLEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_BIND_TYPE:
            // This value is accepted but not stored. Reading it back always gives column-wise
            // binding.
            return SQL_SUCCESS;
        case SQL_ATTR_MAX_ROWS:
            // These numbers are stored as given, with no range check, and read back unchanged.
            a.maxRows = number;
            return SQL_SUCCESS;
        case SQL_ATTR_MAX_LENGTH:
            a.maxLength = number;
            return SQL_SUCCESS;
        case SQL_ATTR_QUERY_TIMEOUT:
            a.queryTimeout = number;
            return SQL_SUCCESS;
        case SQL_ATTR_NOSCAN:
            a.noScan = number;
            return SQL_SUCCESS;
        case SQL_ATTR_RETRIEVE_DATA:
            a.retrieveData = number;
            return SQL_SUCCESS;
        case SQL_ATTR_METADATA_ID:
            a.metadataId = number;
            return SQL_SUCCESS;
        case SQL_ATTR_CURSOR_TYPE:
            // Only forward-only is kept. A request for a scrollable kind gets the warning, and the
            // cursor stays forward-only.
            return number == SQL_CURSOR_FORWARD_ONLY
                       ? SQL_SUCCESS
                       : optionChanged(statement.diag, "the cursor is forward-only");
        case SQL_ATTR_CONCURRENCY:
            return number == SQL_CONCUR_READ_ONLY
                       ? SQL_SUCCESS
                       : optionChanged(statement.diag, "the cursor is read-only");
        case SQL_ATTR_CURSOR_SENSITIVITY:
            // SQL_UNSPECIFIED is taken to mean insensitive, the one kind the cursor has.
            return number == SQL_INSENSITIVE || number == SQL_UNSPECIFIED
                       ? SQL_SUCCESS
                       : optionChanged(statement.diag, "the cursor is insensitive");
        case SQL_ATTR_KEYSET_SIZE:
        case SQL_ATTR_SIMULATE_CURSOR:
            // Keyset size and cursor simulation are accepted silently and ignored. Reading them
            // back gives 0 and SQL_SC_UNIQUE.
            return SQL_SUCCESS;
        case SQL_ATTR_CURSOR_SCROLLABLE:
        case SQL_ATTR_USE_BOOKMARKS:
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_ENABLE_AUTO_IPD:
            // These attributes have no nearest value to fall back to. Only 0 (off) passes, and
            // anything else is an HYC00 error rather than a warning.
            if (number != 0)
                return statement.diag.error("HYC00", "Optional feature not implemented");
            return SQL_SUCCESS;
        case SQL_ATTR_APP_ROW_DESC:
        case SQL_ATTR_APP_PARAM_DESC:
            // The application may set null, or hand back the statement's own descriptor, for
            // example one read earlier with SQLGetStmtAttr. Any other descriptor handle is
            // refused.
            if (value && value != statement.descriptor(attribute))
                return statement.diag.error("HYC00", "Optional feature not implemented "
                                                     "(explicit descriptors)");
            return SQL_SUCCESS;
        default:
            return unknownAttribute(statement.diag, attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT statementHandle, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER /*bufferLength*/, SQLINTEGER* stringLength) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        const StatementAttributes& a = statement.attributes;
        // Every statement attribute is reported as one SQLULEN wide, pointers included.
        if (stringLength)
            *stringLength = sizeof(SQLULEN);
        switch (attribute) {
        case SQL_ATTR_APP_ROW_DESC:
        case SQL_ATTR_APP_PARAM_DESC:
        case SQL_ATTR_IMP_ROW_DESC:
        case SQL_ATTR_IMP_PARAM_DESC:
            // The four descriptor handles are whatever statement.descriptor() returns for each
            // attribute, written as a pointer.
            return writeNumber<SQLPOINTER>(value, statement.descriptor(attribute));
        case SQL_ATTR_ROW_ARRAY_SIZE:
        case SQL_ROWSET_SIZE:
        case SQL_ATTR_PARAMSET_SIZE:
            // This is always 1, matching the single row and single parameter set that the Set side
            // keeps.
            return writeNumber<SQLULEN>(value, 1);
        case SQL_ATTR_ROWS_FETCHED_PTR:
            return writeNumber<SQLPOINTER>(value, a.rowsFetched);
        case SQL_ATTR_ROW_STATUS_PTR:
            return writeNumber<SQLPOINTER>(value, a.rowStatus);
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            return writeNumber<SQLPOINTER>(value, a.rowBindOffset);
        case SQL_ATTR_ROW_BIND_TYPE:
            return writeNumber<SQLULEN>(value, a.rowBindType);
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            return writeNumber<SQLPOINTER>(value, a.paramsProcessed);
        case SQL_ATTR_PARAM_STATUS_PTR:
            return writeNumber<SQLPOINTER>(value, a.paramStatus);
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            return writeNumber<SQLPOINTER>(value, a.paramBindOffset);
        case SQL_ATTR_PARAM_BIND_TYPE:
            return writeNumber<SQLULEN>(value, SQL_PARAM_BIND_BY_COLUMN);
        case SQL_ATTR_MAX_ROWS:
            return writeNumber<SQLULEN>(value, a.maxRows);
        case SQL_ATTR_MAX_LENGTH:
            return writeNumber<SQLULEN>(value, a.maxLength);
        case SQL_ATTR_QUERY_TIMEOUT:
            return writeNumber<SQLULEN>(value, a.queryTimeout);
        case SQL_ATTR_NOSCAN:
            return writeNumber<SQLULEN>(value, a.noScan);
        case SQL_ATTR_RETRIEVE_DATA:
            return writeNumber<SQLULEN>(value, a.retrieveData);
        case SQL_ATTR_METADATA_ID:
            return writeNumber<SQLULEN>(value, a.metadataId);
        case SQL_ATTR_CURSOR_TYPE:
            return writeNumber<SQLULEN>(value, SQL_CURSOR_FORWARD_ONLY);
        case SQL_ATTR_CONCURRENCY:
            return writeNumber<SQLULEN>(value, SQL_CONCUR_READ_ONLY);
        case SQL_ATTR_CURSOR_SENSITIVITY:
            return writeNumber<SQLULEN>(value, SQL_INSENSITIVE);
        case SQL_ATTR_CURSOR_SCROLLABLE:
            return writeNumber<SQLULEN>(value, SQL_NONSCROLLABLE);
        case SQL_ATTR_USE_BOOKMARKS:
            return writeNumber<SQLULEN>(value, SQL_UB_OFF);
        case SQL_ATTR_ASYNC_ENABLE:
            return writeNumber<SQLULEN>(value, SQL_ASYNC_ENABLE_OFF);
        case SQL_ATTR_ENABLE_AUTO_IPD:
            return writeNumber<SQLULEN>(value, SQL_FALSE);
        case SQL_ATTR_KEYSET_SIZE:
            return writeNumber<SQLULEN>(value, 0);
        case SQL_ATTR_SIMULATE_CURSOR:
            return writeNumber<SQLULEN>(value, SQL_SC_UNIQUE);
        case SQL_ATTR_ROW_NUMBER:
            // Reports the number of the row the cursor stands on, as the statement counts it.
            return writeNumber<SQLULEN>(value, statement.currentRowNumber());
        default:
            return unknownAttribute(statement.diag, attribute);
        }
    });
}

} // extern "C"
