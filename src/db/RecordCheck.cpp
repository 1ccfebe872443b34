// The condition of a checked save or delete; see RecordCheck.h.
#include "db/RecordCheck.h"

#include "db/SqlText.h"

#include "db/Odbc.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

ColumnKind columnKindOfSqlType(int sqlType) {
    switch (sqlType) {
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SQL_TIME:
    case SQL_TIMESTAMP:
        return ColumnKind::DateTime;
    case SQL_BIT:
        return ColumnKind::YesNo;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return ColumnKind::ExactNumber;
    case SQL_DOUBLE:
    case SQL_FLOAT:
        return ColumnKind::Double;
    case SQL_REAL:
        return ColumnKind::Single;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnKind::Binary;
    default:
        return ColumnKind::Text;
    }
}

namespace {

// The significant digits a driver shows of a double and of a single
// (DBL_DIG, FLT_DIG): a value read back from its text matches to these.
constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 6;

// The whole of `text` read as a number in the C locale's form ("-12",
// "0.1000", "1E+20"), whatever locale the process runs in.
std::optional<double> plainNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    const char* first = text.data();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A double written so that it reads back as itself, in a form the dialect
// takes as a number literal (1.5, -2.5E-07).
std::string numberLiteral(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                       std::numeric_limits<double>::max_digits10);
    std::string literal(text, written.ptr);
    for (char& c : literal)
        if (c == 'e')
            c = 'E';
    return literal;
}

// A date as the stored text gives it: digits, '-', ':', '.', blanks.
bool plainDateTime(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789-:. ") == std::string::npos;
}

class ConditionBuilder {
public:
    void add(const std::string& term) {
        condition_.text += (condition_.text.empty() ? "" : " AND ") + term;
    }
    void addText(const std::string& name, const std::string& value) {
        add("StrComp(" + name + ", ?, 0) = 0");
        condition_.parameters.push_back(value);
    }
    RecordCondition take() { return std::move(condition_); }

private:
    RecordCondition condition_;
};

// The term of one column whose shown value is not empty.
void addValueTerm(ConditionBuilder& out, const std::string& name, ColumnKind kind,
                  const std::string& value) {
    const std::optional<double> number = kind == ColumnKind::Text || kind == ColumnKind::DateTime
                                             ? std::nullopt
                                             : plainNumber(value);
    switch (kind) {
    case ColumnKind::DateTime:
        if (plainDateTime(value))
            return out.add(name + " = #" + value + "#");
        break;
    case ColumnKind::YesNo:
        if (number)
            return out.add(name + (*number != 0 ? " <> 0" : " = 0"));
        break;
    case ColumnKind::ExactNumber:
        if (number)
            return out.add(name + " = " + value);
        break;
    case ColumnKind::Double:
    case ColumnKind::Single:
        if (const auto range =
                shownNumberRange(value, kind == ColumnKind::Double ? kDoubleDigits : kSingleDigits))
            return out.add(range->first == range->second
                               ? name + " = " + range->first
                               : name + " BETWEEN " + range->first + " AND " + range->second);
        break;
    case ColumnKind::Binary:
        return;
    case ColumnKind::Text:
        break;
    }
    // Text, and any value its column's kind cannot read (a text stored in a
    // number column of a file): compared as the text the program was given.
    out.addText(name, value);
}

} // namespace

std::optional<std::pair<std::string, std::string>> shownNumberRange(const std::string& text,
                                                                    int significant) {
    const std::optional<double> value = plainNumber(text);
    if (!value)
        return std::nullopt;
    if (*value == 0)
        return std::make_pair(std::string("0"), std::string("0")); // only zero shows as 0
    const int leading = static_cast<int>(std::floor(std::log10(std::fabs(*value))));
    const double half = 0.5 * std::pow(10.0, leading - (significant - 1));
    // One step outward each, so that the rounding of the sums loses nothing.
    const double low = std::nextafter(*value - half, -std::numeric_limits<double>::infinity());
    const double high = std::nextafter(*value + half, std::numeric_limits<double>::infinity());
    return std::make_pair(numberLiteral(low), numberLiteral(high));
}

RecordCondition recordCondition(const std::vector<std::string>& names,
                                const std::vector<ColumnKind>& kinds,
                                const std::vector<std::string>& values) {
    ConditionBuilder out;
    for (size_t c = 0; c < names.size() && c < values.size(); ++c) {
        const std::string name = sqlName(names[c]);
        const ColumnKind kind = c < kinds.size() ? kinds[c] : ColumnKind::Text;
        if (kind == ColumnKind::Binary)
            continue;
        if (values[c].empty())
            out.add(kind == ColumnKind::Text ? "(" + name + " IS NULL OR " + name + " = '')"
                                             : name + " IS NULL");
        else
            addValueTerm(out, name, kind, values[c]);
    }
    return out.take();
}

std::string withCondition(const std::string& statement, const RecordCondition& condition) {
    return condition.text.empty() ? statement : statement + " AND " + condition.text;
}
