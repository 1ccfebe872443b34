// Conversions between texts and cells; see CellValue.h.
#include "db/CellValue.h"

#include "ExactDecimal.h"
#include "NumberText.h"
#include "StoredNumber.h"
#include "ToolError.h"
#include "db/Sqlite.h"
#include "schema/DateText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rackbook {

namespace {

// Works byte by byte through std::tolower. The cast to unsigned char keeps bytes above 127 from
// becoming negative arguments, which tolower does not accept.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<CellValue> readInteger(const std::string& text, std::string& error) {
    const char* start = text.c_str();
    char* end = nullptr;
    // errno is cleared first because strtoll sets it only on failure; a stale ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    // Three rejections: no digits at all, anything after the digits ("5 " or "5x"), and leading
    // white space such as " 5", which strtoll would otherwise skip. A sign is accepted, so "+7"
    // gives 7.
    if (end == start || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0]))) {
        error = "\"" + text + "\" is not a whole number";
        return std::nullopt;
    }
    // ERANGE covers both directions, so a large negative such as "-99999999999999999999" is also
    // reported as too large.
    if (errno == ERANGE) {
        error = "\"" + text + "\" is too large";
        return std::nullopt;
    }
    return CellValue::ofInteger(value);
}

std::optional<CellValue> readReal(const std::string& text, std::string& error) {
    double value = 0;
    // A text that readDouble accepts is still refused here when its value is infinite or NaN.
    if (!storage::readDouble(text, value) || !std::isfinite(value)) {
        error = "\"" + text + "\" is not a number";
        return std::nullopt;
    }
    return CellValue::ofReal(value);
}

std::optional<CellValue> readYesNo(const std::string& text, std::string& error) {
    std::string word = lower(text);
    // Compared after lowering, so "YES" and "True" count. "-1", the value Access stores for Yes,
    // is taken as yes too, and every yes is stored as 1.
    if (word == "1" || word == "yes" || word == "true" || word == "-1")
        return CellValue::ofInteger(1);
    if (word == "0" || word == "no" || word == "false")
        return CellValue::ofInteger(0);
    error = "\"" + text + "\" is not yes or no (1/0, yes/no, true/false)";
    return std::nullopt;
}

} // namespace

// High nibble first, so the byte 0xA5 becomes "A5".
std::string binaryText(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    out.reserve(2 + 2 * bytes.size());
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out;
}

std::optional<std::string> bytesOfBinaryText(const std::string& text) {
    // The length must be even, "0x" plus two digits per byte. So "0xABC" is refused, while "0x"
    // alone gives zero bytes rather than nothing.
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
        text.size() % 2 != 0)
        return std::nullopt;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes;
    // size / 2 - 1 cannot underflow, because the check above guarantees at least two characters.
    bytes.reserve(text.size() / 2 - 1);
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        // Any character outside 0-9, a-f and A-F refuses the whole text; no partial bytes are
        // returned.
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// Text and Memo take the text as it is, with no length check here. Every other kind goes through a
// reader that may set `error` and return nothing.
std::optional<CellValue> cellFromText(ColumnKind kind, const std::string& text,
                                      std::string& error) {
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return CellValue::ofText(text);
    case ColumnKind::Integer:
        return readInteger(text, error);
    case ColumnKind::Double:
        return readReal(text, error);
    case ColumnKind::Exact: {
        storage::Decimal value;
        // Spaces at either end are refused on top of what fromText refuses. The stored digits are
        // the decimal's own text, not the input, so each value is carried in one spelling.
        if (!storage::Decimal::fromText(text, value) || text.front() == ' ' || text.back() == ' ') {
            error = "\"" + text + "\" is not a number";
            return std::nullopt;
        }
        return CellValue::ofExact(value.toText());
    }
    case ColumnKind::YesNo:
        return readYesNo(text, error);
    case ColumnKind::Binary:
        if (auto bytes = bytesOfBinaryText(text))
            return CellValue::ofBinary(std::move(*bytes));
        // The text is cut to 40 characters so that a long hex string does not flood the message.
        error = "\"" + text.substr(0, 40) + (text.size() > 40 ? "..." : "") +
                "\" is not binary data (0x and two hex digits a byte, as in 0x00FF)";
        return std::nullopt;
    case ColumnKind::DateTime:
        // A date is stored as text in the form storedDateTimeText gives it, not as a number.
        if (auto date = parseDateText(text))
            return CellValue::ofText(storage::storedDateTimeText(*date));
        error =
            "\"" + text + "\" is not a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS, on the calendar)";
        return std::nullopt;
    }
    // Reached only for a value outside the enumerators, since every listed kind returns above.
    error = "unknown column kind";
    return std::nullopt;
}

