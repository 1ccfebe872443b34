// Reading the records the history keeps; see KeptRecord.h.
#include "KeptRecord.h"

#include "Utf8.h"

#include <cctype>
#include <string_view>

namespace rackbook::storage {

namespace {

constexpr std::string_view kNumberCharacters = "+-.eE0123456789";

// A reader over one kept record's text that stops (ok() false) at the first
// thing it cannot read, remembering where.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    bool ok() const { return ok_; }
    std::size_t stoppedAt() const { return stoppedAt_; }

    // {"name": value, ...} and nothing after it but blanks.
    KeptFields jsonObject() {
        KeptFields fields;
        expect('{');
        if (ok_ && peekPastBlanks() == '}') {
            ++at_;
        } else {
            while (ok_) {
                skipBlanks();
                std::string name = jsonString();
                skipBlanks();
                expect(':');
                skipBlanks();
                KeptValue value = jsonValue();
                if (!ok_)
                    break;
                fields.emplace_back(std::move(name), std::move(value));
                if (peekPastBlanks() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                break;
            }
        }
        skipBlanks();
        if (ok_ && at_ < text_.size())
            stop();
        return fields;
    }

    // 'name',value,'name',value,...
    KeptFields literals() {
        KeptFields fields;
        if (text_.empty())
            stop();
        while (ok_ && at_ < text_.size()) {
            if (!fields.empty())
                expect(',');
            const std::size_t nameAt = at_;
            KeptValue name = literal();
            if (ok_ && name.type != KeptValue::Type::Text) {
                at_ = nameAt;
                stop();
            }
            expect(',');
            KeptValue value = literal();
            if (ok_)
                fields.emplace_back(std::move(name.text), std::move(value));
        }
        return fields;
    }

private:
    // Marks the record unreadable at the first place found.
    void stop() {
        if (ok_)
            stoppedAt_ = at_;
        ok_ = false;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    char peekPastBlanks() {
        skipBlanks();
        return peek();
    }
    void expect(char c) {
        if (!ok_)
            return;
        if (peek() != c)
            stop();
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
            stop();
        return text_.substr(start, at_ - start);
    }

    KeptValue jsonValue() {
        if (!ok_)
            return KeptValue{};
        const char c = peek();
        if (c == '"')
            return KeptValue{KeptValue::Type::Text, jsonString()};
        if (word("null"))
            return KeptValue{};
        if (word("true"))
            return KeptValue{KeptValue::Type::Boolean, "true"};
        if (word("false"))
            return KeptValue{KeptValue::Type::Boolean, "false"};
        if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) {
            stop(); // a JSON number begins with a minus or a digit
            return KeptValue{};
        }
        return KeptValue{KeptValue::Type::Number, numberText()};
    }

    unsigned hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4 && ok_; ++i) {
            const char c = peek();
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                stop();
            if (ok_)
                ++at_;
        }
        return code;
    }

    // One escape after a backslash, appended to `out`.
    void jsonEscape(std::string& out) {
        if (at_ >= text_.size()) {
            stop();
            return;
        }
        const char e = text_[at_++];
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
            if (ok_ && code >= 0xD800 && code < 0xDC00 && word("\\u"))
                code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
            if (ok_)
                appendUtf8(out, code);
            break;
        }
        default:
            out += e; // \" \\ \/
        }
    }

    std::string jsonString() {
        std::string out;
        expect('"');
        while (ok_ && at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (c == '\\')
                jsonEscape(out);
            else
                out += c;
        }
        expect('"');
        return out;
    }

    KeptValue literal() {
        if (!ok_)
            return KeptValue{};
        if (word("NULL"))
            return KeptValue{};
        if (peek() == 'X' && at_ + 1 < text_.size() && text_[at_ + 1] == '\'')
            ++at_; // a blob's hex digits stand as its text
        if (peek() != '\'')
            return KeptValue{KeptValue::Type::Number, numberText()};
        KeptValue value{KeptValue::Type::Text, ""};
        for (++at_;; ++at_) {
            if (at_ >= text_.size()) {
                stop();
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
    std::size_t stoppedAt_ = 0;
};

// How a server writes a timestamp in JSON, 'd' standing for a digit.
constexpr std::string_view kServerTimestamp = "dddd-dd-ddTdd:dd:dd";

// True when `text` begins as kServerTimestamp.
bool beginsAsServerTimestamp(const std::string& text) {
    if (text.size() < kServerTimestamp.size())
        return false;
    for (std::size_t i = 0; i < kServerTimestamp.size(); ++i) {
        const bool fits = kServerTimestamp[i] == 'd'
                              ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                              : text[i] == kServerTimestamp[i];
        if (!fits)
            return false;
    }
    return true;
}

} // namespace

bool isJsonRecord(const std::string& record) {
    return !record.empty() && record[0] == '{';
}

KeptRecordReading readKeptRecord(const std::string& record) {
    Reader reader(record);
    KeptFields fields = isJsonRecord(record) ? reader.jsonObject() : reader.literals();
    if (!reader.ok())
        return KeptRecordReading{std::nullopt, reader.stoppedAt()};
    return KeptRecordReading{std::move(fields), 0};
}

const KeptValue* findField(const KeptFields& fields, const std::string& name) {
    for (const auto& [field, value] : fields)
        if (field == name)
            return &value;
    return nullptr;
}

std::vector<FieldChange> changedFields(const std::optional<KeptFields>& before,
                                       const std::optional<KeptFields>& after) {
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

std::string asStoredDateText(std::string text) {
    if (beginsAsServerTimestamp(text))
        text[kServerTimestamp.find('T')] = ' ';
    return text;
}

} // namespace rackbook::storage
