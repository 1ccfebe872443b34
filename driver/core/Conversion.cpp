// Conversions of row values into C types.
#include "Conversion.h"

#include "Decimal.h"
#include "Diagnostics.h"
#include "NumberText.h"
#include "StoredDateTime.h"
#include "Utf8.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace mdblite {

namespace {

// Reading a NULL in pieces gives the null once; a second SQLGetData call on the same column
// returns SQL_NO_DATA. Without an indicator, a NULL cannot be reported, so 22002 is raised.
SQLRETURN nullValue(const CTarget& target, PieceState* piece, Diagnostics& diag) {
    if (piece) {
        if (piece->done)
            return SQL_NO_DATA;
        piece->done = true;
    }
    if (!target.indicator)
        return diag.error("22002", "Indicator variable required but not supplied (NULL value)");
    *target.indicator = SQL_NULL_DATA;
    return SQL_SUCCESS;
}

// Copies the bytes of `value` from the piece offset on; `terminator` is the size
// of the terminating NUL of the C type (0 for binary).
SQLRETURN copyBytes(const char* value, size_t length, size_t terminator, const CTarget& target,
                    PieceState* piece, Diagnostics& diag) {
    // With a piece state, each call continues from the offset where the previous truncated call
    // stopped. Without one, the value is always copied from its start.
    size_t offset = 0;
    if (piece) {
        if (piece->done)
            return SQL_NO_DATA;
        offset = piece->offset;
    }
    const size_t remaining = length - offset;
    // The indicator reports the bytes still left from the offset, not the whole value, as
    // SQLGetData does when it returns data in pieces.
    if (target.indicator)
        *target.indicator = static_cast<SQLLEN>(remaining);
    const size_t capacity = target.capacity > 0 ? static_cast<size_t>(target.capacity) : 0;
    // With no buffer, the offset is not advanced, so the next call still starts at the same place.
    if (!target.data) {
        // Only the length was asked for; nothing is consumed.
        return SQL_SUCCESS;
    }
    // `remaining + terminator` must fit in the buffer; if it does, the rest of the value goes in
    // whole and the piece is marked done, so a further call returns SQL_NO_DATA.
    if (remaining + terminator <= capacity) {
        std::memcpy(target.data, value + offset, remaining);
        if (terminator)
            std::memset(static_cast<char*>(target.data) + remaining, 0, terminator);
        if (piece)
            piece->done = true;
        return SQL_SUCCESS;
    }
    // A truncated copy leaves room for the terminator and rounds down to whole terminator-sized
    // units. For example, 10 bytes of narrow text with capacity 8 copy 7 bytes plus a NUL. Wide
    // text with capacity 9 copies 6 bytes, not 7, plus a 2-byte NUL.
    size_t fits = capacity >= terminator ? capacity - terminator : 0;
    fits -= fits % (terminator ? terminator : 1); // whole characters for wide text
    std::memcpy(target.data, value + offset, fits);
    // A buffer smaller than the terminator gets no bytes and no NUL, only the warning and the
    // length.
    if (terminator && capacity >= terminator)
        std::memset(static_cast<char*>(target.data) + fits, 0, terminator);
    // Advancing by `fits` makes the next call resume right after the copied bytes, so 10 bytes
    // read 7 at a time come back as 7 and then 3.
    if (piece)
        piece->offset += fits;
    return diag.warning("01004", "String data, right truncated (the value has " +
                                     std::to_string(remaining) + " bytes, the buffer " +
                                     std::to_string(capacity) + ")");
}

// Fixed-size values are delivered in a single piece: the second SQLGetData on the column gets
// SQL_NO_DATA. The indicator is always sizeof(T).
template <typename T> SQLRETURN storeFixed(T value, const CTarget& target, PieceState* piece) {
    if (piece) {
        if (piece->done)
            return SQL_NO_DATA;
        piece->done = true;
    }
    if (target.data)
        std::memcpy(target.data, &value, sizeof value);
    if (target.indicator)
        *target.indicator = sizeof value;
    return SQL_SUCCESS;
}

// Two uppercase hex digits per byte, high nibble first: bytes 0x01 0xAB become "01AB".
std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Only spaces and tabs are stripped, from both ends; other whitespace stays and makes numeric
// parsing fail.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool exactValue(const ResultSet& rows, int col, Decimal& out);

// Whether a value needs reading as an exact number first: a column a file
// keeps in an exact form, or an exact value too long for a double.
bool holdsExactForm(const ResultSet& rows, int col) {
    // Blob values are always routed through the exact-number reader, whatever form the column
    // declares.
    return rows.columns()[static_cast<size_t>(col)].stored.exact() ||
           rows.kind(col) == ValueKind::Blob;
}

// A number read from a value: exact integer when possible.
struct Number {
    bool ok = false;
    bool isInteger = false;
    std::int64_t integer = 0;
    double real = 0;
};

// The result is `ok == false` when the value is NULL, empty text, unparsable text, or an exact
// form that cannot be read. An exact value outside int64 keeps only its double.
Number numberOf(const ResultSet& rows, int col) {
    Number n;
    if (holdsExactForm(rows, col)) {
        Decimal exact;
        if (!exactValue(rows, col, exact))
            return n;
        n.ok = true;
        n.isInteger = exact.fitsInt64();
        n.integer = n.isInteger ? exact.toInt64() : 0;
        n.real = exact.toDouble();
        return n;
    }
    switch (rows.kind(col)) {
    case ValueKind::Integer:
        n.ok = n.isInteger = true;
        n.integer = rows.integer(col);
        n.real = static_cast<double>(n.integer);
        return n;
    case ValueKind::Real:
        n.ok = true;
        n.real = rows.real(col);
        return n;
    case ValueKind::Text: {
        std::string text(trimmed(rows.text(col)));
        if (text.empty())
            return n;
        char* end = nullptr;
        errno = 0;
        // The text must parse as a base-10 integer to its very end without overflow. "12.5", or a
        // value that sets ERANGE, goes on to the double parser instead.
        long long asInteger = std::strtoll(text.c_str(), &end, 10);
        if (*end == '\0' && errno == 0) {
            n.ok = n.isInteger = true;
            n.integer = asInteger;
            n.real = static_cast<double>(asInteger);
            return n;
        }
        double asReal = 0;
        // Infinite or NaN results are refused, so "inf" does not count as a number.
        if (rackbook::storage::readDouble(text, asReal) && std::isfinite(asReal)) {
            n.ok = true;
            n.real = asReal;
        }
        return n;
    }
    default:
        return n;
    }
}

template <typename T>
SQLRETURN storeInteger(const ResultSet& rows, int col, const CTarget& target, PieceState* piece,
                       Diagnostics& diag) {
    // Non-integers are cut toward zero with warning 01S07, so 3.7 stores 3. Results beyond about
    // ±9.2e18 fail before the int64 cast, which would otherwise be out of range.
    Number n = numberOf(rows, col);
    if (!n.ok)
        return diag.error("22018", "Invalid character value for the conversion (the value '" +
                                       std::string(rows.text(col)) + "' is not a number)");
    SQLRETURN rc = SQL_SUCCESS;
    std::int64_t whole = n.integer;
    if (!n.isInteger) {
        double truncated = std::trunc(n.real);
        if (truncated < -9.2e18 || truncated > 9.2e18)
            return diag.error("22003", "Numeric value out of range");
        whole = static_cast<std::int64_t>(truncated);
        if (truncated != n.real)
            rc = diag.warning("01S07", "Fractional truncation");
    }
    using Limits = std::numeric_limits<T>;
    // The upper bound is compared as unsigned, so that the maximum of a 64-bit unsigned type does
    // not wrap when converted. For an unsigned T, the minimum is 0, so any negative value fails;
    // 40000 into SQLSMALLINT also fails with 22003.
    if (whole < static_cast<std::int64_t>(Limits::min()) ||
        (whole > 0 &&
         static_cast<std::uint64_t>(whole) > static_cast<std::uint64_t>(Limits::max())))
        return diag.error("22003", "Numeric value out of range (" + std::to_string(whole) + ")");
    // combineResults keeps the truncation warning when the store itself succeeds.
    return combineResults(rc, storeFixed(static_cast<T>(whole), target, piece));
}

template <typename T>
SQLRETURN storeReal(const ResultSet& rows, int col, const CTarget& target, PieceState* piece,
                    Diagnostics& diag) {
    Number n = numberOf(rows, col);
    if (!n.ok)
        return diag.error("22018", "Invalid character value for the conversion (the value '" +
                                       std::string(rows.text(col)) + "' is not a number)");
    // The double is cast to T without range or precision checks; SQL_C_FLOAT simply rounds.
    return storeFixed(static_cast<T>(n.real), target, piece);
}

// For columns that are not BIT, only values in [0, 2) are accepted: 0.4 stores 0 and 1.5 stores 1,
// both without a warning, while -1 or 2 fails with 22003.
SQLRETURN storeBit(const ResultSet& rows, int col, SQLSMALLINT sqlType, const CTarget& target,
                   PieceState* piece, Diagnostics& diag) {
    Number n = numberOf(rows, col);
    if (!n.ok)
        return diag.error("22018", "Invalid character value for the conversion");
    // A Yes/No field is Yes whatever non-zero number it holds (Access's True is -1).
    if (sqlType == SQL_BIT)
        return storeFixed(static_cast<unsigned char>(n.real != 0 ? 1 : 0), target, piece);
    if (n.real < 0 || n.real >= 2)
        return diag.error("22003", "Numeric value out of range for a bit");
    return storeFixed(static_cast<unsigned char>(n.real >= 1 ? 1 : 0), target, piece);
}

SQLRETURN storeDateTime(const ResultSet& rows, int col, SQLSMALLINT cType, const CTarget& target,
                        PieceState* piece, Diagnostics& diag) {
    SQL_TIMESTAMP_STRUCT ts{};
    // A non-text value is read as empty text, which parseTimestamp rejects because it is shorter
    // than 10 characters.
    std::string_view text = rows.kind(col) == ValueKind::Text ? rows.text(col) : "";
    if (!parseTimestamp(trimmed(text), ts))
        return diag.error("22018", "Invalid character value for the conversion (the value '" +
                                       std::string(rows.text(col)) + "' is not a date)");
    if (cType == SQL_C_TYPE_DATE || cType == SQL_C_DATE) {
        SQL_DATE_STRUCT date{ts.year, ts.month, ts.day};
        SQLRETURN rc = SQL_SUCCESS;
        // Any time part or fraction that is not zero raises 01S07 while the date is still stored.
        if (ts.hour || ts.minute || ts.second || ts.fraction)
            rc = diag.warning("01S07", "Fractional truncation (the time of day is dropped)");
        return combineResults(rc, storeFixed(date, target, piece));
    }
    // The date part and any fraction are dropped without a warning.
    if (cType == SQL_C_TYPE_TIME || cType == SQL_C_TIME) {
        SQL_TIME_STRUCT time{ts.hour, ts.minute, ts.second};
        return storeFixed(time, target, piece);
    }
    return storeFixed(ts, target, piece);
}

SQLRETURN storeText(const ResultSet& rows, int col, const CTarget& target, PieceState* piece,
                    Diagnostics& diag) {
    // Blobs go to character buffers as hex, so a 3-byte blob needs 7 bytes of buffer including the
    // NUL.
    if (rows.kind(col) == ValueKind::Blob) {
        std::string hex = hexOf(rows.text(col));
        return copyBytes(hex.data(), hex.size(), 1, target, piece, diag);
    }
    std::string_view text = rows.text(col);
    return copyBytes(text.data(), text.size(), 1, target, piece, diag);
}

SQLRETURN storeWideText(const ResultSet& rows, int col, const CTarget& target, PieceState* piece,
                        Diagnostics& diag) {
    // The first piece converts the whole value to UTF-16 and caches it in the piece state. Later
    // pieces reuse that buffer, so their byte offsets always refer to the same units.
    if (piece) {
        if (!piece->wideReady) {
            piece->wide = utf8ToUtf16(rows.text(col));
            piece->wideReady = true;
        }
        const std::basic_string<SQLWCHAR>& wide = piece->wide;
        return copyBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(SQLWCHAR),
                         sizeof(SQLWCHAR), target, piece, diag);
    }
    const std::basic_string<SQLWCHAR> wide = utf8ToUtf16(rows.text(col));
    return copyBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(SQLWCHAR),
                     sizeof(SQLWCHAR), target, piece, diag);
}

