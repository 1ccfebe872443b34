// Exact decimals on Boost.Multiprecision's integers; see ExactDecimal.h.
#include "ExactDecimal.h"

#include "NumberText.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rackbook::storage {
namespace {

// The most digits a checked 256-bit integer holds whole.
constexpr int kMaxDigits = 76;

// Callers keep n under kMaxDigits (scaleUp's digit check, rounded's drop check), so 10^n fits the
// checked 256-bit integer.
DecimalDigits powerOfTen(int n) {
    return boost::multiprecision::pow(DecimalDigits(10), static_cast<unsigned>(n));
}

int digitCount(const DecimalDigits& v) {
    if (v == 0)
        return 1;
    // Digits are counted on the magnitude's text, so the sign is not counted: -120 gives 3, and
    // zero counts as one digit.
    const std::string text = boost::multiprecision::abs(v).str();
    return static_cast<int>(text.size());
}

// Multiplies by 10^n; false on overflow.
bool scaleUp(const DecimalDigits& value, int n, DecimalDigits& out) {
    if (n < 0)
        return false;
    if (value == 0) {
        out = 0;
        return true;
    }
    // The product has exactly digitCount(value) + n digits, so a 70-digit value may be scaled by
    // at most 10^6.
    if (digitCount(value) + n > kMaxDigits)
        return false;
    out = value * powerOfTen(n);
    return true;
}

// Both at the larger scale.
bool align(const Decimal& a, const Decimal& b, DecimalDigits& x, DecimalDigits& y, int& scale) {
    // e.g. 1.5 (digits 15, scale 1) and 2.25 (225, 2) align at scale 2 as 150 and 225.
    scale = std::max(a.scale, b.scale);
    return scaleUp(a.digits, scale - a.scale, x) && scaleUp(b.digits, scale - b.scale, y);
}

// q = n / d rounded to the nearest integer, halves to even or away from zero.
DecimalDigits roundedQuotient(const DecimalDigits& n, const DecimalDigits& d, bool halfEven) {
    DecimalDigits q, r;
    boost::multiprecision::divide_qr(n, d, q, r);
    if (r == 0)
        return q;
    const DecimalDigits twice = boost::multiprecision::abs(r) * 2;
    const DecimalDigits divisor = boost::multiprecision::abs(d);
    const bool odd = (q % 2) != 0;
    // divide_qr truncates toward zero, so q steps one unit away from zero, in the quotient's sign,
    // when the remainder is over half the divisor, or exactly half with ties away or q odd: 25/10
    // gives q 2, r 5, kept at 2 half-even and 3 otherwise; -35/10 gives -3, then -4 either way.
    if (twice > divisor || (twice == divisor && (!halfEven || odd)))
        q += (n < 0) != (d < 0) ? -1 : 1;
    return q;
}

} // namespace

bool Decimal::fromDouble(double value, Decimal& out) {
    if (!std::isfinite(value))
        return false;
    // Zero is built directly; other finite values are read back from doubleText's decimal text, so
    // they hold exactly the digits that text shows.
    if (value == 0) {
        out = Decimal{};
        return true;
    }
    return fromText(doubleText(value), out);
}

Decimal Decimal::fromInteger(std::int64_t value) {
    Decimal d;
    d.digits = value;
    return d;
}

