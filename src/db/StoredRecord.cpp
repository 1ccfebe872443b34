// Literals of stored values; see StoredRecord.h.
#include "db/StoredRecord.h"

#include "db/SqlText.h"

#include <cctype>

namespace {

bool allDigits(const std::string& text, std::size_t from, std::size_t count) {
    // Returning false on a short text also proves to the caller that every position checked
    // exists. A count of 0 within the text yields true.
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// YYYY-MM-DD, optionally followed by " HH:MM:SS" (or "T...") and a
// fraction, as the driver and a server write a Date/Time: the literal's
// text, or nullopt.
std::optional<std::string> dateText(const std::string& text) {
    // Each allDigits call also shows the text is long enough for the separator read next. At
    // position size(), operator[] yields '\0', which fails the comparison.
    if (!allDigits(text, 0, 4) || text[4] != '-' || !allDigits(text, 5, 2) || text[7] != '-' ||
        !allDigits(text, 8, 2))
        return std::nullopt;
    // A bare date such as "2003-05-17" is its own literal text.
    if (text.size() == 10)
        return text;
    if ((text[10] != ' ' && text[10] != 'T') || !allDigits(text, 11, 2) || text[13] != ':' ||
        !allDigits(text, 14, 2) || text[16] != ':' || !allDigits(text, 17, 2))
        return std::nullopt;
    if (text.size() > 19 && text[19] != '.')
        return std::nullopt;
    if (text.size() > 19 && !allDigits(text, 20, text.size() - 20))
        return std::nullopt;
    // The 'T' becomes a space and any fraction is dropped, so "2003-05-17T14:30:00.25" becomes
    // "2003-05-17 14:30:00".
    return text.substr(0, 10) + " " + text.substr(11, 8);
}

// A decimal number: an optional sign, digits with at most one point, an
// optional exponent.
bool isNumber(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    // A second point stops the scan, so "1.2.3" fails the final test. "1." and ".5" pass, but "."
    // alone has no digits.
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are rejected
    // while "2E-3" is accepted.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t first = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == first)
            return false;
    }
    return i == text.size();
}

// True, false, or neither, of a Yes/No as read or kept.
std::optional<bool> truth(const std::string& text) {
    if (text == "0" || text == "false" || text == "False" || text == "FALSE")
        return false;
    // Both 1 and -1 count as true. Any other text, such as "yes", has no truth value.
    if (text == "1" || text == "-1" || text == "true" || text == "True" || text == "TRUE")
        return true;
    return std::nullopt;
}

} // namespace

std::optional<std::string> valueLiteral(ValueKind kind, const StoredValue& value) {
    if (value.null)
        return kind == ValueKind::Other ? std::nullopt : std::optional<std::string>("NULL");
    switch (kind) {
    case ValueKind::Text:
        return quotedValue(value.text);
    case ValueKind::Date:
        if (const auto date = dateText(value.text))
            return "#" + *date + "#";
        return std::nullopt;
    case ValueKind::Number:
        // A number is written unquoted, exactly as given; "+1.5e3" stays "+1.5e3".
        if (isNumber(value.text))
            return value.text;
        return std::nullopt;
    case ValueKind::YesNo:
        if (const auto yes = truth(value.text))
            return std::string(*yes ? "True" : "False");
        return std::nullopt;
    case ValueKind::Other:
        break;
    }
    return std::nullopt;
}
