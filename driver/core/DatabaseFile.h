// Opening the SQLite file that a connection names with DBQ: checks that it is an
// existing database (never creates one), recognises Microsoft Access files, and
// sets the durability and locking behaviour every connection has.
#pragma once

#include "ConnectionSettings.h"

#include <sqlite3.h>

#include <string>

namespace mdblite {

struct OpenResult {
    sqlite3* db = nullptr; // owned by the caller when set
    std::string error;     // the cause, naming the path, when db is null
};

// Opens `path` read-write. Fails (db null) for an empty path, a missing file, a
// folder, an unreadable file, a Microsoft Access file and anything that is not an
// SQLite database. The connection has the settings of every stock database
// connection (ConnectionSettings.h: a rollback journal, full sync and the
// busy timeout), and is hardened for a file and statements from anyone
// (SqliteHardening.h) before it reads the file; a damaged file fails here or
// in the statement that meets the damage.
OpenResult openDatabaseFile(const std::string& path);

} // namespace mdblite