bool isExactType(SQLSMALLINT sqlType) {
    return sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC;
}

// The exact decimal of a CURRENCY or DECIMAL value (the shortest decimal of
// the stored double), or false when the value is no number.
bool exactValue(const ResultSet& rows, int col, Decimal& out) {
    // Scaled integers are read through the column's stored form. Other integers are taken as whole
    // numbers. Blobs are decoded as a 128-bit form or as exact-value bytes, depending on the
    // stored kind.
    const rackbook::storage::StoredForm& stored = rows.columns()[static_cast<size_t>(col)].stored;
    switch (rows.kind(col)) {
    case ValueKind::Integer:
        out = stored.kind == rackbook::storage::StoredKind::Scaled
                  ? rackbook::storage::fromScaled(rows.integer(col), stored)
                  : Decimal::fromInteger(rows.integer(col));
        return true;
    case ValueKind::Blob:
        if (stored.kind == rackbook::storage::StoredKind::Blob128)
            return rackbook::storage::fromBlob128(rows.text(col), stored, out);
        return rackbook::storage::readExactValueBlob(rows.text(col), out);
    case ValueKind::Real:
        // A server's numeric comes as its exact digits; a file's double
        // stands for its shortest decimal.
        if (rows.source() == RowSource::Postgres && Decimal::fromText(rows.text(col), out))
            return true;
        return Decimal::fromDouble(rows.real(col), out);
    case ValueKind::Text:
        return Decimal::fromText(rows.text(col), out);
    default:
        return false;
    }
}

