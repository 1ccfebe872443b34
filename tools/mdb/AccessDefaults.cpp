// Access DefaultValue expressions as column defaults; see AccessDefaults.h.
#include "mdb/AccessDefaults.h"

#include "ExactDecimal.h"
#include "StoredDateTime.h"

#include <cctype>
#include <cstdio>

namespace rackbook {

namespace {

using Kind = ColumnDefault::Kind;

// Strips blanks, tabs and line ends at both ends. A text of nothing but these becomes "".
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Upper-cases each byte through std::toupper, cast to unsigned char first as std::toupper
// requires.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The text inside "..." or '...' (the quote doubled inside stands for one).
std::optional<std::string> quotedText(const std::string& text) {
    // The text needs matching opening and closing quotes of one kind. A text shorter than two
    // characters is never quoted.
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0])
        return std::nullopt;
    const char quote = text[0];
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A quote inside must be doubled: one is kept and the second skipped. For example, 'it''s'
        // gives it's, while 'a'b' fails because the quote before b stands alone.
        if (text[i] == quote) {
            if (i + 2 >= text.size() || text[i + 1] != quote)
                return std::nullopt; // a lone quote: two texts, an expression
            ++i;
        }
        out += text[i];
    }
    return out;
}

// A plain decimal number ("12", "-1.5", ".5"), as its shortest exact text.
std::optional<std::string> plainNumber(const std::string& text) {
    // Only called with non-empty text, since readAccessDefault returns first on empty. The scan
    // accepts an optional sign, digits and an optional point with digits, needing at least one
    // digit. "." or "-" alone fail, and "1e3" stops at e and fails. The Decimal parser must then
    // accept the text too.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        digits = true;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            digits = true;
    storage::Decimal value;
    if (!digits || i != text.size() || !storage::Decimal::fromText(text, value))
        return std::nullopt;
    return value.toText();
}

// Reads "M/D/YYYY" (Access's date literals) or "YYYY-MM-DD" into `out`.
bool readDay(const std::string& text, storage::StoredDateTime& out) {
    int a = 0;
    int b = 0;
    int c = 0;
    char s1 = 0;
    char s2 = 0;
    int used = 0;
    // sscanf reads three numbers with one separator after each of the first two. %n must reach the
    // end, so nothing may trail. Both separators must be the same character, either '/' or '-'.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &a, &s1, &b, &s2, &c, &used) != 5 ||
        static_cast<std::size_t>(used) != text.size() || s1 != s2 || (s1 != '/' && s1 != '-'))
        return false;
    // The year comes first when the separator first appears at index 4, as in 2020-12-31;
    // otherwise the order is month/day/year, as in 12/31/2020. No range is checked here.
    const bool yearFirst = text.find(s1) == 4;
    out.year = yearFirst ? a : c;
    out.month = yearFirst ? b : a;
    out.day = yearFirst ? c : b;
    return true;
}

// Reads "H:MM", "H:MM:SS", each with an optional AM or PM, into `out`.
bool readTime(std::string text, storage::StoredDateTime& out) {
    text = upper(trim(text));
    // pm stays -1 without an AM/PM suffix, and becomes 0 for AM or 1 for PM.
    int pm = -1; // -1: a 24-hour time
    for (const char* half : {"AM", "PM"})
        if (text.size() > 2 && text.compare(text.size() - 2, 2, half) == 0) {
            pm = half[0] == 'P' ? 1 : 0;
            text = trim(text.substr(0, text.size() - 2));
        }
    int used = 0;
    out.second = 0;
    // Each %n stores the length read so far; the second is reached only when seconds were read.
    // Both "10:30" and "10:30:15" must therefore use the whole text, and second stays 0 when
    // absent.
    const int read = std::sscanf(text.c_str(), "%d:%d%n:%d%n", &out.hour, &out.minute, &used,
                                 &out.second, &used);
    if (read < 2 || static_cast<std::size_t>(used) != text.size())
        return false;
    if (pm >= 0) {
        if (out.hour < 1 || out.hour > 12)
            return false;
        // With AM or PM the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12, and 10 PM
        // becomes 22.
        out.hour = out.hour % 12 + (pm ? 12 : 0);
    }
    return true;
}

