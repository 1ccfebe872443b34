// How a database file keeps Access's exact numbers. A column's declared type
// says how:
//   CURRENCY_INT64             Currency: an integer of ten thousandths
//                              (1.5 is 15000), Access's own form and range
//   DECIMAL_INT64(p,s)         Decimal of up to 18 digits: an integer of
//                              units of 10^-s (DECIMAL(10,2) keeps 1.5 as 150)
//   DECIMAL_BLOB128(p,s)       Decimal of 19 to 28 digits: 16 bytes, the
//                              integer of units of 10^-s in two's complement,
//                              big-endian, with the sign bit flipped
// Each form compares, orders and indexes numerically as SQLite stores it
// (integers as integers, the blobs byte by byte), so ORDER BY, MIN, MAX and
// an index on such a column need no function. Files made before these forms
// declared CURRENCY and DECIMAL(p,s) (p up to 15) and hold plain SQLite
// numbers there: such columns stay as they are (StoredKind::Plain).
#pragma once

#include "ExactDecimal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rackbook::storage {

enum class StoredKind {
    Plain,   // an SQLite number as it is (any other column, and earlier files)
    Scaled,  // an integer of units of 10^-scale
    Blob128, // 16 bytes of units of 10^-scale, ordered as bytes
};

struct StoredForm {
    StoredKind kind = StoredKind::Plain;
    int precision = 0; // digits in all (Currency: 19)
    int scale = 0;     // digits after the point (Currency: 4)
    bool currency = false;

    bool exact() const { return kind != StoredKind::Plain; }
};

// The most digits a Decimal kept as an integer has.
constexpr int kMaxScaledPrecision = 18;

// The form of a column declared `declared` (any case).
StoredForm storedFormOf(std::string_view declared);

// The declaration of a new column: CURRENCY_INT64, or DECIMAL_INT64(p,s) /
// DECIMAL_BLOB128(p,s) by the precision (1 to 28, scale 0 to p).
std::string currencyDeclaration();
std::string decimalDeclaration(int precision, int scale);

// The CHECK that keeps a column of `form` to its own form, for CREATE TABLE
// after the column's definition, named mdb_range_<column> (`column` as
// written, `quotedColumn` quoted for SQL): a plain number written around the
// driver (the sqlite3 shell) is refused, and so is a scaled integer past the
// column's digits.
std::string storedFormCheck(const std::string& column, const std::string& quotedColumn,
                            const StoredForm& form);

// A value in the column's form: rounded half to even to the column's scale;
// false when it lies beyond the column (more digits before the point than it
// holds, or past Currency's range): an overflow.
bool toScaled(const Decimal& value, const StoredForm& form, std::int64_t& out);
bool toBlob128(const Decimal& value, const StoredForm& form, std::string& out);

// An exact value on its way between the driver's functions on a file, when an
// integer or a double cannot carry it whole (more than 15 significant digits
// after the point): 17 bytes, the value's units as a Blob128 and then its
// scale (0 to 76). Never stored in a column.
std::string exactValueBlob(const Decimal& value);
bool readExactValueBlob(std::string_view bytes, Decimal& out);
constexpr std::size_t kExactValueBlobSize = 17;

// The value a stored integer or blob holds; false for a blob of another length.
Decimal fromScaled(std::int64_t units, const StoredForm& form);
bool fromBlob128(std::string_view bytes, const StoredForm& form, Decimal& out);

} // namespace rackbook::storage
