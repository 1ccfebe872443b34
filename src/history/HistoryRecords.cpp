// Reading the kept history; see HistoryRecords.h.
#include "history/HistoryRecords.h"

#include <cctype>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view kNumberCharacters = "+-.eE0123456789";

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A reader over one kept record's text that gives up (ok() false) at the
// first thing it cannot read.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    bool ok() const { return ok_; }
    bool atEnd() {
        skipBlanks();
        return at_ >= text_.size();
    }

    // {"name": value, ...}
    KeptFields jsonObject() {
        KeptFields fields;
        expect('{');
        skipBlanks();
        if (peek() == '}') {
            ++at_;
            return fields;
        }
        while (ok_) {
            skipBlanks();
            std::string name = jsonString();
            skipBlanks();
            expect(':');
            skipBlanks();
            fields.emplace_back(std::move(name), jsonValue());
            skipBlanks();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            expect('}');
            break;
        }
        return fields;
    }

    // 'name',value,'name',value,...
    KeptFields literals() {
        KeptFields fields;
        if (text_.empty())
            ok_ = false;
        while (ok_ && at_ < text_.size()) {
            if (!fields.empty())
                expect(',');
            KeptValue name = literal();
            if (name.type != KeptValue::Type::Text)
                ok_ = false;
            expect(',');
            KeptValue value = literal();
            fields.emplace_back(std::move(name.text), std::move(value));
        }
        return fields;
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    void expect(char c) {
        if (peek() != c)
            ok_ = false;
        else
            ++at_;
    }
    bool word(std::string_view w) {
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }
    std::string numberText() {
        const std::size_t start = at_;
        while (at_ < text_.size() && kNumberCharacters.find(text_[at_]) != std::string_view::npos)
            ++at_;
        if (at_ == start)
            ok_ = false;
        return text_.substr(start, at_ - start);
    }

    KeptValue jsonValue() {
        const char c = peek();
        if (c == '"')
            return KeptValue{KeptValue::Type::Text, jsonString()};
        if (word("null"))
            return KeptValue{};
        if (word("true"))
            return KeptValue{KeptValue::Type::Boolean, "true"};
        if (word("false"))
            return KeptValue{KeptValue::Type::Boolean, "false"};
        return KeptValue{KeptValue::Type::Number, numberText()};
    }

    unsigned hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            ++at_;
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                ok_ = false;
        }
        return code;
    }

    std::string jsonString() {
        std::string out;
        expect('"');
        while (ok_ && at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = peek();
            ++at_;
            switch (e) {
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
                char32_t code = hex4();
                if (code >= 0xD800 && code < 0xDC00 && word("\\u"))
                    code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
                appendUtf8(out, code);
                break;
            }
            default:
                out += e; // \" \\ \/
            }
        }
        expect('"');
        return out;
    }

    KeptValue literal() {
        if (word("NULL"))
            return KeptValue{};
        if (peek() == 'X' && at_ + 1 < text_.size() && text_[at_ + 1] == '\'')
            ++at_; // a blob's hex digits stand as its text
        if (peek() != '\'')
            return KeptValue{KeptValue::Type::Number, numberText()};
        KeptValue value{KeptValue::Type::Text, ""};
        for (++at_;; ++at_) {
            if (at_ >= text_.size()) {
                ok_ = false;
                break;
            }
            if (text_[at_] != '\'') {
                value.text += text_[at_];
                continue;
            }
            if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                value.text += '\'';
                ++at_;
                continue;
            }
            ++at_;
            break;
        }
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::string folded(const std::string& key) {
    std::string out = key;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const KeptValue* findField(const KeptFields& fields, const std::string& name) {
    for (const auto& [field, value] : fields)
        if (field == name)
            return &value;
    return nullptr;
}

std::optional<KeptFields> fieldsOf(const std::optional<std::string>& record) {
    if (!record)
        return std::nullopt;
    return readKeptRecord(*record);
}

bool touches(const HistoryChange& change, const std::string& key) {
    return (change.keyBefore && sameKey(*change.keyBefore, key)) ||
           (change.keyAfter && sameKey(*change.keyAfter, key));
}

// The record each entry belongs to, by number (see trailOf).
std::vector<std::size_t> recordNumbers(const std::vector<HistoryChange>& changes) {
    std::vector<std::size_t> numbers(changes.size());
    std::map<std::string, std::size_t> atKey; // folded key -> the record there now
    // folded key -> the record last deleted there, and how it was
    std::map<std::string, std::pair<std::size_t, std::string>> deletedAt;
    std::size_t next = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const HistoryChange& change = changes[i];
        std::optional<std::size_t> number;
        if (change.keyBefore) {
            const auto found = atKey.find(folded(*change.keyBefore));
            if (found != atKey.end()) {
                number = found->second;
                atKey.erase(found);
            }
        } else if (change.keyAfter && change.recordAfter) {
            const auto deleted = deletedAt.find(folded(*change.keyAfter));
            if (deleted != deletedAt.end() && deleted->second.second == *change.recordAfter)
                number = deleted->second.first;
        }
        if (!number)
            number = next++;
        if (change.keyAfter)
            atKey[folded(*change.keyAfter)] = *number;
        else if (change.keyBefore && change.recordBefore)
            deletedAt[folded(*change.keyBefore)] = {*number, *change.recordBefore};
        numbers[i] = *number;
    }
    return numbers;
}

