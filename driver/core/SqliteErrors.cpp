// SQLite errors as ODBC diagnostics. SQLite gives most SQL errors one code
// (SQLITE_ERROR), so the message tells an unknown table from an unknown column.
#include "SqliteErrors.h"

#include "Diagnostics.h"

#include <cctype>
#include <cstring>
#include <string>

namespace mdblite {

namespace {

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The SQLSTATE that an Access function put at the start of its error message,
// "[22012] Division by zero", or null.
bool hasStatePrefix(const char* message) {
    if (std::strlen(message) < 8 || message[0] != '[' || message[6] != ']' || message[7] != ' ')
        return false;
    for (int i = 1; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(message[i])))
            return false;
    return true;
}

} // namespace

const char* sqlstateFor(int extendedCode, const char* message, SqlitePhase phase) {
    static thread_local char prefixed[6];
    if ((extendedCode & 0xff) == SQLITE_ERROR && hasStatePrefix(message)) {
        std::memcpy(prefixed, message + 1, 5);
        prefixed[5] = '\0';
        return prefixed;
    }
    switch (extendedCode & 0xff) {
    case SQLITE_CONSTRAINT:
        // A CURRENCY or DECIMAL column's range check: the value does not fit.
        if (extendedCode == SQLITE_CONSTRAINT_CHECK && std::strstr(message, "mdb_range_"))
            return "22003";
        return "23000";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "HYT00";
    case SQLITE_NOMEM:
        return "HY001";
    case SQLITE_INTERRUPT:
        return "HY008";
    case SQLITE_TOOBIG:
        // Preparing: the statement is too long; running: a value is.
        return phase == SqlitePhase::Prepare ? "42000" : "22001";
    case SQLITE_MISMATCH:
        return "22018";
    case SQLITE_RANGE:
        return "07009";
    case SQLITE_AUTH:
        return "42000"; // the allow-list refused a function
    case SQLITE_ERROR:
        break;
    default:
        return "HY000";
    }
    if (startsWith(message, "no such table"))
        return "42S02";
    if (startsWith(message, "no such column"))
        return "42S22";
    if (startsWith(message, "table ") && std::strstr(message, "already exists"))
        return "42S01";
    if (startsWith(message, "index ") && std::strstr(message, "already exists"))
        return "42S11";
    if (std::strstr(message, "has no column named"))
        return "42S22";
    // Every other error of preparing a statement is in its text.
    return phase == SqlitePhase::Prepare ? "42000" : "HY000";
}

void reportSqliteError(sqlite3* db, int rc, SqlitePhase phase, Diagnostics& diag) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string cause = hasStatePrefix(message) ? message + 8 : message;
    if ((extended & 0xff) == SQLITE_CONSTRAINT && std::strstr(message, "mdb_range_"))
        cause = "Numeric value out of range: the value has more digits than the column holds (" +
                cause + ")";
    if ((rc & 0xff) == SQLITE_BUSY)
        cause += " (another connection kept the database file locked for too long)";
    diag.add(sqlstateFor(extended, message, phase), cause, extended);
}

} // namespace mdblite