// Accepts optional blanks, a sign, digits with at most one point, an optional exponent and
// trailing blanks; anything else fails. Leading zeros are not stored, but each after the point
// raises the scale: "0.05" gives body 5, scale 2.
bool Decimal::fromText(std::string_view text, Decimal& out) {
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    blanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::string body;
    int scale = 0;
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point is no digit: it ends the loop and then fails the end check below.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        if (body.empty() && c == '0') {
            if (point)
                ++scale;
            continue;
        }
        // body keeps at most 74 digits; a dropped zero before the point lowers the scale so the
        // value keeps its size, while one after the point is simply left off.
        if (static_cast<int>(body.size()) >= kMaxDigits - 2) {
            // Digits beyond what can be held: only zeros may be dropped.
            if (c != '0')
                return false;
            if (!point)
                --scale;
            continue;
        }
        body += c;
        if (point)
            ++scale;
    }
    if (!any)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        int exponent = 0;
        bool expDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            expDigits = true;
            // The exponent stops growing once it reaches 100000, so it stays below a million and
            // cannot overflow int.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (!expDigits)
            return false;
        scale += negativeExponent ? exponent : -exponent;
    }
    blanks();
    if (i != text.size())
        return false;
    Decimal d;
    d.digits = body.empty() ? DecimalDigits(0) : DecimalDigits(body);
    if (negative)
        d.digits = -d.digits;
    // A zero keeps scale 0 whatever its point, zeros or exponent, so "0.000e-9999" reads as plain
    // 0.
    d.scale = body.empty() ? 0 : scale;
    // e.g. "1e-400" gives scale 400 and passes, while "1e-401" and "1e77" fail.
    if (d.scale < -kMaxDigits || d.scale > 400)
        return false;
    out = d.normalized();
    return true;
}

double Decimal::toDouble() const {
    std::string text = digits < 0 ? "-" : "";
    // Digits -125 at scale 2 become the text "-125e-2", which readDouble parses.
    text += boost::multiprecision::abs(digits).str() + "e" + std::to_string(-scale);
    double value = 0;
    readDouble(text, value);
    return value;
}

