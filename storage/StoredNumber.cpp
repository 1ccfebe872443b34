// Exact numbers as a file keeps them; see StoredNumber.h.
#include "StoredNumber.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

namespace rackbook::storage {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Precision and scale of "...(p,s)"; `precision` and `scale` stay when absent.
void declaredPrecision(const std::string& d, int& precision, int& scale) {
    const std::size_t open = d.find('(');
    if (open == std::string::npos)
        return;
    char* end = nullptr;
    const long p = std::strtol(d.c_str() + open + 1, &end, 10);
    if (p > 0 && p <= kDecimalDigits)
        precision = static_cast<int>(p);
    while (*end == ' ')
        ++end;
    if (*end == ',') {
        const long s = std::strtol(end + 1, nullptr, 10);
        if (s >= 0 && s <= precision)
            scale = static_cast<int>(s);
    }
}

// Whether `value`, rounded to the form's scale, lies within the form's digits
// before the point; `units` gets the rounded value in units of 10^-scale.
bool unitsWithin(const Decimal& value, const StoredForm& form, DecimalDigits& units) {
    if (!value.unitsAt(form.scale, units))
        return false;
    if (form.currency)
        return abs(units) < (DecimalDigits(1) << 127); // the bits are the range
    const DecimalDigits limit =
        boost::multiprecision::pow(DecimalDigits(10), static_cast<unsigned>(form.precision));
    return abs(units) < limit;
}

} // namespace

StoredForm storedFormOf(std::string_view declared) {
    const std::string d = upper(declared);
    StoredForm form;
    if (d.rfind("CURRENCY_INT64", 0) == 0) {
        form.kind = StoredKind::Scaled;
        form.precision = 19;
        form.scale = 4;
        form.currency = true;
        return form;
    }
    const bool scaled = d.rfind("DECIMAL_INT64", 0) == 0;
    const bool blob = d.rfind("DECIMAL_BLOB128", 0) == 0;
    if (!scaled && !blob)
        return form;
    form.kind = scaled ? StoredKind::Scaled : StoredKind::Blob128;
    form.precision = scaled ? kMaxScaledPrecision : kDecimalDigits;
    declaredPrecision(d, form.precision, form.scale);
    return form;
}

std::string currencyDeclaration() {
    return "CURRENCY_INT64";
}

std::string decimalDeclaration(int precision, int scale) {
    return std::string(precision <= kMaxScaledPrecision ? "DECIMAL_INT64(" : "DECIMAL_BLOB128(") +
           std::to_string(precision) + "," + std::to_string(scale) + ")";
}

std::string storedFormCheck(const std::string& column, const std::string& quotedColumn,
                            const StoredForm& form) {
    const std::string& n = quotedColumn;
    std::string rule = form.kind == StoredKind::Scaled
                           ? "typeof(" + n + ") = 'integer'"
                           : "typeof(" + n + ") = 'blob' AND length(" + n + ") = 16";
    if (form.kind == StoredKind::Scaled && !form.currency)
        rule +=
            " AND abs(" + n + ") < 1" + std::string(static_cast<std::size_t>(form.precision), '0');
    std::string name = "\"mdb_range_";
    for (char c : column)
        name += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "CONSTRAINT " + name + "\" CHECK (" + n + " IS NULL OR (" + rule + "))";
}

bool toScaled(const Decimal& value, const StoredForm& form, std::int64_t& out) {
    DecimalDigits units;
    if (!unitsWithin(value, form, units) || units < std::numeric_limits<std::int64_t>::min() ||
        units > std::numeric_limits<std::int64_t>::max())
        return false;
    out = units.convert_to<std::int64_t>();
    return true;
}

bool toBlob128(const Decimal& value, const StoredForm& form, std::string& out) {
    DecimalDigits units;
    if (!unitsWithin(value, form, units))
        return false;
    // Two's complement in 128 bits, then the sign bit flipped: negative
    // values come first, and bytes compare as the numbers do.
    const DecimalDigits two128 = DecimalDigits(1) << 128;
    DecimalDigits bits = units < 0 ? units + two128 : units;
    out.assign(16, '\0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>((bits & 0xFF).convert_to<unsigned>());
        bits >>= 8;
    }
    out[0] = static_cast<char>(static_cast<unsigned char>(out[0]) ^ 0x80U);
    return true;
}

Decimal fromScaled(std::int64_t units, const StoredForm& form) {
    return Decimal{DecimalDigits(units), form.scale};
}

bool fromBlob128(std::string_view bytes, const StoredForm& form, Decimal& out) {
    if (bytes.size() != 16)
        return false;
    DecimalDigits bits = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        unsigned byte = static_cast<unsigned char>(bytes[i]);
        if (i == 0)
            byte ^= 0x80U;
        bits = (bits << 8) | byte;
    }
    const DecimalDigits two127 = DecimalDigits(1) << 127;
    if (bits >= two127)
        bits -= two127 * 2;
    out = Decimal{bits, form.scale};
    return true;
}

std::string exactValueBlob(const Decimal& value) {
    Decimal d = value.normalized();
    if (d.scale > 60)
        d = d.rounded(60, true).normalized();
    if (d.scale < 0) {
        d.digits *= boost::multiprecision::pow(DecimalDigits(10), static_cast<unsigned>(-d.scale));
        d.scale = 0;
    }
    StoredForm form;
    form.kind = StoredKind::Blob128;
    form.currency = true; // no limit of digits but the 128 bits
    form.scale = d.scale;
    std::string out;
    if (!toBlob128(d, form, out))
        return {};
    out += static_cast<char>(d.scale);
    return out;
}

bool readExactValueBlob(std::string_view bytes, Decimal& out) {
    if (bytes.size() != kExactValueBlobSize)
        return false;
    StoredForm form;
    form.scale = static_cast<unsigned char>(bytes[16]);
    return fromBlob128(bytes.substr(0, 16), form, out);
}

} // namespace rackbook::storage