// A CURRENCY or DECIMAL value as text with the column's digits after the
// point (more when the stored value has more, so nothing is lost).
SQLRETURN storeExactText(const ResultSet& rows, int col, bool wide, const CTarget& target,
                         PieceState* piece, Diagnostics& diag) {
    Decimal value;
    // When the value cannot be read as an exact number, it is delivered as plain text instead of
    // failing.
    if (!exactValue(rows, col, value))
        return wide ? storeWideText(rows, col, target, piece, diag)
                    : storeText(rows, col, target, piece, diag);
    // toText pads to the column's decimal digits, so a CURRENCY value of 2.5 with 4 digits reads
    // "2.5000".
    std::string text = value.toText(rows.columns()[static_cast<size_t>(col)].type.decimalDigits);
    if (!wide)
        return copyBytes(text.data(), text.size(), 1, target, piece, diag);
    std::basic_string<SQLWCHAR> units = utf8ToUtf16(text);
    return copyBytes(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(SQLWCHAR),
                     sizeof(SQLWCHAR), target, piece, diag);
}

// SQL_C_NUMERIC: the exact value scaled to the column's scale (for other
// columns, to the value's own), little-endian digits in 16 bytes.
SQLRETURN storeNumeric(const ResultSet& rows, int col, SQLSMALLINT sqlType, const CTarget& target,
                       PieceState* piece, Diagnostics& diag) {
    Decimal value;
    if (!exactValue(rows, col, value))
        return diag.error("22018", "Invalid character value for the conversion (the value '" +
                                       std::string(rows.text(col)) + "' is not a number)");
    const SqlTypeInfo& type = rows.columns()[static_cast<size_t>(col)].type;
    // The scale starts at the column's declared digits for DECIMAL and NUMERIC, and at 0 for other
    // types. It is raised to the value's own scale when the normalized value has more digits, then
    // capped at 38. A value of 1.25 in a scale-0 INTEGER column is therefore stored with scale 2.
    int scale = isExactType(sqlType) ? type.decimalDigits : 0;
    Decimal normal = value.normalized();
    if (normal.scale > scale)
        scale = normal.scale;
    if (scale > 38)
        scale = 38;
    // digits * 10^(scale - value.scale) is the unscaled integer.
    DecimalDigits digits;
    // unitsAt gives the unscaled integer, so 12.5 at scale 2 becomes 1250. A magnitude needing 128
    // bits or more is refused; it would not fit the 16 value bytes.
    if (!value.unitsAt(scale, digits) || boost::multiprecision::msb(abs(digits) + 1) >= 128)
        return diag.error("22003", "Numeric value out of range (the value does not fit "
                                   "SQL_C_NUMERIC's 16 bytes)");
    SQL_NUMERIC_STRUCT numeric{};
    // Exact columns report their column size as the precision; other columns report 38.
    numeric.precision = static_cast<SQLCHAR>(isExactType(sqlType) ? type.columnSize : 38);
    numeric.scale = static_cast<SQLSCHAR>(scale);
    // SQL_NUMERIC_STRUCT uses 1 for positive or zero and 0 for negative, with the magnitude kept
    // apart from the sign.
    numeric.sign = digits < 0 ? 0 : 1;
    DecimalDigits magnitude = abs(digits);
    // The magnitude is written as bytes from least to most significant: 1250 (0x04E2) becomes
    // val[0] = 0xE2, val[1] = 0x04, and zeros after.
    for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i) {
        numeric.val[i] = static_cast<SQLCHAR>((magnitude & 0xFF).convert_to<unsigned>());
        magnitude >>= 8;
    }
    return storeFixed(numeric, target, piece);
}

