// The NOCASE collation of the driver and of the database tool: SQLite's own
// NOCASE on ASCII, case-blind beyond it (UnicodeCase.h). Every connection that
// reads or writes a database file registers it, so that case-blind indexes
// are ordered the same way by every program of the project.
#pragma once

#include <sqlite3.h>

namespace mdblite::text {

// Replaces the built-in NOCASE collation of `db`; returns SQLite's result code.
int registerNoCaseCollation(sqlite3* db);

} // namespace mdblite::text
