// The history's records, trails, times and restore plans; see History.h.
#include "history/History.h"

#include "StoredNumber.h"
#include "ToolError.h"

#include "UnicodeCase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace rackbook {

namespace {

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    RecordFields readObject() {
        RecordFields fields;
        expect('{');
        if (peek() == '}') {
            ++at_;
        } else {
            for (;;) {
                std::string name = readString();
                expect(':');
                fields.emplace_back(std::move(name), readValue());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                break;
            }
        }
        if (peek() != '\0')
            fail();
        return fields;
    }

private:
    [[noreturn]] void fail() const {
        throw ToolError("the history holds a record that is not a JSON object (at character " +
                        std::to_string(at_ + 1) + ")");
    }

    char peek() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    void expect(char c) {
        if (peek() != c)
            fail();
        ++at_;
    }

    bool readWord(const char* word) {
        const std::string expected(word);
        if (text_.compare(at_, expected.size(), expected) != 0)
            return false;
        at_ += expected.size();
        return true;
    }

    RecordValue readValue() {
        RecordValue value;
        const char c = peek();
        if (c == '"') {
            value.type = RecordValue::Type::Text;
            value.text = readString();
        } else if (readWord("null")) {
            value.type = RecordValue::Type::Null;
        } else if (readWord("true")) {
            value.type = RecordValue::Type::Boolean;
            value.text = "true";
        } else if (readWord("false")) {
            value.type = RecordValue::Type::Boolean;
            value.text = "false";
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            value.type = RecordValue::Type::Number;
            const std::size_t start = at_;
            while (at_ < text_.size() &&
                   std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)
                ++at_;
            value.text = text_.substr(start, at_ - start);
        } else {
            fail();
        }
        return value;
    }

    unsigned readHex4() {
        if (at_ + 4 > text_.size())
            fail();
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail();
        }
        return code;
    }

    std::string readString() {
        expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                fail();
            c = text_[at_++];
            switch (c) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t code = readHex4();
                if (code >= 0xD800 && code < 0xDC00 && readWord("\\u")) {
                    const unsigned low = readHex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                mdblite::text::appendUtf8(out, code);
                break;
            }
            default:
                out += c; // \" \\ \/
            }
        }
        expect('"');
        return out;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

// The record as a file keeps it: SQL literals, a column's name and its
// value by turns, separated by commas ('Index_ID','1_1_1','Rack',NULL,...).
class SqlLiteralReader {
public:
    explicit SqlLiteralReader(const std::string& text) : text_(text) {}

    RecordFields readRecord() {
        if (text_.empty())
            fail();
        RecordFields fields;
        while (at_ < text_.size()) {
            if (!fields.empty())
                expect(',');
            RecordValue name = readLiteral();
            if (name.type != RecordValue::Type::Text)
                fail();
            expect(',');
            fields.emplace_back(std::move(name.text), readLiteral());
        }
        return fields;
    }

private:
    [[noreturn]] void fail() const {
        throw ToolError("the history holds a record that cannot be read (at character " +
                        std::to_string(at_ + 1) + ")");
    }

    void expect(char c) {
        if (at_ >= text_.size() || text_[at_] != c)
            fail();
        ++at_;
    }