std::string Decimal::toText(int minScale) const {
    Decimal d = *this;
    // A negative scale is multiplied out first; past 76 digits the text falls back to the double's
    // text.
    if (d.scale < 0) {
        DecimalDigits scaled;
        if (!scaleUp(d.digits, -d.scale, scaled))
            return doubleText(toDouble());
        d.digits = scaled;
        d.scale = 0;
    }
    std::string body = boost::multiprecision::abs(d.digits).str();
    const auto scale = static_cast<std::size_t>(d.scale);
    // Short bodies are padded so a whole part exists: digits 5 at scale 3 give "0005", shown as
    // "0.005"; minScale only pads the fraction, never rounds it.
    if (body.size() <= scale)
        body.insert(0, scale + 1 - body.size(), '0');
    std::string whole = body.substr(0, body.size() - scale);
    std::string fraction = body.substr(body.size() - scale);
    while (static_cast<int>(fraction.size()) < minScale)
        fraction += '0';
    std::string out = d.digits < 0 ? "-" : "";
    out += whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

bool Decimal::isInteger() const {
    return normalized().scale <= 0;
}

bool Decimal::fitsInt64() const {
    const Decimal d = normalized();
    // After normalizing, a positive scale means a fraction remains; otherwise trailing zeros are
    // multiplied back before the range check, so digits 5 at scale -18 give 5000000000000000000,
    // which fits.
    if (d.scale > 0)
        return false;
    DecimalDigits value;
    if (!scaleUp(d.digits, -d.scale, value))
        return false;
    return value >= std::numeric_limits<std::int64_t>::min() &&
           value <= std::numeric_limits<std::int64_t>::max();
}

std::int64_t Decimal::toInt64() const {
    const Decimal d = normalized();
    DecimalDigits value = d.digits;
    if (d.scale < 0)
        scaleUp(d.digits, -d.scale, value);
    return value.convert_to<std::int64_t>();
}

int Decimal::integerDigits() const {
    if (digits == 0)
        return 0;
    // Digits left of the point: 12345 at scale 2 gives 3, at scale -2 gives 7, and 5 at scale 3
    // gives 0.
    return std::max(0, digitCount(digits) - scale);
}

int Decimal::significantDigits() const {
    const Decimal d = normalized();
    return d.digits == 0 ? 0 : digitCount(d.digits);
}

Decimal Decimal::rounded(int newScale, bool halfEven) const {
    // Only lowers the scale; 12.345 (12345, scale 3) at scale 2 gives 12.34 half-even and 12.35
    // otherwise.
    if (newScale >= scale)
        return *this;
    const int drop = scale - newScale;
    if (drop >= kMaxDigits)
        return Decimal{0, newScale};
    return Decimal{roundedQuotient(digits, powerOfTen(drop), halfEven), newScale};
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    if (d.digits == 0)
        return Decimal{};
    // Only a positive scale is reduced: 1.500 becomes 1.5, while 100 at scale 0 keeps its zeros.
    while (d.scale > 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        --d.scale;
    }
    return d;
}

bool Decimal::unitsAt(int newScale, DecimalDigits& out) const {
    // Rounds half-even down to newScale or multiplies up to it: 1.5 at scale 4 gives 15000.
    const Decimal r = rounded(newScale, true);
    return scaleUp(r.digits, newScale - r.scale, out);
}

bool addDecimals(const Decimal& a, const Decimal& b, Decimal& out) {
    DecimalDigits x, y;
    int scale = 0;
    if (!align(a, b, x, y, scale))
        return false;
    try {
        const DecimalDigits sum = x + y;
        // The sum is checked against 76 digits, and the catch covers the checked integer type
        // throwing on the addition itself.
        if (digitCount(sum) > kMaxDigits)
            return false;
        out = Decimal{sum, scale}.normalized();
        return true;
    } catch (const std::overflow_error&) {
        return false;
    }
}

bool subtractDecimals(const Decimal& a, const Decimal& b, Decimal& out) {
    return addDecimals(a, Decimal{-b.digits, b.scale}, out);
}

bool multiplyDecimals(const Decimal& a, const Decimal& b, Decimal& out) {
    if (a.digits == 0 || b.digits == 0) {
        out = Decimal{};
        return true;
    }
    // A product has at most the sum of both digit counts, so a sum up to 76 always fits.
    if (digitCount(a.digits) + digitCount(b.digits) > kMaxDigits)
        return false;
    out = Decimal{a.digits * b.digits, a.scale + b.scale}.normalized();
    return true;
}

bool divideDecimals(const Decimal& a, const Decimal& b, Decimal& out) {
    if (b.digits == 0)
        return false;
    if (a.digits == 0) {
        out = Decimal{};
        return true;
    }
    // a / b = (a.digits * 10^k / b.digits) * 10^-(a.scale - b.scale + k), with k
    // chosen to give the quotient 29 or more significant digits.
    int k = kDecimalDigits + 1 - digitCount(a.digits) + digitCount(b.digits);
    // A dividend with far more digits than the divisor already yields enough quotient digits and
    // is not scaled.
    if (k < 0)
        k = 0;
    DecimalDigits numerator;
    if (!scaleUp(a.digits, k, numerator))
        return false;
    out = Decimal{roundedQuotient(numerator, b.digits, true), a.scale - b.scale + k}.normalized();
    return true;
}

int compareDecimals(const Decimal& a, const Decimal& b) {
    DecimalDigits x, y;
    int scale = 0;
    if (!align(a, b, x, y, scale)) {
        const double p = a.toDouble(), q = b.toDouble();
        // Values too far apart in scale to align are compared as doubles, which can tie values
        // that differ.
        return p < q ? -1 : p > q ? 1 : 0;
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

bool asAccessDecimal(const Decimal& value, Decimal& out) {
    Decimal d = value.normalized();
    // The whole part alone must fit kDecimalDigits; further digits beyond kDecimalDigits
    // significant are rounded off half-even, then the scale is capped, and the last check catches
    // a rounding that carries into one more whole digit.
    if (d.integerDigits() > kDecimalDigits)
        return false;
    if (d.digits != 0 && digitCount(d.digits) > kDecimalDigits)
        d = d.rounded(d.scale - (digitCount(d.digits) - kDecimalDigits), true);
    if (d.scale > kDecimalDigits)
        d = d.rounded(kDecimalDigits, true);
    out = d.normalized();
    return out.integerDigits() <= kDecimalDigits;
}

bool asCurrency(const Decimal& value, std::int64_t& units) {
    DecimalDigits scaled;
    // The value is counted in units of 1/10000, rounded half-even: 12.34565 gives 123456, and a
    // count outside int64 fails.
    if (!value.unitsAt(4, scaled))
        return false;
    if (scaled < std::numeric_limits<std::int64_t>::min() ||
        scaled > std::numeric_limits<std::int64_t>::max())
        return false;
    units = scaled.convert_to<std::int64_t>();
    return true;
}

} // namespace rackbook::storage