// -1 signals that the two characters are missing or are not both digits, so the callers' range
// checks reject the field.
int twoDigits(std::string_view text, size_t at) {
    if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

// The date must be YYYY-MM-DD or YYYY/MM/DD. It may be followed by ' ' or 'T' and HH:MM:SS, then
// by '.' and fraction digits. Anything else, including a shorter or trailing fragment, makes the
// whole text invalid. `out` is written only on success.
bool parseTimestamp(std::string_view text, SQL_TIMESTAMP_STRUCT& out) {
    if (text.size() < 10)
        return false;
    // The year is read as two digit pairs. The separator at position 4 must also appear at
    // position 7, so mixed separators fail.
    int c1 = twoDigits(text, 0), c2 = twoDigits(text, 2);
    char sep = text[4];
    if (c1 < 0 || c2 < 0 || (sep != '-' && sep != '/') || text[7] != sep)
        return false;
    int year = c1 * 100 + c2;
    int month = twoDigits(text, 5);
    int day = twoDigits(text, 8);
    // A failed month or day read gives -1 and fails the range checks; the day is also checked
    // against the real length of its month.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > rackbook::storage::daysInMonth(year, month))
        return false;
    int hour = 0, minute = 0, second = 0;
    SQLUINTEGER fraction = 0;
    if (text.size() > 10) {
        if ((text[10] != ' ' && text[10] != 'T') || text.size() < 19 || text[13] != ':' ||
            text[16] != ':')
            return false;
        hour = twoDigits(text, 11);
        minute = twoDigits(text, 14);
        second = twoDigits(text, 17);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return false;
        if (text.size() > 19) {
            // A lone '.' with no digits is rejected. Each further digit is worth a tenth of the
            // one before: ".25" gives 2×100000000 + 5×10000000 = 250000000 nanoseconds. From the
            // tenth digit on, the weight is 0, so those digits add nothing.
            if (text[19] != '.' || text.size() == 20)
                return false;
            SQLUINTEGER scale = 100000000; // fraction counts nanoseconds
            for (size_t i = 20; i < text.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(text[i])))
                    return false;
                fraction += static_cast<SQLUINTEGER>(text[i] - '0') * scale;
                scale /= 10;
            }
        }
    }
    out.year = static_cast<SQLSMALLINT>(year);
    out.month = static_cast<SQLUSMALLINT>(month);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = static_cast<SQLUSMALLINT>(hour);
    out.minute = static_cast<SQLUSMALLINT>(minute);
    out.second = static_cast<SQLUSMALLINT>(second);
    out.fraction = fraction;
    return true;
}

