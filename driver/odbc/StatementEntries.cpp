// ODBC entry points that prepare and run statements and bind their parameters.
#include "EntryPoint.h"

using namespace mdblite;

extern "C" {

SQLRETURN SQL_API SQLPrepare(SQLHSTMT statementHandle, SQLCHAR* statementText,
                             SQLINTEGER textLength) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        auto text = textArgument(statementText, textLength);
        if (!text)
            return statement.diag.error("HY009", "Invalid use of null pointer");
        return statement.prepare(*text);
    });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT statementHandle) {
    return withStatement(statementHandle,
                         [&](Statement& statement) { return statement.execute(); });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statementHandle, SQLCHAR* statementText,
                                SQLINTEGER textLength) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        auto text = textArgument(statementText, textLength);
        if (!text)
            return statement.diag.error("HY009", "Invalid use of null pointer");
        return statement.executeDirect(*text);
    });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT statementHandle, SQLSMALLINT* parameterCount) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        if (parameterCount)
            *parameterCount = statement.parameterCount();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT statementHandle, SQLUSMALLINT parameterNumber,
                                   SQLSMALLINT inputOutputType, SQLSMALLINT valueType,
                                   SQLSMALLINT parameterType, SQLULEN columnSize,
                                   SQLSMALLINT decimalDigits, SQLPOINTER parameterValue,
                                   SQLLEN bufferLength, SQLLEN* strLenOrInd) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        if (inputOutputType != SQL_PARAM_INPUT)
            return statement.diag.error("HYC00", "Optional feature not implemented (only input "
                                                 "parameters)");
        BoundParameter parameter;
        parameter.number = parameterNumber;
        parameter.cType = valueType;
        parameter.sqlType = parameterType;
        parameter.columnSize = columnSize;
        parameter.decimalDigits = decimalDigits;
        parameter.value = parameterValue;
        parameter.bufferLength = bufferLength;
        parameter.indicator = strLenOrInd;
        return statement.bindParameter(parameter);
    });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT statementHandle, SQLLEN* rowCount) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        if (rowCount)
            *rowCount = statement.rowCount();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT statementHandle) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        // Every statement has at most one result set.
        statement.closeCursor();
        return SQL_NO_DATA;
    });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT statementHandle) {
    return withStatement(statementHandle, [&](Statement& statement) -> SQLRETURN {
        if (!statement.hasCursor())
            return statement.diag.error("24000", "Invalid cursor state (no cursor is open)");
        statement.closeCursor();
        return SQL_SUCCESS;
    });
}

// SQLCancel comes from another thread while the statement's execute or fetch
// runs and holds the connection's call lock, so it first asks, without the
// lock, the running call to stop (which then fails with HY008). When nothing
// runs on the statement, the driver manager takes the cancel as a close of
// the cursor, and so does the driver, so that no lock on the database
// outlives a cursor the application can no longer reach.
SQLRETURN SQL_API SQLCancel(SQLHSTMT statementHandle) {
    Statement* statement = Statement::from(statementHandle);
    if (!statement)
        return SQL_INVALID_HANDLE;
    if (statement->requestCancel())
        return SQL_SUCCESS;
    return withStatement(statementHandle, [&](Statement& idle) -> SQLRETURN {
        idle.closeCursor();
        return SQL_SUCCESS;
    });
}

} // extern "C"