namespace {

// "Currency" or "Decimal(p,s)": how a user knows the column's type.
std::string accessTypeName(const storage::StoredForm& form) {
    if (form.currency)
        return "Currency (-922337203685477.5808 to 922337203685477.5807)";
    return "Decimal(" + std::to_string(form.precision) + "," + std::to_string(form.scale) + ")";
}

} // namespace

// For Exact values the column's stored form decides the binding, tried in this order: scaled
// integer units, then a blob, then a refusal for any exact form the value did not fit. Only a
// column with no exact form falls back to a whole number or a double. The refusal must come before
// that fallback, or an out-of-range Currency would be stored inexactly.
void bindCell(Statement& statement, int index, const CellValue& value,
              const std::string& declaredType) {
    switch (value.type) {
    case CellValue::Type::Exact: {
        storage::Decimal exact;
        // value.text is parsed again here; digits produced by cellFromText always parse.
        if (!storage::Decimal::fromText(value.text, exact))
            throw ToolError("\"" + value.text + "\" is not a number");
        const storage::StoredForm form = storage::storedFormOf(declaredType);
        std::int64_t units = 0;
        std::string bytes;
        if (form.kind == storage::StoredKind::Scaled && storage::toScaled(exact, form, units)) {
            statement.bindInt64(index, units);
        } else if (form.kind == storage::StoredKind::Blob128 &&
                   storage::toBlob128(exact, form, bytes)) {
            statement.bindBlob(index, bytes);
        } else if (form.exact()) {
            throw ToolError(value.text + " does not fit the column's " + accessTypeName(form));
        } else if (exact.fitsInt64()) {
            statement.bindInt64(index, exact.toInt64()); // a column of an earlier file
        } else {
            statement.bindDouble(index, exact.toDouble());
        }
        break;
    }
    case CellValue::Type::Null:
        statement.bindNull(index);
        break;
    case CellValue::Type::Text:
        statement.bindText(index, value.text);
        break;
    case CellValue::Type::Integer:
        statement.bindInt64(index, value.integer);
        break;
    case CellValue::Type::Real:
        statement.bindDouble(index, value.real);
        break;
    case CellValue::Type::Binary:
        // Binary keeps the raw bytes in `text`, NULs included, and binds them as a blob.
        statement.bindBlob(index, value.text);
        break;
    }
}

std::string formatReal(double value) {
    return storage::roundTripText(value);
}

std::string exactText(const std::string& digits) {
    storage::Decimal value;
    if (!storage::Decimal::fromText(digits, value))
        return digits;
    // The digits after the point as written: a column's scale, as a file's
    // export keeps it too.
    const std::size_t point = digits.find('.');
    // Counts the digits written after the point. For "1.5000" the point is at 1 and no non-digit
    // follows, so 6 - 1 - 1 = 4 and toText(4) keeps "1.5000". For "12" the count is 0.
    const std::size_t fraction =
        point == std::string::npos ? 0 : digits.find_first_not_of("0123456789", point + 1);
    const std::size_t written = point == std::string::npos      ? 0
                                : fraction == std::string::npos ? digits.size() - point - 1
                                                                : fraction - point - 1;
    return value.toText(static_cast<int>(written));
}

std::optional<std::string> exportCell(const Statement& row, int column, const Column& declared) {
    // A Binary column is exported as bytes whatever storage class the cell has; for a value that
    // is not a blob, SQLite hands back its text form.
    if (declared.kind == ColumnKind::Binary && row.columnType(column) != SQLITE_NULL)
        return binaryText(row.columnText(column)); // whatever was stored, as bytes
    const storage::StoredForm form = storage::storedFormOf(declared.declaredType);
    // Otherwise the SQLite storage class decides. Scaled integers and Blob128 blobs go back to
    // decimals through the column's stored form, and doubles become round-trip text. Everything
    // else falls through to the cell's text.
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        if (form.kind == storage::StoredKind::Scaled)
            return storage::fromScaled(row.columnInt64(column), form).toText();
        break;
    case SQLITE_BLOB: {
        storage::Decimal value;
        if (form.kind == storage::StoredKind::Blob128 &&
            storage::fromBlob128(row.columnText(column), form, value))
            return value.toText();
        break;
    }
    case SQLITE_FLOAT:
        return formatReal(row.columnDouble(column));
    default:
        break;
    }
    // Reached for text cells, and for integers or blobs that the stored form does not claim;
    // SQLite gives an integer as its decimal text.
    std::string text = row.columnText(column);
    // Date columns go through exportDateText whatever their stored spelling.
    if (declared.kind == ColumnKind::DateTime)
        return exportDateText(text);
    return text;
}

} // namespace rackbook
