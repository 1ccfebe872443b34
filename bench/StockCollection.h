// The stock collection the driver benchmarks read: a StockTable in the layout
// the database tool writes, filled with realistic generated records.
#pragma once

#include <sqlite3.h>

#include <string>

namespace bench {

// Throws std::runtime_error naming `what` and SQLite's message when `rc` is
// neither SQLITE_OK, SQLITE_ROW nor SQLITE_DONE.
void check(sqlite3* db, int rc, const char* what);

// Makes `path` with StockTable holding `records` records: places
// rack_box_position over 25 racks of boxes A-J, strains, plasmids, antibiotics,
// dates over 2000-2012, a few NULL dates and comments. The same records for
// the same count on every run.
void createCollection(const std::string& path, int records);

// Takes the change history out of the file at `path` (its three triggers,
// StockHistory and StockHistoryWho) and compacts it, as a file kept before
// the history was: the copy a benchmark compares against.
void dropHistory(const std::string& path);

} // namespace bench
