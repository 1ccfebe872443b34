// The operators of Access SQL and LIKE as SQLite functions; see
// AccessOperators.h.
#include "AccessOperators.h"

#include "Limits.h"
#include "SqliteValues.h"
#include "UnicodeCase.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mdblite {
namespace {

using namespace sqlite;
using access::DateTime;

// --- Operators -------------------------------------------------------------

enum class Arithmetic { Add, Subtract, Multiply, Divide };

// Whether the operator called is the exact form (mdb_add_exact, ...).
bool keepsExact(sqlite3_context* ctx) {
    return static_cast<const SqliteOperator*>(sqlite3_user_data(ctx))->exact;
}

void exactArithmetic(sqlite3_context* ctx, sqlite3_value* x, sqlite3_value* y, Arithmetic op,
                     const char* function) {
    if (sqlite3_value_type(x) == SQLITE_INTEGER && sqlite3_value_type(y) == SQLITE_INTEGER &&
        op != Arithmetic::Divide) {
        std::int64_t p = sqlite3_value_int64(x), q = sqlite3_value_int64(y), r = 0;
        bool overflowed = op == Arithmetic::Add        ? __builtin_add_overflow(p, q, &r)
                          : op == Arithmetic::Subtract ? __builtin_sub_overflow(p, q, &r)
                                                       : __builtin_mul_overflow(p, q, &r);
        if (!overflowed) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    Decimal p, q, r;
    bool exact = decimalOf(x, p) && decimalOf(y, q);
    if (op == Arithmetic::Divide && exact && q.sign() == 0)
        divisionByZero();
    if (exact) {
        switch (op) {
        case Arithmetic::Add:
            exact = addDecimals(p, q, r);
            break;
        case Arithmetic::Subtract:
            exact = subtractDecimals(p, q, r);
            break;
        case Arithmetic::Multiply:
            exact = multiplyDecimals(p, q, r);
            break;
        case Arithmetic::Divide:
            exact = divideDecimals(p, q, r);
            break;
        }
        if (exact) {
            if (keepsExact(ctx))
                resultDecimal(ctx, r, function);
            else
                resultApproximate(ctx, r, function);
            return;
        }
    }
    double a = numberOf(x, function), b = numberOf(y, function);
    switch (op) {
    case Arithmetic::Add:
        resultNumber(ctx, a + b, function);
        return;
    case Arithmetic::Subtract:
        resultNumber(ctx, a - b, function);
        return;
    case Arithmetic::Multiply:
        resultNumber(ctx, a * b, function);
        return;
    case Arithmetic::Divide:
        if (b == 0)
            divisionByZero();
        resultNumber(ctx, a / b, function);
        return;
    }
}

// One operand or partial result of a chain of +, as Access reads it.
struct AddTerm {
    enum class Kind { Null, Text, Date, Exact, Real } kind = Kind::Null;
    std::string text;  // Text
    double number = 0; // Date: its day number; Real
    Decimal exact;     // Exact
};

AddTerm termOf(sqlite3_value* v) {
    AddTerm term;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return term;
    case SQLITE_TEXT:
        if (auto dt = storedDate(v)) {
            term.kind = AddTerm::Kind::Date;
            term.number = access::toSerial(*dt);
        } else {
            term.kind = AddTerm::Kind::Text;
            term.text = std::string(rawText(v));
        }
        return term;
    default:
        if (decimalOf(v, term.exact)) {
            term.kind = AddTerm::Kind::Exact;
        } else {
            term.kind = AddTerm::Kind::Real;
            term.number = numberOf(v, "+");
        }
        return term;
    }
}

// The number a term stands for where + adds numbers.
double numberOfTerm(const AddTerm& term) {
    switch (term.kind) {
    case AddTerm::Kind::Date:
    case AddTerm::Kind::Real:
        return term.number;
    case AddTerm::Kind::Exact:
        return term.exact.toDouble();
    default:
        if (auto n = access::readNumberText(term.text))
            return *n;
        typeMismatch("+");
    }
}

bool exactOfTerm(const AddTerm& term, Decimal& out) {
    if (term.kind == AddTerm::Kind::Exact) {
        out = term.exact;
        return true;
    }
    return term.kind == AddTerm::Kind::Text && Decimal::fromText(term.text, out);
}

// a + b: two texts join; a date moves by a number of days; numbers add.
AddTerm addTerms(const AddTerm& a, const AddTerm& b) {
    AddTerm sum;
    if (a.kind == AddTerm::Kind::Null || b.kind == AddTerm::Kind::Null)
        return sum;
    if (a.kind == AddTerm::Kind::Text && b.kind == AddTerm::Kind::Text) {
        sum.kind = AddTerm::Kind::Text;
        sum.text = a.text + b.text;
        return sum;
    }
    if (a.kind == AddTerm::Kind::Date || b.kind == AddTerm::Kind::Date) {
        sum.kind = AddTerm::Kind::Date;
        sum.number = numberOfTerm(a) + numberOfTerm(b);
        return sum;
    }
    Decimal x, y;
    if (exactOfTerm(a, x) && exactOfTerm(b, y) && addDecimals(x, y, sum.exact)) {
        sum.kind = AddTerm::Kind::Exact;
        return sum;
    }
    sum.kind = AddTerm::Kind::Real;
    sum.number = numberOfTerm(a) + numberOfTerm(b);
    return sum;
}

void resultTerm(sqlite3_context* ctx, const AddTerm& term) {
    switch (term.kind) {
    case AddTerm::Kind::Null:
        return;
    case AddTerm::Kind::Text:
        resultText(ctx, term.text);
        return;
    case AddTerm::Kind::Date: {
        std::optional<DateTime> dt = access::fromSerial(term.number);
        if (!dt)
            overflow("+");
        resultDate(ctx, *dt, "+");
        return;
    }
    case AddTerm::Kind::Exact:
        if (keepsExact(ctx))
            resultDecimal(ctx, term.exact, "+");
        else
            resultApproximate(ctx, term.exact, "+");
        return;
    case AddTerm::Kind::Real:
        resultNumber(ctx, term.number, "+");
        return;
    }
}

// +: two texts join; a date moves by a number of days; numbers add. The
// translator writes a chain a + b + c ... as one call, added left to right.
void opAdd(sqlite3_context* ctx, int n, Args a) {
    if (n == 2 && sqlite3_value_type(a[0]) == SQLITE_INTEGER &&
        sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        exactArithmetic(ctx, a[0], a[1], Arithmetic::Add, "+");
        return;
    }
    AddTerm sum = termOf(a[0]);
    for (int i = 1; i < n && sum.kind != AddTerm::Kind::Null; ++i)
        sum = addTerms(sum, termOf(a[i]));
    resultTerm(ctx, sum);
}

// -: a date less a date is days; a date less a number is a date.
void opSubtract(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    std::optional<DateTime> d0 = storedDate(a[0]), d1 = storedDate(a[1]);
    if (d0 && !d1) {
        std::optional<DateTime> dt =
            access::fromSerial(access::toSerial(*d0) - numberOf(a[1], "-"));
        if (!dt)
            overflow("-");
        resultDate(ctx, *dt, "-");
        return;
    }
    if (d0 || d1) {
        resultNumber(ctx, numberOf(a[0], "-") - numberOf(a[1], "-"), "-");
        return;
    }
    exactArithmetic(ctx, a[0], a[1], Arithmetic::Subtract, "-");
}

void opMultiply(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    exactArithmetic(ctx, a[0], a[1], Arithmetic::Multiply, "*");
}

void opDivide(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    exactArithmetic(ctx, a[0], a[1], Arithmetic::Divide, "/");
}

// \ and Mod round both sides to whole numbers first.
void opIntDivide(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    std::int64_t p = wholeOf(a[0], "\\"), q = wholeOf(a[1], "\\");
    if (q == 0)
        divisionByZero();
    if (p == std::numeric_limits<std::int64_t>::min() && q == -1)
        overflow("\\");
    sqlite3_result_int64(ctx, p / q);
}

void opMod(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    std::int64_t p = wholeOf(a[0], "Mod"), q = wholeOf(a[1], "Mod");
    if (q == 0)
        divisionByZero();
    sqlite3_result_int64(ctx, q == -1 ? 0 : p % q);
}

void opPower(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    double base = numberOf(a[0], "^"), exponent = numberOf(a[1], "^");
    if (base < 0 && exponent != std::trunc(exponent))
        invalidArgument("^", "a negative number to a fractional power");
    if (base == 0 && exponent < 0)
        divisionByZero();
    resultNumber(ctx, std::pow(base, exponent), "^");
}

// &: texts join, a NULL counts as empty, all NULLs give NULL. The translator
// writes a chain a & b & c ... as one call.
void opConcat(sqlite3_context* ctx, int n, Args a) {
    std::string out;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (isNull(a[i]))
            continue;
        any = true;
        out += textOf(a[i]);
    }
    if (any)
        resultText(ctx, out);
}

