// Reading a statement's first diagnostic record.
#include "db/Diagnostic.h"

#include <vector>

// A longer message comes back cut to the buffer and still terminated, so the conversion below
// stops inside it.
Diagnostic statementDiagnostic(SQLHSTMT statement) {
    SQLCHAR state[6] = {0};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLCHAR> message(1024, 0);
    const SQLRETURN got =
        SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &nativeError, message.data(),
                      static_cast<SQLSMALLINT>(message.size()), &length);
    // No record (SQL_NO_DATA) or a failed call gives an empty state and message, which match none
    // of the kState constants.
    if (got != SQL_SUCCESS && got != SQL_SUCCESS_WITH_INFO)
        return Diagnostic{};
    return Diagnostic{reinterpret_cast<const char*>(state),
                      reinterpret_cast<const char*>(message.data())};
}

bool lockedByAnother(const Diagnostic& diagnostic) {
    return diagnostic.state == kStateTimeout ||
           diagnostic.message.find("locked") != std::string::npos;
}
