// StockTable layouts; see Schema.h.
#include "schema/Schema.h"

#include "ServerSql.h"
#include "StoredNumber.h"

#include "ToolError.h"
#include "db/Sqlite.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>

namespace rackbook {

// checkLayout requires this exact spelling at position 0; other comparisons go through sameName
// and ignore case.
const char* const kKeyColumn = "Index_ID";

namespace {

// The unsigned char cast keeps std::toupper defined for bytes above 127. Used for case-blind names
// and for reading declared types.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    // Strips only spaces and tabs. An all-blank text gives "", so the caller's empty-name check
    // fires.
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Names go bare into the program's statements, so only plain identifiers
// are allowed.
bool isPlainName(const std::string& name) {
    // Up to 64 characters, a letter or underscore first, then letters, digits or underscores.
    // "Rack_2" and "_x" pass; "2Rack", "Box ID" and "Box-ID" do not.
    if (name.empty() || name.size() > 64)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// "TEXT(40)" -> true with size "40"; sizes from 1 to 255 as in Access.
bool readSizedType(const std::string& type, const std::string& base) {
    // The caller passes an upper-cased type. It must start with base followed by "(" and end with
    // ")". The digits between are at most three, so std::stoi cannot overflow, and must lie from 1
    // to 255: "TEXT(40)" passes, but "TEXT(0)", "TEXT(300)" and "TEXT(4x)" do not.
    if (type.compare(0, base.size() + 1, base + "(") != 0 || type.back() != ')')
        return false;
    std::string digits = type.substr(base.size() + 1, type.size() - base.size() - 2);
    if (digits.empty() || digits.size() > 3)
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    int size = std::stoi(digits);
    return size >= 1 && size <= 255;
}

// A number of one to three digits, or nothing.
std::optional<int> smallNumber(const std::string& digits) {
    // Three digits at most keeps std::stoi from overflowing. An empty text, as in "DECIMAL(,2)",
    // gives nothing.
    if (digits.empty() || digits.size() > 3)
        return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return std::stoi(digits);
}

// "DECIMAL(28,10)", "NUMERIC(19)" -> true: Access's Decimal holds 1 to 28
// digits, 0 to all of them after the point.
bool readDecimalType(const std::string& type, const std::string& base) {
    if (type.compare(0, base.size() + 1, base + "(") != 0 || type.back() != ')')
        return false;
    // Splits the text between the parentheses at its first comma; with no comma the scale is 0.
    // "DECIMAL(28,10)" gives 28 and 10. "DECIMAL(10,12)" fails because the scale exceeds the
    // precision, and "DECIMAL(1,2,3)" because "2,3" is no number. The precision may not exceed
    // storage::kDecimalDigits.
    const std::string inside = type.substr(base.size() + 1, type.size() - base.size() - 2);
    const std::size_t comma = inside.find(',');
    const std::optional<int> precision = smallNumber(inside.substr(0, comma));
    const std::optional<int> scale =
        comma == std::string::npos ? std::optional<int>(0) : smallNumber(inside.substr(comma + 1));
    return precision && scale && *precision >= 1 && *precision <= storage::kDecimalDigits &&
           *scale <= *precision;
}

bool isKnownType(const std::string& type) {
    // Plain names must match exactly. "TEXT" and "TEXT(40)" pass but "TEXT (40)" does not.
    // VARCHAR, CHAR and BINARY take the same 1 to 255 sizes as TEXT.
    static const char* const plain[] = {"TEXT",     "MEMO",     "LONGTEXT", "INTEGER",   "LONG",
                                        "DOUBLE",   "REAL",     "FLOAT",    "YESNO",     "BIT",
                                        "DATETIME", "CURRENCY", "MONEY",    "LONGBINARY"};
    for (const char* name : plain)
        if (type == name)
            return true;
    return readSizedType(type, "TEXT") || readSizedType(type, "VARCHAR") ||
           readSizedType(type, "CHAR") || readSizedType(type, "BINARY") ||
           readDecimalType(type, "DECIMAL") || readDecimalType(type, "NUMERIC");
}

Column makeColumn(const std::string& name, const std::string& declaredType) {
    // The kind is always derived from the declared type, so a Column made here never has a kind
    // that disagrees with its declaration.
    return Column{name, kindOfDeclaredType(declaredType), declaredType};
}

Column parseOneColumn(const std::string& item, std::size_t position) {
    // Example: " Qty : long " gives name "Qty" and type "LONG". An item without a colon is a bare
    // name of type TEXT. `position` counts from 1 and only serves the messages.
    std::string text = trim(item);
    std::string name = text;
    std::string type = "TEXT";
    auto colon = text.find(':');
    if (colon != std::string::npos) {
        name = trim(text.substr(0, colon));
        type = upper(trim(text.substr(colon + 1)));
    }
    if (name.empty())
        throw ToolError("--columns: column " + std::to_string(position) + " has no name");
    if (!isPlainName(name))
        throw ToolError("--columns: \"" + name +
                        "\" is not a plain name (letters, digits and _, starting with a letter)");
    if (!isKnownType(type))
        throw ToolError("--columns: column " + name + " has the unknown type \"" + type +
                        "\" (TEXT, TEXT(n), MEMO, INTEGER, LONG, DOUBLE, CURRENCY, "
                        "DECIMAL(p,s), YESNO, DATETIME, LONGBINARY ...)");
    // Dates_ID, in any case, written without a type becomes DATETIME; written with any other type
    // it is refused.
    if (sameName(name, kDateColumn)) {
        if (colon != std::string::npos && type != "DATETIME")
            throw ToolError("--columns: Dates_ID must be of type DATETIME");
        type = "DATETIME";
    }
    // The kind decides, not the text. "Index_ID:VARCHAR(40)" is Text and passes; "Index_ID:MEMO"
    // and "Index_ID:LONGTEXT" are Memo and are refused.
    if (sameName(name, kKeyColumn) && kindOfDeclaredType(type) != ColumnKind::Text)
        throw ToolError("--columns: Index_ID must be a TEXT column");
    return makeColumn(name, type);
}

// The comma that ends the item starting at `start` (npos: the last item); a
// comma inside parentheses, as in DECIMAL(10,2), belongs to its item.
std::size_t nextItemEnd(const std::string& spec, std::size_t start) {
    // `open` counts unclosed parentheses, and a ")" with none open is ignored. Example: in
    // "A:DECIMAL(10,2),B" the comma inside the parentheses is skipped, and the one before B, at
    // index 15, is returned.
    int open = 0;
    for (std::size_t i = start; i < spec.size(); ++i) {
        if (spec[i] == '(')
            ++open;
        else if (spec[i] == ')' && open > 0)
            --open;
        else if (spec[i] == ',' && open == 0)
            return i;
    }
    return std::string::npos;
}

} // namespace

bool sameName(const std::string& a, const std::string& b) {
    // Compares upper-cased copies, so "index_id" matches "Index_ID".
    return upper(a) == upper(b);
}

int findColumn(const std::vector<Column>& columns, const std::string& name) {
    // Returns the first match, or -1, so callers must test the sign before using the result as an
    // index.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::vector<Column> defaultStockColumns() {
    // All are TEXT except Dates_ID. Index_ID's type is widened after makeColumn, which leaves its
    // kind Text. With Rack, Box and Position first and Dates_ID at position 9, the result passes
    // checkLayout.
    std::vector<Column> columns;
    for (const char* name : {"Index_ID", "Rack", "Box", "Position", "Strain", "Plasmid", "Subunit",
                             "Mutation", "Antibiotic"})
        columns.push_back(makeColumn(name, "TEXT"));
    columns[0].declaredType = "TEXT(255)";
    columns.push_back(makeColumn("Dates_ID", "DATETIME"));
    columns.push_back(makeColumn("Comments", "TEXT"));
    return columns;
}

std::vector<Column> parseColumnSpec(const std::string& spec) {
    std::vector<Column> columns;
    std::size_t start = 0;
    // Items are cut by nextItemEnd, so "A, B:DECIMAL(10,2)" gives two columns. An empty spec still
    // yields one empty item, which parseOneColumn refuses as a column with no name.
    for (;;) {
        auto comma = nextItemEnd(spec, start);
        std::string item =
            spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        columns.push_back(parseOneColumn(item, columns.size() + 1));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // A bare TEXT key is widened to TEXT(255), as in defaultStockColumns; any other declared type
    // is kept.
    if (!columns.empty() && sameName(columns[0].name, kKeyColumn) &&
        columns[0].declaredType == "TEXT")
        columns[0].declaredType = "TEXT(255)";
    checkLayout(columns);
    return columns;
}

void checkLayout(const std::vector<Column>& columns) {
    // The first name is compared exactly, so "index_id" in first place is refused here even though
    // sameName would match it.
    if (columns.empty() || columns[0].name != kKeyColumn)
        throw ToolError("the first column must be Index_ID");
    if (columns[0].kind != ColumnKind::Text)
        throw ToolError("Index_ID must be a TEXT column");
    int dates = 0;
    int datesAt = -1;
    // Compares every pair of names in any case. The same pass refuses Index_ID anywhere but first
    // and gathers the count and position of Dates_ID.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(columns[i].name, columns[j].name))
                throw ToolError("the column " + columns[i].name + " is named twice");
        if (sameName(columns[i].name, kKeyColumn) && i != 0)
            throw ToolError("Index_ID may only be the first column");
        if (sameName(columns[i].name, kDateColumn)) {
            ++dates;
            datesAt = static_cast<int>(i);
        }
    }
    if (dates != 1)
        throw ToolError("the layout needs exactly one Dates_ID column");
    // Dates_ID is counted in any case, but it must be spelled exactly and be of DateTime kind.
    if (columns[datesAt].name != kDateColumn || columns[datesAt].kind != ColumnKind::DateTime)
        throw ToolError("the date column must be named Dates_ID and be of type DATETIME");
    // A Dates_ID at position 4 or later leaves columns 1 to 3 as the places. With Index_ID, Rack,
    // Box, Dates_ID it sits at 3 and the layout is refused.
    if (datesAt < 4)
        throw ToolError("three place columns (e.g. Rack, Box, Position) must follow Index_ID "
                        "before Dates_ID");
    // Places may be Text, Integer, Double or Exact; Memo, DateTime, Yes/No and Binary are refused.
    for (int i = 1; i <= 3; ++i)
        if (columns[i].kind != ColumnKind::Text && columns[i].kind != ColumnKind::Integer &&
            columns[i].kind != ColumnKind::Double && columns[i].kind != ColumnKind::Exact)
            throw ToolError("the place column " + columns[i].name + " must be text or a number");
}

ColumnKind kindOfDeclaredType(const std::string& declaredType) {
    // Matches prefixes of an upper-cased copy, and the order of the tests decides. "LONGTEXT" is
    // Memo before LONG could make it Integer. "NUMERIC(10,2)" is Exact while bare "NUMERIC" falls
    // to Double. "DATETIME" and "TIMESTAMP" are DateTime.
    std::string type = upper(declaredType);
    auto startsWith = [&](const char* prefix) { return type.rfind(prefix, 0) == 0; };
    if (startsWith("DATE") || startsWith("TIMESTAMP"))
        return ColumnKind::DateTime;
    if (startsWith("MEMO") || startsWith("LONGTEXT") || startsWith("LONGCHAR"))
        return ColumnKind::Memo;
    // Before LONG and INT: a LONGBINARY holds bytes, not numbers.
    if (startsWith("BINARY") || startsWith("VARBINARY") || startsWith("LONGBINARY") ||
        startsWith("OLEOBJECT") || startsWith("BLOB") || startsWith("IMAGE"))
        return ColumnKind::Binary;
    if (startsWith("INT") || startsWith("LONG") || startsWith("SMALLINT") || startsWith("BIGINT") ||
        startsWith("COUNTER") || startsWith("BYTE"))
        return ColumnKind::Integer;
    if (startsWith("NUMERIC(") || startsWith("DECIMAL") || startsWith("CURRENCY") ||
        startsWith("MONEY"))
        return ColumnKind::Exact;
    if (startsWith("DOUBLE") || startsWith("REAL") || startsWith("FLOAT") || startsWith("SINGLE") ||
        startsWith("NUMERIC"))
        return ColumnKind::Double;
    if (startsWith("BIT") || startsWith("YESNO") || startsWith("BOOL") || startsWith("LOGICAL"))
        return ColumnKind::YesNo;
    // Anything unmatched, such as "VARCHAR(40)", "CHAR(10)" or an empty type, is Text.
    return ColumnKind::Text;
}

std::string columnClauses(ColumnKind kind) {
    // Text, memo and date columns compare without regard to case; dates are stored as text. A
    // Yes/No column that is given NULL stores its default instead, by SQLite's ON CONFLICT REPLACE
    // on NOT NULL.
    switch (kind) {
    case ColumnKind::Text:
    case ColumnKind::Memo:
    case ColumnKind::DateTime:
        return " COLLATE NOCASE";
    case ColumnKind::YesNo:
        return " NOT NULL ON CONFLICT REPLACE DEFAULT 0";
    default:
        return "";
    }
}

namespace {

// "TEXT(40)" -> 40; 0 when the type carries no size.
int sizeOf(const std::string& declared) {
    // std::atoi reads from just after "(" and stops at the first non-digit: "TEXT(40)" gives 40
    // and "DECIMAL(10,2)" gives 10. With no parenthesis the result is 0.
    const auto open = declared.find('(');
    return open == std::string::npos ? 0 : std::atoi(declared.c_str() + open + 1);
}

// The whole number at `at` in `text` (blanks before and after it skipped),
// moving `at` past it; nothing when there is none.
std::optional<int> wholeNumber(const std::string& text, std::size_t& at) {
    const char* start = text.c_str() + at;
    char* end = nullptr;
    // std::strtol skips leading white space itself, and trailing spaces are skipped below.
    // std::min turns npos from find_first_not_of into the text's end. A value outside int gives
    // nothing.
    const long number = std::strtol(start, &end, 10);
    if (end == start || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    at += static_cast<std::size_t>(end - start);
    at = std::min(text.find_first_not_of(' ', at), text.size());
    return static_cast<int>(number);
}

// "NUMERIC(10,2)" -> DECIMAL(10,2) and "NUMERIC(10)" -> DECIMAL(10); a
// DECIMAL without p and s when the parentheses hold no such numbers.
storage::AccessColumnType decimalOf(const std::string& declared) {
    storage::AccessColumnType type{storage::AccessColumnKind::Decimal};
    std::size_t at = declared.find('(');
    if (at == std::string::npos)
        return type;
    // `at` is moved past "(" or "," before each read. "DECIMAL(10, 2)" gives precision 10 and
    // scale 2, and "DECIMAL(10)" gives precision 10 and no scale. "DECIMAL(10,2,3)" stops at the
    // second comma and "DECIMAL(A)" finds no number, so both return the bare type.
    const std::optional<int> precision = wholeNumber(declared, ++at);
    std::optional<int> scale;
    if (precision && at < declared.size() && declared[at] == ',')
        scale = wholeNumber(declared, ++at);
    // Whatever follows the last number must be exactly ")".
    if (!precision || (at < declared.size() && declared[at] == ',') ||
        declared.compare(at, std::string::npos, ")") != 0)
        return type;
    type.precision = precision;
    type.scale = scale;
    return type;
}

// The Access type of a column the tool declares, as it reads the
// declaration: its kind, and within it the name the declaration starts with.
storage::AccessColumnType accessTypeOf(const Column& column) {
    using storage::AccessColumnKind;
    const std::string declared = upper(column.declaredType);
    auto startsWith = [&](const char* prefix) { return declared.rfind(prefix, 0) == 0; };
    // The kind from kindOfDeclaredType selects the branch, and the prefix only refines it within
    // that kind. A Text column carries its size, 0 for a bare TEXT.
    switch (column.kind) {
    case ColumnKind::Text:
        return {AccessColumnKind::Text, sizeOf(declared)};
    case ColumnKind::Memo:
        return {AccessColumnKind::Memo};
    case ColumnKind::DateTime:
        return {AccessColumnKind::DateTime};
    case ColumnKind::YesNo:
        return {AccessColumnKind::YesNo};
    case ColumnKind::Binary:
        if (startsWith("BINARY") || startsWith("VARBINARY"))
            return {AccessColumnKind::Binary, sizeOf(declared)};
        return {AccessColumnKind::LongBinary};
    case ColumnKind::Integer:
        if (startsWith("SMALLINT") || startsWith("SHORT"))
            return {AccessColumnKind::Short};
        if (startsWith("BYTE"))
            return {AccessColumnKind::Byte};
        if (startsWith("BIGINT"))
            return {AccessColumnKind::BigInt};
        // Any other integer name, such as INT, INTEGER or LONG, becomes Long.
        return {startsWith("COUNTER") ? AccessColumnKind::Counter : AccessColumnKind::Long};
    case ColumnKind::Exact:
        if (startsWith("CURRENCY") || startsWith("MONEY"))
            return {AccessColumnKind::Currency};
        return decimalOf(declared);
    case ColumnKind::Double:
        // A bare "NUMERIC" is Double kind, yet it is read here as a Decimal without precision or
        // scale.
        if (startsWith("NUMERIC") || startsWith("DECIMAL"))
            return decimalOf(declared);
        if (startsWith("CURRENCY"))
            return {AccessColumnKind::Currency};
        return {startsWith("REAL") || startsWith("SINGLE") ? AccessColumnKind::Single
                                                           : AccessColumnKind::Double};
    }
    // Reached only for a kind value outside the enumerators handled above.
    return {AccessColumnKind::Text};
}

// The type name written into the file. SQLite gives a column whose type
// name holds none of CHAR, CLOB or TEXT numeric affinity, which would store
// a text such as "007" or "1e5" as a number and read it back changed; a
// MEMO column is therefore declared LONGTEXT, the other name of a long text.
std::string storedTypeName(const Column& column) {
    // Only a type reading exactly MEMO, in any case, is renamed; LONGTEXT and LONGCHAR keep their
    // names.
    if (column.kind == ColumnKind::Memo && upper(column.declaredType) == "MEMO")
        return "LONGTEXT";
    if (column.kind == ColumnKind::Exact) {
        // A new file keeps Currency and Decimal in their exact forms.
        const storage::AccessColumnType type = accessTypeOf(column);
        if (type.kind == storage::AccessColumnKind::Currency)
            return storage::currencyDeclaration();
        // A missing precision becomes 18 and a missing scale 0, and both are clamped.
        // "NUMERIC(10)" gives decimalDeclaration(10, 0), and a bare DECIMAL gives (18, 0).
        const int precision = std::clamp(type.precision.value_or(18), 1, 28);
        return storage::decimalDeclaration(precision,
                                           std::clamp(type.scale.value_or(0), 0, precision));
    }
    return column.declaredType;
}

// `text` as an SQL text literal, inner single quotes doubled.
std::string textLiteral(const std::string& text) {
    // Example: it's becomes 'it''s'. No other character is escaped.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string hexLiteral(const std::string& bytes) {
    // Each byte becomes two upper-case hex digits, high nibble first. Bytes 0x0A and 0xFF give
    // X'0AFF', and an empty text gives X''.
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out + "'";
}

// A numeric default in the stored form of an exact column: the integer of
// units, or the 16 bytes of a wide Decimal.
std::string exactDefault(const Column& column, const std::string& number) {
    // The stored form comes from the same type name the column is created with, so the default is
    // written in the form that column stores.
    const storage::StoredForm form = storage::storedFormOf(storedTypeName(column));
    storage::Decimal exact;
    std::int64_t units = 0;
    std::string bytes;
    // A text that is no decimal number is refused before any form is tried.
    if (!storage::Decimal::fromText(number, exact))
        throw ToolError("the default of column " + column.name + " is no number: " + number);
    if (form.kind == storage::StoredKind::Scaled && storage::toScaled(exact, form, units))
        return std::to_string(units);
    if (form.kind == storage::StoredKind::Blob128 && storage::toBlob128(exact, form, bytes))
        return hexLiteral(bytes);
    // Unless the form is exact, the number text is used as written. An exact form that neither
    // conversion accepted is refused as lying beyond the column.
    if (!form.exact())
        return number;
    throw ToolError("the default " + number + " of column " + column.name +
                    " lies beyond the column");
}

// The DEFAULT of a file's column, as SQLite reads it; empty when none.
std::string fileDefault(const Column& column) {
    if (!column.defaultValue)
        return "";
    const ColumnDefault& given = *column.defaultValue;
    // A number given for a text or memo column is quoted so it stays a text. Now and Today are
    // parenthesised because SQLite takes an expression as DEFAULT only in parentheses. Today
    // appends midnight to match the stored 'YYYY-MM-DD HH:MM:SS' form.
    switch (given.kind) {
    case ColumnDefault::Kind::Number:
        if (column.kind == ColumnKind::Exact)
            return exactDefault(column, given.value);
        if (column.kind == ColumnKind::Text || column.kind == ColumnKind::Memo)
            return textLiteral(given.value);
        return given.value;
    case ColumnDefault::Kind::Text:
    case ColumnDefault::Kind::DateTime:
        return textLiteral(given.value);
    case ColumnDefault::Kind::YesNo:
        return given.value;
    case ColumnDefault::Kind::Now: // the stored form, in local time as Access's Now()
        return "(datetime('now', 'localtime'))";
    case ColumnDefault::Kind::Today:
        return "(date('now', 'localtime') || ' 00:00:00')";
    }
    // Reached only for a kind outside the enumerators handled above.
    return "";
}

// The DEFAULT of a server's column; empty when none.
std::string serverDefault(const Column& column) {
    if (!column.defaultValue)
        return "";
    const ColumnDefault& given = *column.defaultValue;
    // Quotes through storage::serverLiteral. A date text is cast to timestamp(0), and Now and
    // Today use the server's local time at whole seconds. Exact columns take the number as
    // written, with no conversion to a stored form.
    switch (given.kind) {
    case ColumnDefault::Kind::Number:
        if (column.kind == ColumnKind::Text || column.kind == ColumnKind::Memo)
            return storage::serverLiteral(given.value);
        return given.value;
    case ColumnDefault::Kind::Text:
        return storage::serverLiteral(given.value);
    case ColumnDefault::Kind::DateTime:
        return storage::serverLiteral(given.value) + "::timestamp(0)";
    case ColumnDefault::Kind::YesNo:
        return given.value;
    case ColumnDefault::Kind::Now:
        return "LOCALTIMESTAMP(0)";
    case ColumnDefault::Kind::Today:
        return "CURRENT_DATE::timestamp(0)";
    }
    return "";
}

} // namespace

std::string fileColumnTail(const Column& column) {
    const std::string given = fileDefault(column);
    // Yes/No builds its own clause instead of using columnClauses, so the given default, or 0,
    // takes the place of the 0 there and DEFAULT appears once. The column's notNull flag is not
    // consulted.
    if (column.kind == ColumnKind::YesNo) // NOT NULL already: NULL stores the default
        return " NOT NULL ON CONFLICT REPLACE DEFAULT " + (given.empty() ? "0" : given);
    // For other kinds: the collation, then NOT NULL when the column asks for it, then any DEFAULT.
    return columnClauses(column.kind) + (column.notNull ? " NOT NULL" : "") +
           (given.empty() ? "" : " DEFAULT " + given);
}

std::string serverColumnTail(const Column& column) {
    const std::string given = serverDefault(column);
    // A Yes/No column never gets NOT NULL here, whatever its notNull flag says.
    return std::string(column.notNull && column.kind != ColumnKind::YesNo ? " NOT NULL" : "") +
           (given.empty() ? "" : " DEFAULT " + given);
}

std::string createTableSql(const std::string& table, const std::vector<Column>& columns) {
    std::string sql = "CREATE TABLE " + quoteName(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += ", ";
        // The first column is written as the primary key: its type, collation, PRIMARY KEY NOT
        // NULL and, for an exact stored form, the form's check. Its default and notNull flag are
        // not used. Every later column comes from fileColumnDefinition outside any key.
        if (i > 0) {
            sql += fileColumnDefinition(columns[i], false);
            continue;
        }
        sql += quoteName(columns[i].name) + " " + storedTypeName(columns[i]) +
               columnClauses(columns[i].kind) + " PRIMARY KEY NOT NULL";
        const storage::StoredForm form = storage::storedFormOf(storedTypeName(columns[i]));
        if (form.exact())
            sql +=
                " " + storage::storedFormCheck(columns[i].name, quoteName(columns[i].name), form);
    }
    return sql + ")";
}

std::string fileColumnDefinition(const Column& column, bool inKey) {
    // `inKey` only adds NOT NULL. An exact stored form adds its check after the tail and any NOT
    // NULL.
    const std::string type = storedTypeName(column);
    std::string sql = quoteName(column.name) + " " + type + fileColumnTail(column);
    // SQLite lets a NULL into a key column unless told otherwise; Access does
    // not. (A Yes/No column is NOT NULL already.)
    if (inKey && !column.notNull && column.kind != ColumnKind::YesNo)
        sql += " NOT NULL";
    const storage::StoredForm form = storage::storedFormOf(type);
    if (form.exact())
        sql += " " + storage::storedFormCheck(column.name, quoteName(column.name), form);
    return sql;
}

std::string serverTypeOf(const Column& column, const storage::ServerOwnTypes& own) {
    // The three choices are set false for every column. The server type then follows from
    // accessTypeOf's reading of the declaration and from the column's name.
    storage::ServerTypeChoices carried;
    carried.byteRangeChecked = false;
    carried.singleAsReal = false;
    carried.bareDecimalAsNumeric = false;
    return storage::serverColumnType(accessTypeOf(column), column.name, own, carried);
}

std::string insertSql(const std::string& table, const std::vector<Column>& columns) {
    std::string names;
    std::string marks;
    // Names and placeholders follow the column order, one "?" each: two columns give "VALUES (?,
    // ?)".
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + quoteName(columns[i].name);
        marks += i ? ", ?" : "?";
    }
    return "INSERT INTO " + quoteName(table) + " (" + names + ") VALUES (" + marks + ")";
}

std::string caseVariantsSql(const std::string& table, const std::string& column,
                            const std::string& caseBlind, const std::string& exact) {
    // Rows are grouped under the case-blind collation. Each row reports its group's smallest
    // member under the exact collation, and only groups of more than one row are kept. Example:
    // box, Box and BOX all return with the same group_first, and a value stored twice in the same
    // case also forms a group of two. NULLs are left out, and `table` and `column` go into the
    // text as given.
    return "SELECT group_first, member FROM (SELECT member, min(member COLLATE " + exact +
           ") OVER variants AS group_first, count(*) OVER variants AS group_size FROM (SELECT " +
           column + " AS member FROM " + table + " WHERE " + column +
           " IS NOT NULL) AS stored WINDOW variants AS (PARTITION BY member COLLATE " + caseBlind +
           ")) AS grouped WHERE group_size > 1 ORDER BY group_first COLLATE " + caseBlind +
           ", group_first COLLATE " + exact + ", member COLLATE " + exact;
}

std::vector<Column> readTableColumns(Database& db, const std::string& table) {
    if (!db.hasTable(table))
        throw ToolError(db.path() + ": has no table " + table);
    Statement info(db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    info.bindText(1, table);
    std::vector<Column> columns;
    while (info.step())
        columns.push_back(makeColumn(info.columnText(0), info.columnText(1)));
    return columns;
}

} // namespace rackbook