void opXor(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    resultBool(ctx, truthOf(a[0], "Xor") != truthOf(a[1], "Xor"));
}

// --- LIKE ------------------------------------------------------------------

// Reads the character at text[at] and moves `at` past it; a byte that is not
// UTF-8 stands for itself.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        ++at;
        return byte;
    }
    char32_t c = 0;
    std::size_t length = text::decodeUtf8(text, at, c);
    if (length == 0) {
        ++at;
        return 0x110000 + byte;
    }
    at += length;
    return c;
}

char32_t foldCharacter(char32_t c) {
    return c < 0x110000 ? text::foldCase(c) : c;
}

// Access's patterns: % any characters, _ one character, [abc], [a-z] and
// [!a-z] (or [^a-z]) one character of (or not of) a list; any other
// character stands for itself, compared without regard to case. A pattern is
// read once per statement and kept with it.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern) {
        std::size_t at = 0;
        while (at < pattern.size()) {
            Element e = readElement(pattern, at);
            if (e.kind == Element::List && e.ranges.empty()) {
                if (!e.negated)
                    continue; // [] stands for no character at all
                e.kind = Element::One;
            }
            elements_.push_back(std::move(e));
        }
    }

    bool matches(std::string_view value) const {
        std::size_t p = 0, v = 0;
        std::size_t starP = std::string::npos, starV = 0;
        while (v < value.size()) {
            if (p < elements_.size() && elements_[p].kind == Element::Any) {
                starP = ++p;
                starV = v;
                continue;
            }
            std::size_t after = v;
            char32_t c = foldCharacter(nextCharacter(value, after));
            if (p < elements_.size() && matchOne(elements_[p], c)) {
                ++p;
                v = after;
                continue;
            }
            if (starP == std::string::npos)
                return false;
            p = starP;
            nextCharacter(value, starV);
            v = starV;
        }
        while (p < elements_.size() && elements_[p].kind == Element::Any)
            ++p;
        return p == elements_.size();
    }

