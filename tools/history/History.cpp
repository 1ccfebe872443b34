// The history's records, trails, times and restore plans; see History.h.
#include "history/History.h"

#include "KeptTrail.h"
#include "StoredNumber.h"
#include "ToolError.h"
#include "text/LineEscapes.h"

#include "UnicodeCase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace rackbook {

namespace {

// Returns false when the range runs past the end of the text. With count 0 it is true whenever
// from lies within the text.
bool isDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A text in double quotes on one line: quotes, backslashes and control
// characters written as escapes.
std::string quotedForListing(const std::string& text) {
    // Quotes are escaped here, and every other character goes first to appendLineEscape. A
    // character it leaves that is below 0x20 becomes a hex escape, so byte 1 becomes \x01. Bytes
    // from 0x80 up are copied as they are, so multi-byte UTF-8 passes through.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (!appendLineEscape(out, c)) {
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A missing side, as on an addition or a deletion, gives nullopt; a side that cannot be read
// throws through parseRecord.
std::optional<KeptFields> fieldsOf(const std::optional<std::string>& record) {
    if (!record)
        return std::nullopt;
    return parseRecord(*record);
}

// A key in the form in which keys that are the same compare equal.
std::string foldedKey(const std::string& key) {
    return mdblite::text::toFolded(key);
}

// A rename touches both its old and its new key, and either side may be absent.
bool touches(const HistoryEntry& entry, const std::string& key) {
    return (entry.keyBefore && sameKey(*entry.keyBefore, key)) ||
           (entry.keyAfter && sameKey(*entry.keyAfter, key));
}

// An absent or empty name adds nothing to the message.
std::string whoText(const HistoryEntry& entry) {
    return entry.who && !entry.who->empty() ? " by " + *entry.who : std::string();
}

} // namespace

KeptFields parseRecord(const std::string& record) {
    storage::KeptRecordReading read = storage::readKeptRecord(record);
    // stoppedAt counts from zero, so the message gives the character's position counted from one.
    if (!read.fields)
        throw ToolError(
            std::string("the history holds a record that ") +
            (storage::isJsonRecord(record) ? "is not a JSON object" : "cannot be read") +
            " (at character " + std::to_string(read.stoppedAt + 1) + ")");
    return std::move(*read.fields);
}

// NULL is written bare and text in quotes, so a text "NULL" stays distinct from a null; numbers
// and booleans appear as their stored text.
std::string showValue(const KeptValue& value) {
    switch (value.type) {
    case KeptValue::Type::Null:
        return "NULL";
    case KeptValue::Type::Text:
        return quotedForListing(storage::asStoredDateText(value.text));
    case KeptValue::Type::Number:
    case KeptValue::Type::Boolean:
        break;
    }
    return value.text;
}

std::optional<std::string> plainValue(const KeptValue& value) {
    if (value.type == KeptValue::Type::Null)
        return std::nullopt;
    return value.type == KeptValue::Type::Text ? storage::asStoredDateText(value.text) : value.text;
}

std::optional<std::string> storedBlobBytes(const KeptValue& value) {
    // Only a text of 32 hex digits is read, in pairs, giving 16 bytes: a text starting "00ff"
    // gives bytes 0 and 255 first. Anything else yields nullopt.
    if (value.type != KeptValue::Type::Text || value.text.size() != 32)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < value.text.size(); i += 2) {
        const std::string pair = value.text.substr(i, 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

KeptValue storedNumberValue(const KeptValue& value, const std::string& declaredType) {
    const storage::StoredForm form = storage::storedFormOf(declaredType);
    storage::Decimal number;
    // For a scaled column, a number made only of digits and minus signs is turned into a decimal,
    // and for a Blob128 column the hex text is decoded. Any other form, or a value that fails to
    // decode, comes back unchanged.
    if (form.kind == storage::StoredKind::Scaled && value.type == KeptValue::Type::Number &&
        value.text.find_first_not_of("-0123456789") == std::string::npos) {
        number = storage::fromScaled(std::strtoll(value.text.c_str(), nullptr, 10), form);
    } else if (form.kind == storage::StoredKind::Blob128) {
        const std::optional<std::string> bytes = storedBlobBytes(value);
        if (!bytes || !storage::fromBlob128(*bytes, form, number))
            return value;
    } else {
        return value;
    }
    // The result is written with the column's own scale.
    return KeptValue{KeptValue::Type::Number, number.toText(form.scale)};
}

std::vector<FieldChange> changedFields(const HistoryEntry& entry) {
    return storage::changedFields(fieldsOf(entry.recordBefore), fieldsOf(entry.recordAfter));
}

bool sameKey(const std::string& a, const std::string& b) {
    return mdblite::text::compareNoCase(a, b) == 0;
}

// Gives one number per entry, indexed like entries, so that entries of the same record share a
// number.
std::vector<std::size_t> recordNumbers(const std::vector<HistoryEntry>& entries) {
    return storage::recordNumbers(entries, foldedKey);
}

std::vector<HistoryEntry> trailOf(const std::vector<HistoryEntry>& entries,
                                  const std::string& key) {
    std::vector<HistoryEntry> trail;
    for (std::size_t i : storage::trailIndexes(entries, key, foldedKey))
        trail.push_back(entries[i]);
    return trail;
}

// Accepts a date, then optionally [ T]HH:MM, :SS and a fraction of one to three digits; any length
// other than 10, 16, 19 or 21 to 23 fails. A T separator is written out as a space, and month and
// day are checked only against 1-12 and 1-31.
std::optional<std::string> readTime(const std::string& text) {
    // YYYY-MM-DD
    if (text.size() < 10 || !isDigits(text, 0, 4) || text[4] != '-' || !isDigits(text, 5, 2) ||
        text[7] != '-' || !isDigits(text, 8, 2))
        return std::nullopt;
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    std::string out = text.substr(0, 10);
    if (text.size() == 10)
        return out;
    // [ T]HH:MM
    if ((text[10] != ' ' && text[10] != 'T') || !isDigits(text, 11, 2) || text.size() < 16 ||
        text[13] != ':' || !isDigits(text, 14, 2) || std::stoi(text.substr(11, 2)) > 23 ||
        std::stoi(text.substr(14, 2)) > 59)
        return std::nullopt;
    out += " " + text.substr(11, 5);
    if (text.size() == 16)
        return out;
    // :SS
    if (text[16] != ':' || !isDigits(text, 17, 2) || std::stoi(text.substr(17, 2)) > 59)
        return std::nullopt;
    out += text.substr(16, 3);
    if (text.size() == 19)
        return out;
    // .S to .SSS
    if (text[19] != '.' || text.size() < 21 || text.size() > 23 ||
        !isDigits(text, 20, text.size() - 20))
        return std::nullopt;
    return out + text.substr(19);
}

// Only the first time.size() characters of when are compared, so a time given as a ten-character
// date counts every entry of that day, at any hour, as at or before it.
bool atOrBefore(const std::string& when, const std::string& time) {
    return when.compare(0, time.size(), time) <= 0;
}

RestorePlan planRestore(const std::vector<HistoryEntry>& entries, const std::string& key,
                        const std::optional<std::string>& time) {
    const std::vector<std::size_t> numbers = recordNumbers(entries);
    RestorePlan plan;
    std::size_t record = 0;
    // Without a time, the record goes back to its state before the last entry that touches the
    // key. An entry with no earlier record is an addition, and there is nothing before it to put
    // back.
    if (!time) {
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (touches(entries[i], key))
                last = i;
        if (!last)
            throw ToolError("the history holds no change of the record " + key);
        const HistoryEntry& change = entries[*last];
        if (!change.recordBefore || !change.keyBefore)
            throw ToolError("the record " + *change.keyAfter + " was added at " + change.when +
                            whoText(change) + "; the history holds nothing earlier to put back");
        plan.record = *change.recordBefore;
        plan.key = *change.keyBefore;
        plan.asOf = "as it was before its change at " + change.when;
        record = numbers[*last];
    } else {
        // Replay up to the time: which record held the key, and how it was.
        std::map<std::string, std::pair<std::size_t, std::size_t>> atKey; // -> record, entry
        std::size_t i = 0;
        // The replay stops at the first entry later than the time, taking entries in the order
        // given. Each entry frees its old key and binds its new one, so a rename moves the binding
        // and a deletion drops it.
        for (; i < entries.size() && atOrBefore(entries[i].when, *time); ++i) {
            if (entries[i].keyBefore)
                atKey.erase(foldedKey(*entries[i].keyBefore));
            if (entries[i].keyAfter)
                atKey[foldedKey(*entries[i].keyAfter)] = {numbers[i], i};
        }
        plan.asOf = "as it was at " + *time;
        auto held = atKey.find(foldedKey(key));
        if (held != atKey.end()) {
            record = held->second.first;
            plan.record = *entries[held->second.second].recordAfter;
            plan.key = *entries[held->second.second].keyAfter;
        } else {
            // A record older than the history: its first change after the
            // time tells how it was.
            std::optional<std::size_t> first;
            for (std::size_t j = i; j < entries.size() && !first; ++j)
                if (touches(entries[j], key))
                    first = j;
            bool older = first && entries[*first].keyBefore &&
                         sameKey(*entries[*first].keyBefore, key) && entries[*first].recordBefore;
            for (std::size_t j = 0; older && j < *first; ++j)
                older = numbers[j] != numbers[*first];
            if (!older)
                throw ToolError("no record had the key " + key + " at " + *time);
            record = numbers[*first];
            plan.record = *entries[*first].recordBefore;
            plan.key = *entries[*first].keyBefore;
        }
    }
    // Where that record is now, by its last entry.
    plan.currentKey = std::nullopt;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (numbers[i] == record)
            plan.currentKey = entries[i].keyAfter;
    return plan;
}

std::optional<HistoryEntry> changedMeanwhile(const std::vector<HistoryEntry>& entries,
                                             std::int64_t seenId,
                                             const std::vector<std::string>& keys,
                                             const std::string& written) {
    // Gathers the entries after seenId that touch any of the keys, in the order given.
    std::vector<const HistoryEntry*> later;
    for (const HistoryEntry& entry : entries) {
        if (entry.id <= seenId)
            continue;
        for (const std::string& key : keys) {
            if (touches(entry, key)) {
                later.push_back(&entry);
                break;
            }
        }
    }
    if (later.empty())
        return std::nullopt;
    // The restore's own write is the newest entry and leaves the record as
    // written; a write that changed nothing left none.
    const HistoryEntry& newest = *later.back();
    // Only the newest entry is compared with written, by parsed fields, and an unreadable record
    // throws from parseRecord. The earliest change that remains is returned.
    const bool own = newest.kind != "DELETE" && newest.recordAfter &&
                     parseRecord(*newest.recordAfter) == parseRecord(written);
    if (own)
        later.pop_back();
    if (later.empty())
        return std::nullopt;
    return *later.front();
}

} // namespace rackbook