// A server writes a timestamp in JSON as 2024-05-01T10:00:00.
std::string asStoredDate(std::string text) {
    if (text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
        text[13] == ':' && text[16] == ':' && std::isdigit(static_cast<unsigned char>(text[0])))
        text[10] = ' ';
    return text;
}

} // namespace

std::optional<KeptFields> readKeptRecord(const std::string& record) {
    Reader reader(record);
    KeptFields fields =
        !record.empty() && record[0] == '{' ? reader.jsonObject() : reader.literals();
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return fields;
}

bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && folded(a) == folded(b);
}

std::vector<std::size_t> trailOf(const std::vector<HistoryChange>& changes,
                                 const std::string& key) {
    const std::vector<std::size_t> numbers = recordNumbers(changes);
    std::vector<bool> wanted(changes.size() + 1, false);
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (touches(changes[i], key))
            wanted[numbers[i]] = true;
    std::vector<std::size_t> trail;
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (wanted[numbers[i]])
            trail.push_back(i);
    return trail;
}

std::vector<FieldChange> changedFields(const HistoryChange& change) {
    const std::optional<KeptFields> before = fieldsOf(change.recordBefore);
    const std::optional<KeptFields> after = fieldsOf(change.recordAfter);
    std::vector<FieldChange> changes;
    if (before && after) {
        for (const auto& [name, value] : *after) {
            const KeptValue* old = findField(*before, name);
            if (!old || !(*old == value))
                changes.push_back({name, old ? std::optional(*old) : std::nullopt, value});
        }
        for (const auto& [name, value] : *before)
            if (!findField(*after, name))
                changes.push_back({name, value, std::nullopt});
        return changes;
    }
    const std::optional<KeptFields>& only = before ? before : after;
    if (!only)
        return changes;
    for (const auto& [name, value] : *only) {
        if (value.type == KeptValue::Type::Null)
            continue;
        changes.push_back(before ? FieldChange{name, value, std::nullopt}
                                 : FieldChange{name, std::nullopt, value});
    }
    return changes;
}

std::string shownValue(const KeptValue& value) {
    switch (value.type) {
    case KeptValue::Type::Null:
        return "NULL";
    case KeptValue::Type::Text:
        return "\"" + asStoredDate(value.text) + "\"";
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
    const KeptValue* value = findField(fields, name);
    if (!value || value->type == KeptValue::Type::Null)
        return StoredValue{};
    return StoredValue::of(value->text);
}