private:
    struct Range {
        char32_t low, high; // folded
    };
    struct Element {
        enum Kind { Literal, One, Any, List } kind = Literal;
        char32_t c = 0; // Literal, folded
        bool negated = false;
        std::vector<Range> ranges; // List
    };

    static Element readElement(std::string_view pattern, std::size_t& at) {
        Element e;
        char32_t c = nextCharacter(pattern, at);
        if (c == '%') {
            e.kind = Element::Any;
        } else if (c == '_') {
            e.kind = Element::One;
        } else if (c == '[') {
            e.kind = Element::List;
            std::size_t close = pattern.find(']', at);
            if (close == std::string_view::npos)
                throw AccessError{"22025", "Invalid pattern string in LIKE (a [ without ])"};
            std::string_view body = pattern.substr(at, close - at);
            at = close + 1;
            std::size_t i = 0;
            if (!body.empty() && (body[0] == '!' || body[0] == '^')) {
                e.negated = true;
                i = 1;
            }
            std::vector<char32_t> items;
            while (i < body.size())
                items.push_back(nextCharacter(body, i));
            for (std::size_t k = 0; k < items.size(); ++k) {
                if (k + 2 < items.size() && items[k + 1] == '-') {
                    if (items[k] > items[k + 2]) {
                        std::string range;
                        text::appendUtf8(range, items[k]);
                        range += '-';
                        text::appendUtf8(range, items[k + 2]);
                        throw AccessError{"22025", "Invalid pattern string in LIKE (the range " +
                                                       range + " goes backwards)"};
                    }
                    e.ranges.push_back(Range{items[k], items[k + 2]});
                    k += 2;
                } else {
                    e.ranges.push_back(Range{items[k], items[k]});
                }
            }
        } else {
            e.c = foldCharacter(c);
        }
        return e;
    }

    // `c` is folded. A range is compared in the case written and folded, so
    // that [A-Z] takes b as Access does.
    static bool matchOne(const Element& e, char32_t c) {
        switch (e.kind) {
        case Element::Literal:
            return e.c == c;
        case Element::One:
            return true;
        case Element::List: {
            if (e.ranges.empty())
                return false;
            char32_t upper = c < 0x110000 ? text::upperCase(c) : c;
            bool inList = false;
            for (const Range& r : e.ranges) {
                inList = inList || (c >= r.low && c <= r.high) ||
                         (upper >= r.low && upper <= r.high) ||
                         (c >= foldCharacter(r.low) && c <= foldCharacter(r.high));
            }
            return inList != e.negated;
        }
        case Element::Any:
            break;
        }
        return false;
    }

    std::vector<Element> elements_;
};

