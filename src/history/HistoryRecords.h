// The change history of StockTable as the program reads it: the entries
// that the database's triggers keep in StockHistory (see the README, "Every
// change kept"), the records they hold (on a file as SQL literals, a column's
// name and its value by turns; on a server as a JSON object), the trail of
// one record through its changes and moves, and the version an entry
// leaves.  Pure functions, tested as tables; the database tool reads the
// same history its own way.
#pragma once

#include "db/StoredRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One value of a kept record.
struct KeptValue {
    enum class Type { Null, Text, Number, Boolean };
    Type type = Type::Null;
    std::string text; // a text's characters; a number or true/false as written
    bool operator==(const KeptValue& other) const {
        return type == other.type && text == other.text;
    }
};

// A kept record's fields in the order it keeps them.
using KeptFields = std::vector<std::pair<std::string, KeptValue>>;

// Reads a kept record, a JSON object or SQL literals by turns; nullopt when
// it is neither.
std::optional<KeptFields> readKeptRecord(const std::string& record);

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

// A field an entry changed: before and after (nullopt for the side an
// INSERT or a DELETE lacks).
struct FieldChange {
    std::string name;
    std::optional<KeptValue> before;
    std::optional<KeptValue> after;
};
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
