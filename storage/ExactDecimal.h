// Exact decimal numbers: Access's Currency (a 64-bit integer of ten
// thousandths) and Decimal (28 digits, any of them after the point), and the
// driver's arithmetic on them. A decimal is an integer and the number of its
// digits after the point; the integer is Boost.Multiprecision's checked
// 256-bit integer (cpp_int, header-only, Debian's libboost-dev), which holds
// the product of two 28-digit numbers whole and throws rather than wrap on
// overflow. What is done by hand here is only placing the point: aligning two
// scales, rounding away digits, and reading and writing the text.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace rackbook::storage {

using DecimalDigits = boost::multiprecision::checked_int256_t;

// The digits Access's Decimal holds, and the range of its Currency.
constexpr int kDecimalDigits = 28;
constexpr std::int64_t kCurrencyUnitsPerOne = 10000; // Currency keeps 4 digits after the point

struct Decimal {
    DecimalDigits digits = 0; // the value is digits * 10^-scale
    int scale = 0;            // digits after the decimal point; may be negative

    // The shortest decimal that reads back as `value`; false for an infinity
    // or NaN.
    static bool fromDouble(double value, Decimal& out);
    static Decimal fromInteger(std::int64_t value);
    // Reads "[-+]digits[.digits][E[+-]digits]" (blanks around allowed);
    // false when the text is not such a number or too long to hold.
    static bool fromText(std::string_view text, Decimal& out);

    // The double nearest to the decimal.
    double toDouble() const;
    // Plain notation (no exponent) with at least `minScale` digits after the
    // point (0: none unless needed).
    std::string toText(int minScale = 0) const;
    bool isInteger() const;
    bool fitsInt64() const; // isInteger() and within 64 bits
    std::int64_t toInt64() const;
    int sign() const { return digits < 0 ? -1 : digits > 0 ? 1 : 0; }
    // How many digits the integer part holds (0 for a value below 1).
    int integerDigits() const;
    // How many significant digits the value has, trailing zeros after the
    // point left out.
    int significantDigits() const;

    // Rounds to `scale` digits after the point, halves to even or away from zero.
    Decimal rounded(int newScale, bool halfEven) const;
    // The same value with trailing zeros after the point dropped.
    Decimal normalized() const;
    // The value as an integer of units of 10^-scale (scale >= this->scale, or
    // rounded half to even to it); false when that does not fit 256 bits.
    bool unitsAt(int newScale, DecimalDigits& out) const;
};

// Exact sum, difference and product; false when the result does not fit in
// 76 digits (the caller then falls back to doubles).
bool addDecimals(const Decimal& a, const Decimal& b, Decimal& out);
bool subtractDecimals(const Decimal& a, const Decimal& b, Decimal& out);
bool multiplyDecimals(const Decimal& a, const Decimal& b, Decimal& out);
// The quotient to 28 significant digits or more (exact when it has fewer),
// rounded half to even; false when b is zero or the result does not fit.
bool divideDecimals(const Decimal& a, const Decimal& b, Decimal& out);

int compareDecimals(const Decimal& a, const Decimal& b);

// Fits `value` into Access's Decimal: more than 28 digits before the point is
// an overflow (false); digits after the point beyond the 28 are rounded half
// to even.
bool asAccessDecimal(const Decimal& value, Decimal& out);
// Fits `value` into Access's Currency: rounded half to even to 4 digits after
// the point, within -922337203685477.5808 to 922337203685477.5807 (false:
// overflow). `units` gets the value in ten thousandths.
bool asCurrency(const Decimal& value, std::int64_t& units);

} // namespace rackbook::storage
