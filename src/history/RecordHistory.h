// A record's history, the data step: the changes that StockHistory keeps of
// the record with a key (its whole trail, through its moves), the record as
// it stands now, and the restore of one of its versions.  Each call opens
// its own connection and releases it before it returns.
//
// A restore writes a version back in one statement that checks and writes:
// an UPDATE of the record as this window read it (its every column compared
// in the WHERE), so that a change by another bench in between makes it
// refuse, or, when the record is deleted, an INSERT, which a record holding
// the place refuses by its key.
#pragma once

#include "db/DbConnection.h"
#include "db/StoredRows.h"
#include "history/HistoryRecords.h"

#include <optional>
#include <string>
#include <vector>

struct RecordHistory {
    bool read = false;                  // everything below was read
    bool kept = false;                  // the database keeps a history (StockHistory exists)
    std::string key;                    // the key asked for
    std::vector<HistoryChange> changes; // the record's trail, oldest first
    // Where the record is now and how (nullopt: deleted, or never stored);
    // `columns` has the table's columns (names and kinds) either way.
    std::optional<std::string> currentKey;
    std::optional<StoredRecord> current;
    StoredRows columns;
    Alert alert;
};

// The history of the record that has or had `key` in StockTable at `path`,
// whose columns are `columnNames` (the key column first).
RecordHistory readRecordHistory(const std::string& path,
                                const std::vector<std::string>& columnNames,
                                const std::string& key);

struct RestoreOutcome {
    bool restored = false;
    std::string key;                // the restored record's key
    std::vector<std::string> texts; // the record as the result table holds it
    std::string storedTimeOfDay;    // (see widgets/MyTable.h)
    std::string report;             // "Restored the record ..."
    bool changedMeanwhile = false;  // refused: another bench changed the record
    Alert alert;
};

// Writes back the version that change `entry` of `history` (an index into
// history.changes) leaves, over the record as `history` read it.
// `columnNames` are the program's, for the date column of the texts.
RestoreOutcome restoreVersion(const std::string& path, const RecordHistory& history,
                              std::size_t entry, const std::vector<std::string>& columnNames);