    RecordValue readLiteral() {
        RecordValue value;
        if (text_.compare(at_, 4, "NULL") == 0) {
            at_ += 4;
            return value;
        }
        const bool blob = text_.compare(at_, 2, "X'") == 0;
        if (blob)
            ++at_; // a blob's hex digits are kept as its text
        if (at_ < text_.size() && text_[at_] == '\'') {
            value.type = RecordValue::Type::Text;
            for (++at_;; ++at_) {
                if (at_ >= text_.size())
                    fail();
                if (text_[at_] == '\'') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        value.text += '\'';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    break;
                }
                value.text += text_[at_];
            }
            return value;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)
            ++at_;
        if (at_ == start)
            fail();
        value.type = RecordValue::Type::Number;
        value.text = text_.substr(start, at_ - start);
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

bool isDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A server writes a timestamp in JSON as 2024-05-01T10:00:00.
std::string asStoredDate(std::string text) {
    if (text.size() >= 19 && isDigits(text, 0, 4) && text[4] == '-' && text[10] == 'T' &&
        text[13] == ':' && text[16] == ':')
        text[10] = ' ';
    return text;
}

// A text in double quotes on one line: quotes, backslashes and control
// characters written as escapes.
std::string quotedForListing(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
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

std::optional<RecordFields> fieldsOf(const std::optional<std::string>& json) {
    if (!json)
        return std::nullopt;
    return parseRecord(*json);
}

const RecordValue* findField(const RecordFields& fields, const std::string& name) {
    for (const auto& [fieldName, value] : fields)
        if (fieldName == name)
            return &value;
    return nullptr;
}

bool touches(const HistoryEntry& entry, const std::string& key) {
    return (entry.keyBefore && sameKey(*entry.keyBefore, key)) ||
           (entry.keyAfter && sameKey(*entry.keyAfter, key));
}

std::string whoText(const HistoryEntry& entry) {
    return entry.who && !entry.who->empty() ? " by " + *entry.who : std::string();
}

} // namespace

RecordFields parseRecord(const std::string& record) {
    if (!record.empty() && record[0] == '{')
        return JsonReader(record).readObject();
    return SqlLiteralReader(record).readRecord();
}

std::string showValue(const RecordValue& value) {
    switch (value.type) {
    case RecordValue::Type::Null:
        return "NULL";
    case RecordValue::Type::Text:
        return quotedForListing(asStoredDate(value.text));
    case RecordValue::Type::Number:
    case RecordValue::Type::Boolean:
        break;
    }
    return value.text;
}

std::optional<std::string> plainValue(const RecordValue& value) {
    if (value.type == RecordValue::Type::Null)
        return std::nullopt;
    return value.type == RecordValue::Type::Text ? asStoredDate(value.text) : value.text;
}

std::optional<std::string> storedBlobBytes(const RecordValue& value) {
    if (value.type != RecordValue::Type::Text || value.text.size() != 32)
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

RecordValue storedNumberValue(const RecordValue& value, const std::string& declaredType) {
    const storage::StoredForm form = storage::storedFormOf(declaredType);
    storage::Decimal number;
    if (form.kind == storage::StoredKind::Scaled && value.type == RecordValue::Type::Number &&
        value.text.find_first_not_of("-0123456789") == std::string::npos) {
        number = storage::fromScaled(std::strtoll(value.text.c_str(), nullptr, 10), form);
    } else if (form.kind == storage::StoredKind::Blob128) {
        const std::optional<std::string> bytes = storedBlobBytes(value);
        if (!bytes || !storage::fromBlob128(*bytes, form, number))
            return value;
    } else {
        return value;
    }
    return RecordValue{RecordValue::Type::Number, number.toText(form.scale)};
}

std::vector<FieldChange> changedFields(const HistoryEntry& entry) {
    const std::optional<RecordFields> before = fieldsOf(entry.recordBefore);
    const std::optional<RecordFields> after = fieldsOf(entry.recordAfter);
    std::vector<FieldChange> changes;
    if (before && after) {
        for (const auto& [name, value] : *after) {
            const RecordValue* old = findField(*before, name);
            if (!old || !(*old == value))
                changes.push_back({name, old ? std::optional(*old) : std::nullopt, value});
        }
        for (const auto& [name, value] : *before)
            if (!findField(*after, name))
                changes.push_back({name, value, std::nullopt});
        return changes;
    }
    const std::optional<RecordFields>& only = before ? before : after;
    if (!only)
        return changes;
    for (const auto& [name, value] : *only) {
        if (value.type == RecordValue::Type::Null)
            continue;
        if (before)
            changes.push_back({name, value, std::nullopt});
        else
            changes.push_back({name, std::nullopt, value});
    }
    return changes;
}

bool sameKey(const std::string& a, const std::string& b) {
    return mdblite::text::compareNoCase(a, b) == 0;
}

std::vector<std::size_t> recordNumbers(const std::vector<HistoryEntry>& entries) {
    using mdblite::text::toFolded;
    std::vector<std::size_t> numbers(entries.size());
    std::map<std::string, std::size_t> atKey; // folded key -> the record there now
    // folded key -> the record last deleted there, and how it was
    std::map<std::string, std::pair<std::size_t, std::string>> deletedAt;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& entry = entries[i];
        std::optional<std::size_t> number;
        if (entry.keyBefore) {
            auto found = atKey.find(toFolded(*entry.keyBefore));
            if (found != atKey.end()) {
                number = found->second;
                atKey.erase(found);
            }
        } else if (entry.keyAfter && entry.recordAfter) {
            // A record brought back exactly as it was deleted (a restore)
            // goes on with its trail.
            auto deleted = deletedAt.find(toFolded(*entry.keyAfter));
            if (deleted != deletedAt.end() && deleted->second.second == *entry.recordAfter)
                number = deleted->second.first;
        }
        if (!number)
            number = next++;
        if (entry.keyAfter)
            atKey[toFolded(*entry.keyAfter)] = *number;
        else if (entry.keyBefore && entry.recordBefore)
            deletedAt[toFolded(*entry.keyBefore)] = {*number, *entry.recordBefore};
        numbers[i] = *number;
    }
    return numbers;
}

std::vector<HistoryEntry> trailOf(const std::vector<HistoryEntry>& entries,
                                  const std::string& key) {
    const std::vector<std::size_t> numbers = recordNumbers(entries);
    std::vector<bool> wanted(entries.size() + 1, false);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (touches(entries[i], key))
            wanted[numbers[i]] = true;
    std::vector<HistoryEntry> trail;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (wanted[numbers[i]])
            trail.push_back(entries[i]);
    return trail;
}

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

bool atOrBefore(const std::string& when, const std::string& time) {
    return when.compare(0, time.size(), time) <= 0;
}

RestorePlan planRestore(const std::vector<HistoryEntry>& entries, const std::string& key,
                        const std::optional<std::string>& time) {
    const std::vector<std::size_t> numbers = recordNumbers(entries);
    RestorePlan plan;
    std::size_t record = 0;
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
        for (; i < entries.size() && atOrBefore(entries[i].when, *time); ++i) {
            if (entries[i].keyBefore)
                atKey.erase(mdblite::text::toFolded(*entries[i].keyBefore));
            if (entries[i].keyAfter)
                atKey[mdblite::text::toFolded(*entries[i].keyAfter)] = {numbers[i], i};
        }
        plan.asOf = "as it was at " + *time;
        auto held = atKey.find(mdblite::text::toFolded(key));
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
    const bool own = newest.kind != "DELETE" && newest.recordAfter &&
                     parseRecord(*newest.recordAfter) == parseRecord(written);
    if (own)
        later.pop_back();
    if (later.empty())
        return std::nullopt;
    return *later.front();
}

} // namespace rackbook
