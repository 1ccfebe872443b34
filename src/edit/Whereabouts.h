// What became of a record that a checked save or delete did not find as
// this bench loaded it: still at its key with other values, moved to
// another key (the history's trail of keys says where), or deleted.
#pragma once

#include "db/DbConnection.h"
#include "edit/LoadedRecord.h"

#include <optional>
#include <string>
#include <vector>

struct Whereabouts {
    enum class Kind {
        Changed, // at the key, holding `now`
        Moved,   // at `key`, another key, holding `now`
        Deleted, // nowhere: deleted, or gone without a trail
    };
    Kind kind = Kind::Deleted;
    std::string key; // where the record is now (Changed, Moved)
    LoadedRecord now;
};

// The record of StockTable at `key` (found as the key column compares,
// without regard to case), read as the listing shows it: whole texts, the
// date of column `dateColumn` alone with its time of day beside it.
// nullopt when no record has the key or it cannot be read.
std::optional<LoadedRecord> readRecordAt(const DbConnection& connection,
                                         const std::vector<std::string>& columnNames,
                                         const std::string& key, int dateColumn);

// Where the record that had `key` is now: at `key` itself, else at the end
// of its trail of moves in StockHistory, else deleted.  A database without
// a history gives Changed or Deleted only.
Whereabouts findWhereabouts(const DbConnection& connection,
                            const std::vector<std::string>& columnNames, const std::string& key,
                            int dateColumn);