void deletePattern(void* pattern) {
    delete static_cast<LikePattern*>(pattern);
}

void opLike(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0]) || isNull(a[1]))
        return;
    std::string number; // the text of a value that is a number
    std::string_view value = rawText(a[1]);
    if (sqlite3_value_type(a[1]) == SQLITE_FLOAT || sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        number = textOf(a[1]);
        value = number;
    }
    if (auto* kept = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0))) {
        resultBool(ctx, kept->matches(value));
        return;
    }
    const std::string patternText = textOf(a[0]);
    if (patternText.size() > kMaxLikePatternLength &&
        text::characterCount(patternText) > kMaxLikePatternLength)
        throw AccessError{"22025", likePatternTooLong()};
    auto pattern = std::make_unique<LikePattern>(patternText);
    resultBool(ctx, pattern->matches(value));
    // SQLite may drop the pattern at once, so it is handed over last.
    sqlite3_set_auxdata(ctx, 0, pattern.release(), deletePattern);
}

} // namespace

const std::vector<SqliteOperator>& accessOperators() {
    static const std::vector<SqliteOperator> operators = {
        {"mdb_add", opAdd, false},           {"mdb_sub", opSubtract, false},
        {"mdb_mul", opMultiply, false},      {"mdb_div", opDivide, false},
        {"mdb_add_exact", opAdd, true},      {"mdb_sub_exact", opSubtract, true},
        {"mdb_mul_exact", opMultiply, true}, {"mdb_div_exact", opDivide, true},
        {"mdb_intdiv", opIntDivide, false},  {"mdb_mod", opMod, false},
        {"mdb_pow", opPower, false},         {"mdb_concat", opConcat, false},
        {"mdb_xor", opXor, false},           {"mdb_like", opLike, false},
    };
    return operators;
}

} // namespace mdblite