// "#12/31/2020#", "#2020-12-31 10:30#", "#10:30:00 PM#" (a time alone is on
// Access's day 0, 1899-12-30) as the stored form.
std::optional<std::string> dateLiteral(const std::string& text) {
    if (text.size() < 3 || text.front() != '#' || text.back() != '#')
        return std::nullopt;
    const std::string inside = trim(text.substr(1, text.size() - 2));
    // The value starts at midnight of 1899-12-30. A time alone therefore keeps that day, and a day
    // alone keeps 00:00:00.
    storage::StoredDateTime value{1899, 12, 30, 0, 0, 0};
    const auto space = inside.find(' ');
    const std::string day = inside.substr(0, space);
    // A colon before the first blank means the literal starts with a time, e.g. "10:30:00 PM", so
    // the whole inside is read as one. Otherwise the part before the blank is a day and the rest,
    // if any, its time.
    const bool timeOnly = day.find(':') != std::string::npos;
    if (timeOnly ? !readTime(inside, value)
                 : !readDay(day, value) ||
                       (space != std::string::npos && !readTime(inside.substr(space + 1), value)))
        return std::nullopt;
    if (!storage::isStorable(value))
        return std::nullopt;
    return storage::storedDateTimeText(value);
}

// "Now()", "date ( )": the name of a function called without arguments.
std::string bareCall(const std::string& text) {
    // Drops every blank and upper-cases, so "date ( )" becomes "DATE()". It returns the name
    // without "()", or "" when the text does not end in "()" or is only "()".
    std::string squeezed;
    for (char c : text)
        if (c != ' ')
            squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return squeezed.size() > 2 && squeezed.compare(squeezed.size() - 2, 2, "()") == 0
               ? squeezed.substr(0, squeezed.size() - 2)
               : "";
}

std::optional<ColumnDefault> numberFor(ColumnKind kind, const std::string& number) {
    switch (kind) {
    case ColumnKind::Integer:
        // A whole-number column refuses a number with a point, so "-1.5" is refused.
        if (number.find('.') != std::string::npos)
            return std::nullopt;
        return ColumnDefault{Kind::Number, number};
    case ColumnKind::Double:
    case ColumnKind::Exact:
        return ColumnDefault{Kind::Number, number};
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return ColumnDefault{Kind::Number, number};
    case ColumnKind::YesNo:
        // Yes/No keeps "0" as No and any other number as Yes, so "-1" gives "1".
        return ColumnDefault{Kind::YesNo, number == "0" ? "0" : "1"};
    case ColumnKind::DateTime:
    case ColumnKind::Binary:
        break;
    }
    return std::nullopt;
}

std::optional<ColumnDefault> literalFor(ColumnKind kind, const std::string& text) {
    const bool textual = kind == ColumnKind::Text || kind == ColumnKind::Memo;
    // A quoted text suits only Text and Memo columns. For any other kind it is refused outright,
    // not tried as a number or a date.
    if (auto quoted = quotedText(text))
        return textual ? std::optional<ColumnDefault>({Kind::Text, *quoted}) : std::nullopt;
    if (auto number = plainNumber(text))
        return numberFor(kind, *number);
    if (kind == ColumnKind::DateTime) {
        if (auto date = dateLiteral(text))
            return ColumnDefault{Kind::DateTime, *date};
        const std::string call = bareCall(text);
        if (call == "NOW")
            return ColumnDefault{Kind::Now, ""};
        if (call == "DATE")
            return ColumnDefault{Kind::Today, ""};
        return std::nullopt;
    }
    if (kind == ColumnKind::YesNo) {
        const std::string word = upper(text);
        if (word == "TRUE" || word == "YES" || word == "ON")
            return ColumnDefault{Kind::YesNo, "1"};
        if (word == "FALSE" || word == "NO" || word == "OFF")
            return ColumnDefault{Kind::YesNo, "0"};
    }
    return std::nullopt;
}

} // namespace

CarriedDefault readAccessDefault(const std::string& expression, ColumnKind kind) {
    std::string text = trim(expression);
    // A leading '=' is dropped, so "=0" reads as "0".
    if (!text.empty() && text[0] == '=')
        text = trim(text.substr(1));
    CarriedDefault carried;
    // Empty or NULL in any case means no default, with leftOut false. Anything else that
    // literalFor cannot keep sets leftOut.
    if (text.empty() || upper(text) == "NULL")
        return carried;
    carried.value = literalFor(kind, text);
    carried.leftOut = !carried.value;
    return carried;
}

Column carriedColumnOf(const AccessColumn& source, const CarriedType& carried,
                       std::uint64_t emptyRequired) {
    Column column{source.name, kindOfDeclaredType(carried.declaredType), carried.declaredType};
    column.notNull = source.required && emptyRequired == 0;
    // notNull is set only when Access requires a value and emptyRequired is 0. The default is read
    // for the kind derived from the carried declared type, and the leftOut flag is not used here.
    column.defaultValue = readAccessDefault(source.defaultValue, column.kind).value;
    return column;
}

} // namespace rackbook
