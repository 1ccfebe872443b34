// Reading the kept history; see HistoryRecords.h.
#include "history/HistoryRecords.h"

#include "KeptTrail.h"

namespace {

// A key with its ASCII capitals as small letters: keys that are the same
// without regard to case fold alike.
std::string folded(const std::string& key) {
    std::string out = key;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The fields of a kept record; nullopt when there is none or it cannot be
// read.
std::optional<KeptFields> fieldsOf(const std::optional<std::string>& record) {
    if (!record)
        return std::nullopt;
    return rackbook::storage::readKeptRecord(*record).fields;
}

} // namespace

bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && folded(a) == folded(b);
}

std::vector<std::size_t> trailOf(const std::vector<HistoryChange>& changes,
                                 const std::string& key) {
    return rackbook::storage::trailIndexes(changes, key, folded);
}

std::vector<FieldChange> changedFields(const HistoryChange& change) {
    return rackbook::storage::changedFields(fieldsOf(change.recordBefore),
                                            fieldsOf(change.recordAfter));
}

std::string shownValue(const KeptValue& value) {
    switch (value.type) {
    case KeptValue::Type::Null:
        return "NULL";
    case KeptValue::Type::Text:
        return "\"" + rackbook::storage::asStoredDateText(value.text) + "\"";
    case KeptValue::Type::Number:
    case KeptValue::Type::Boolean:
        break;
    }
    return value.text;
}

std::optional<Version> versionOf(const HistoryChange& change) {
    const bool deleted = change.kind == "DELETE";
    const std::optional<std::string>& key = deleted ? change.keyBefore : change.keyAfter;
    const std::optional<KeptFields> fields =
        fieldsOf(deleted ? change.recordBefore : change.recordAfter);
    if (!key || !fields)
        return std::nullopt;
    return Version{*key, *fields};
}

StoredValue storedValueOf(const KeptFields& fields, const std::string& name) {
    const KeptValue* value = rackbook::storage::findField(fields, name);
    if (!value || value->type == KeptValue::Type::Null)
        return StoredValue{};
    return StoredValue::of(value->text);
}
