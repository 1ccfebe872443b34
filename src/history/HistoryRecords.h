// The change history of StockTable as the program reads it: the entries
// that the database's triggers keep in StockHistory (see the README, "Every
// change kept"), the trail of one record through its changes and moves, and
// the version an entry leaves.  The records an entry holds are read by
// storage/KeptRecord, as the database tool reads them; a record that cannot
// be read counts as none.  Pure functions, tested as tables.
#pragma once

#include "db/StoredRecord.h"

#include "KeptRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

using KeptValue = rackbook::storage::KeptValue;
using KeptFields = rackbook::storage::KeptFields;
using FieldChange = rackbook::storage::FieldChange;

// One entry of StockHistory.
struct HistoryChange {
    std::string when; // YYYY-MM-DD HH:MM:SS.SSS, UTC
    std::string who;  // user@host, empty when unknown
    std::string role; // the server's role that wrote it (servers only)
    std::string kind; // INSERT, UPDATE or DELETE
    std::optional<std::string> keyBefore;
    std::optional<std::string> keyAfter;
    std::optional<std::string> recordBefore;
    std::optional<std::string> recordAfter;
};

// The entries (oldest first) of every record that had `key` at some time:
// a record's trail goes through its moves (an UPDATE or a DELETE continues
// the record the last earlier entry left at its key before) and on when a
// deleted record is brought back exactly as it was.  Keys compare without
// regard to case.  Indexes into `changes`, oldest first.
std::vector<std::size_t> trailOf(const std::vector<HistoryChange>& changes, const std::string& key);

// The fields an entry changed in the record's order: every field of an added
// or deleted record that is not NULL, the differing ones of an UPDATE.
std::vector<FieldChange> changedFields(const HistoryChange& change);

// A value as the window shows it: a text in double quotes, a number bare,
// NULL as NULL; a server's date-time (2024-05-01T10:00:00) as a file keeps
// it (2024-05-01 10:00:00).
std::string shownValue(const KeptValue& value);

// The version of the record an entry leaves behind: after an INSERT or an
// UPDATE the record after it; after a DELETE the record as it was deleted
// (restoring it brings it back).  nullopt when the entry holds no readable
// record.
struct Version {
    std::string key;
    KeptFields fields;
};
std::optional<Version> versionOf(const HistoryChange& change);

// The value of field `name` of a version as a stored value (NULL when the
// version lacks it), ready for valueLiteral.
StoredValue storedValueOf(const KeptFields& fields, const std::string& name);

// True when two keys are the same without regard to the case of ASCII
// letters.
bool sameKey(const std::string& a, const std::string& b);
