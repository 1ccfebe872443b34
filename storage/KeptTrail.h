// The trail of a record through the change history of StockTable, as the
// program and the database tool both follow it: which entries belong to one
// record, through its moves (a change of its key) and on when a deleted
// record is brought back exactly as it was.  Each reader keeps its entries in
// a type of its own and compares keys as its side of the database does, so
// both are parameters: an entry is anything with the std::optional<std::string>
// members keyBefore, keyAfter, recordBefore and recordAfter; `fold` maps a
// key to the form in which two keys that are the same compare equal (keys
// compare without regard to case).  Pure code.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rackbook::storage {

// The record each entry belongs to, by number (entries oldest first): an
// UPDATE or a DELETE continues the record that the last earlier entry left
// at its key before; an INSERT of exactly the record last deleted at its key
// continues that record; any other INSERT, or a change of a record older
// than the history, starts a new one.  Numbers count from 0.
template <typename Entry, typename Fold>
std::vector<std::size_t> recordNumbers(const std::vector<Entry>& entries, Fold fold) {
    std::vector<std::size_t> numbers(entries.size());
    std::map<std::string, std::size_t> atKey; // folded key -> the record there now
    // folded key -> the record last deleted there, and how it was
    std::map<std::string, std::pair<std::size_t, std::string>> deletedAt;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        std::optional<std::size_t> number;
        if (entry.keyBefore) {
            const auto found = atKey.find(fold(*entry.keyBefore));
            if (found != atKey.end()) {
                number = found->second;
                atKey.erase(found);
            }
        } else if (entry.keyAfter && entry.recordAfter) {
            const auto deleted = deletedAt.find(fold(*entry.keyAfter));
            if (deleted != deletedAt.end() && deleted->second.second == *entry.recordAfter)
                number = deleted->second.first;
        }
        if (!number)
            number = next++;
        if (entry.keyAfter)
            atKey[fold(*entry.keyAfter)] = *number;
        else if (entry.keyBefore && entry.recordBefore)
            deletedAt[fold(*entry.keyBefore)] = {*number, *entry.recordBefore};
        numbers[i] = *number;
    }
    return numbers;
}

// The indexes (oldest first) of the entries of every record that had `key`
// at some time, before or after one of its entries: its whole trail.
template <typename Entry, typename Fold>
std::vector<std::size_t> trailIndexes(const std::vector<Entry>& entries, const std::string& key,
                                      Fold fold) {
    const std::vector<std::size_t> numbers = recordNumbers(entries, fold);
    const std::string wantedKey = fold(key);
    const auto hasKey = [&](const std::optional<std::string>& entryKey) {
        return entryKey && fold(*entryKey) == wantedKey;
    };
    std::vector<bool> wanted(entries.size() + 1, false);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (hasKey(entries[i].keyBefore) || hasKey(entries[i].keyAfter))
            wanted[numbers[i]] = true;
    std::vector<std::size_t> trail;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (wanted[numbers[i]])
            trail.push_back(i);
    return trail;
}

} // namespace rackbook::storage