// A byte that starts no valid sequence becomes U+FFFD. On a missing or wrong continuation byte,
// the loop breaks before moving past that byte, so it is read again as the next lead byte.
std::basic_string<SQLWCHAR> utf8ToUtf16(std::string_view text) {
    std::basic_string<SQLWCHAR> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0xFFFD;
        size_t extra = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        }
        ++i;
        for (size_t k = 0; k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        // Code points above the basic plane become a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, which gives 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<SQLWCHAR>(0xD800 + (code >> 10));
            out += static_cast<SQLWCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<SQLWCHAR>(code);
        }
    }
    return out;
}

// Only a high surrogate directly followed by a low one is combined. A surrogate that is not part
// of a pair is passed to appendUtf8 as its own code point.
std::string utf16ToUtf8(const SQLWCHAR* text, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        rackbook::storage::appendUtf8(out, code);
    }
    return out;
}

// Character output of these types can be copied from the row's text as it stands. Every other
// pairing, including SQL_C_DEFAULT for a type whose default C type is not character data, needs
// convertValue.
FetchPath fetchPathFor(SQLSMALLINT sqlType, SQLSMALLINT cType) {
    if (cType == SQL_C_DEFAULT)
        cType = defaultCType(sqlType);
    if (cType != SQL_C_CHAR)
        return FetchPath::Convert;
    switch (sqlType) {
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_TYPE_TIMESTAMP: // stored as 'YYYY-MM-DD HH:MM:SS' text
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_DOUBLE:
    case SQL_BIT:
        return FetchPath::CopyText;
    default:
        return FetchPath::Convert;
    }
}

