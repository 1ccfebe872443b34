// Reading the history of StockTable: the records it keeps (keyed by column
// name: SQL literals by turns on a file, JSON objects on a server), the trail of each record
// through its changes and moves, the times the commands take, and the record as it was at a time.
#pragma once

#include "db/Store.h"

#include "KeptRecord.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rackbook {

// The kept records' fields and values, and a change of one field, as
// storage/KeptRecord reads them for the tool and the program alike.
using storage::FieldChange;
using storage::KeptFields;
using storage::KeptValue;

// Reads a kept record: a flat JSON object (a server's), or SQL literals,
// name and value by turns ('Index_ID','1_1_1','Rack',NULL, ...: a file's).
// Throws ToolError, saying where, when it is neither.
KeptFields parseRecord(const std::string& record);

// A value as the listing shows it: a text in double quotes (with \", \\,
// \n, \r, \t and \xNN for the characters that would break the line), a number bare,
// NULL as NULL; a server's date-time (2024-05-01T10:00:00) as the file keeps
// it (2024-05-01 10:00:00).
std::string showValue(const KeptValue& value);
// A value as a CSV field (nothing for NULL).
std::optional<std::string> plainValue(const KeptValue& value);

// A kept value of a column that a file keeps in an exact form of its own
// (Currency as an integer of ten thousandths, a wide Decimal as 16 bytes, kept
// as their hex digits; StoredNumber.h) as the number it stands for ("0.1000");
// any other value as it is.
KeptValue storedNumberValue(const KeptValue& value, const std::string& declaredType);
// The 16 bytes of a wide Decimal kept as hex digits; nothing when `value` is
// no such text.
std::optional<std::string> storedBlobBytes(const KeptValue& value);

// The fields an entry changed, in the record's column order: every field of
// an added or deleted record that is not NULL, the differing ones of an
// UPDATE.
std::vector<FieldChange> changedFields(const HistoryEntry& entry);

// Keys compare as the key column does: without regard to case.
bool sameKey(const std::string& a, const std::string& b);

// The record each entry belongs to, by number (entries oldest first): an
// UPDATE or DELETE continues the record that the last earlier entry left at
// its key before; an INSERT, or a change of a record older than the history,
// starts a new one.
std::vector<std::size_t> recordNumbers(const std::vector<HistoryEntry>& entries);

// The entries of every record that had `key` at some time (its whole trail,
// through its moves), oldest first.
std::vector<HistoryEntry> trailOf(const std::vector<HistoryEntry>& entries, const std::string& key);

// Reads a time as the commands take it: YYYY-MM-DD, optionally followed by a
// blank or T and HH:MM, HH:MM:SS or HH:MM:SS.SSS (UTC). Returns it in the
// stored form cut to the precision given, or nullopt when it is not one.
std::optional<std::string> readTime(const std::string& text);

// True when the stored time `when` lies within or before `time` (a value of
// readTime): within means during the day, minute or second it names.
bool atOrBefore(const std::string& when, const std::string& time);

// What restore puts back: the record's state (JSON) and key, the record's
// key now (nullopt when it is deleted), and the time it describes.
struct RestorePlan {
    std::string record;
    std::string key;
    std::optional<std::string> currentKey;
    std::string asOf; // for the message: "just before its change at ..." or the time
};

// The record that had `key` at `time` (readTime form), or when `time` is not
// given the record that has or last had `key` as it was before its last
// change. Throws ToolError saying why when there is none.
RestorePlan planRestore(const std::vector<HistoryEntry>& entries, const std::string& key,
                        const std::optional<std::string>& time);

// What makes a restore write over nothing it has not seen, on a server as on
// a file: the restore plans from the history as it stood (its entries up to
// `seenId`), writes `written` (a record as the history keeps it), and reads
// the history again in the same transaction.  An entry after `seenId` that
// touches one of `keys` (the record's place and where it is now) and is not
// the restore's own write (the newest such entry, leaving the record as
// `written`) tells of a change another writer made meanwhile: the first such
// entry, or nullopt when there is none.  A concurrent change of the record
// either committed before the restore's write reached the record (and is
// then in the history) or waits for the restore's commit.
std::optional<HistoryEntry> changedMeanwhile(const std::vector<HistoryEntry>& entries,
                                             std::int64_t seenId,
                                             const std::vector<std::string>& keys,
                                             const std::string& written);

} // namespace rackbook
