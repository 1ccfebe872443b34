// Values on their way between texts and table cells: reading a CSV field for
// a column of a given kind (with the checks an import makes), binding it to
// a statement, and writing a stored value back as export text.
#pragma once

#include "schema/Schema.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rackbook {

class Statement;

struct CellValue {
    // Exact: a Currency or Decimal value, `text` its decimal digits ("-12.5").
    // Binary: `text` holds the bytes themselves (NUL bytes too).
    enum class Type { Null, Text, Integer, Real, Exact, Binary };
    Type type = Type::Null;
    std::string text;
    std::int64_t integer = 0;
    double real = 0;

    static CellValue null() { return {}; }
    static CellValue ofText(std::string value) { return {Type::Text, std::move(value), 0, 0}; }
    static CellValue ofInteger(std::int64_t value) { return {Type::Integer, {}, value, 0}; }
    static CellValue ofReal(double value) { return {Type::Real, {}, 0, value}; }
    static CellValue ofExact(std::string digits) { return {Type::Exact, std::move(digits), 0, 0}; }
    static CellValue ofBinary(std::string bytes) { return {Type::Binary, std::move(bytes), 0, 0}; }
};

// Reads `text` (non-empty) for a column of `kind`: dates as YYYY-MM-DD or
// YYYY-MM-DD HH:MM:SS on the calendar, integers, decimal numbers (exact ones,
// for Currency and Decimal, as their digits), yes/no as 1/0, true/false,
// yes/no, bytes as binaryText writes them ("0x" and two hex digits a byte,
// either case).  Nothing, with `error` set, when the text does not
// fit the column.
std::optional<CellValue> cellFromText(ColumnKind kind, const std::string& text, std::string& error);

// Binds a value for a column declared `declaredType` (an exact value in the
// column's stored form, StoredNumber.h); throws ToolError when an exact value
// lies beyond the column.
void bindCell(Statement& statement, int index, const CellValue& value,
              const std::string& declaredType = {});

// The text an export writes for the value of column `column` of the current
// row (of `declared`'s kind and stored form); nothing for NULL. A binary
// value is written as binaryText.
std::optional<std::string> exportCell(const Statement& row, int column, const Column& declared);

// An exact number's text (a server's numeric) as an export writes it: plain
// digits with as many after the point as the text has, which is the column's
// scale ("1.5000" of a Currency), as a file's export writes them; the text
// itself when it is no number.
std::string exactText(const std::string& digits);

// The export text of the bytes of a binary value: "0x" and two upper-case
// hex digits a byte ("0x00FF" for the bytes 0 and 255; "0x" for none, which
// an export tells apart from an empty cell, NULL).
std::string binaryText(const std::string& bytes);

// The bytes that binaryText wrote as `text`; nothing when it is no such text.
std::optional<std::string> bytesOfBinaryText(const std::string& text);

// The shortest decimal text that reads back as exactly `value`.
std::string formatReal(double value);

} // namespace rackbook