SQLRETURN storeNull(const CTarget& target, Diagnostics& diag) {
    return nullValue(target, nullptr, diag);
}

SQLRETURN storeCutText(const char* text, size_t length, const CTarget& target, Diagnostics& diag) {
    return copyBytes(text, length, 1, target, nullptr, diag);
}

SQLRETURN convertValue(const ResultSet& rows, int col, SQLSMALLINT sqlType, const CTarget& target,
                       PieceState* piece, Diagnostics& diag) {
    // Narrow text from non-binary, non-exact columns takes the shortcut below. Its NULL test comes
    // from textUnlessNull, which is why it runs before the general NULL check.
    SQLSMALLINT cType = target.cType == SQL_C_DEFAULT ? defaultCType(sqlType) : target.cType;
    // Texts into character buffers are nearly every conversion the program makes:
    // one SQLite call per value. (Only columns declared binary show blobs in hex.)
    const bool binary =
        sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
    if (cType == SQL_C_CHAR && !binary && !isExactType(sqlType) &&
        rows.kind(col) != ValueKind::Blob) {
        std::string_view text;
        if (!rows.textUnlessNull(col, text))
            return nullValue(target, piece, diag);
        return copyBytes(text.data(), text.size(), 1, target, piece, diag);
    }
    if (rows.kind(col) == ValueKind::Null)
        return nullValue(target, piece, diag);
    switch (cType) {
    // Binary columns give hex, exact columns give text with their decimal digits, and everything
    // else gives its text as stored.
    case SQL_C_CHAR: // bytes as two hex digits each
        if (binary)
            return storeText(rows, col, target, piece, diag);
        if (isExactType(sqlType) || holdsExactForm(rows, col))
            return storeExactText(rows, col, false, target, piece, diag);
        return storeText(rows, col, target, piece, diag);
    case SQL_C_WCHAR:
        if (isExactType(sqlType) || holdsExactForm(rows, col))
            return storeExactText(rows, col, true, target, piece, diag);
        return storeWideText(rows, col, target, piece, diag);
    case SQL_C_NUMERIC:
        return storeNumeric(rows, col, sqlType, target, piece, diag);
    // Raw bytes have no terminator, so a buffer of exactly the value's length takes it whole.
    case SQL_C_BINARY: {
        std::string_view bytes = rows.text(col);
        return copyBytes(bytes.data(), bytes.size(), 0, target, piece, diag);
    }
    case SQL_C_SLONG:
    case SQL_C_LONG:
        return storeInteger<SQLINTEGER>(rows, col, target, piece, diag);
    case SQL_C_ULONG:
        return storeInteger<SQLUINTEGER>(rows, col, target, piece, diag);
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
        return storeInteger<SQLSMALLINT>(rows, col, target, piece, diag);
    case SQL_C_USHORT:
        return storeInteger<SQLUSMALLINT>(rows, col, target, piece, diag);
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
        return storeInteger<SQLSCHAR>(rows, col, target, piece, diag);
    case SQL_C_UTINYINT:
        return storeInteger<SQLCHAR>(rows, col, target, piece, diag);
    case SQL_C_SBIGINT:
        return storeInteger<SQLBIGINT>(rows, col, target, piece, diag);
    case SQL_C_UBIGINT:
        return storeInteger<SQLUBIGINT>(rows, col, target, piece, diag);
    case SQL_C_BIT:
        return storeBit(rows, col, sqlType, target, piece, diag);
    case SQL_C_DOUBLE:
        return storeReal<SQLDOUBLE>(rows, col, target, piece, diag);
    case SQL_C_FLOAT:
        return storeReal<SQLREAL>(rows, col, target, piece, diag);
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME:
        return storeDateTime(rows, col, cType, target, piece, diag);
    // Any C type not handled above is refused with 07006, and nothing is written to the target.
    default:
        return diag.error("07006", "Restricted data type attribute violation (C type " +
                                       std::to_string(cType) + " is not supported)");
    }
}

} // namespace mdblite
