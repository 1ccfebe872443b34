// Quoting of values and names for the program's SQL statements.
#include "db/SqlText.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace {

// Words of the Access SQL dialect that cannot stand bare as a column name.
// The place and description columns of the usual table layout (Rack, Box,
// Position, Strain, ...) are deliberately absent: they are written bare.
constexpr std::string_view kKeywords[] = {"ADD",        "ALL",      "ALTER",       "AND",
                                          "ANY",        "AS",       "ASC",         "AUTOINCREMENT",
                                          "AVG",        "BETWEEN",  "BY",          "CASE",
                                          "CHECK",      "COLUMN",   "CONSTRAINT",  "COUNT",
                                          "CREATE",     "CROSS",    "CURRENT",     "DATABASE",
                                          "DATE",       "DEFAULT",  "DELETE",      "DESC",
                                          "DISALLOW",   "DISTINCT", "DISTINCTROW", "DROP",
                                          "ELSE",       "END",      "EQV",         "EXISTS",
                                          "FALSE",      "FOREIGN",  "FROM",        "FULL",
                                          "GROUP",      "HAVING",   "IMP",         "IN",
                                          "INDEX",      "INNER",    "INSERT",      "INTO",
                                          "IS",         "JOIN",     "KEY",         "LEFT",
                                          "LIKE",       "LIMIT",    "MAX",         "MIN",
                                          "MOD",        "NOT",      "NULL",        "OFFSET",
                                          "ON",         "OR",       "ORDER",       "OUTER",
                                          "PARAMETERS", "PERCENT",  "PIVOT",       "PRIMARY",
                                          "REFERENCES", "RIGHT",    "SELECT",      "SET",
                                          "SUM",        "TABLE",    "THEN",        "TIME",
                                          "TIMESTAMP",  "TO",       "TOP",         "TRANSFORM",
                                          "TRUE",       "UNION",    "UNIQUE",      "UPDATE",
                                          "USING",      "VALUES",   "VIEW",        "WHEN",
                                          "WHERE",      "WITH",     "XOR",         "CONVERT"};

// Each byte goes through unsigned char, because toupper on a negative char is undefined. Which
// letters change depends on the current C locale.
std::string upperCase(const std::string& text) {
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Classification is locale-dependent. A digit may follow but never begin a name, so "Box2" can
// stand bare but "2Box" cannot.
bool isNameStart(unsigned char c) {
    return std::isalpha(c) || c == '_';
}
bool isNameChar(unsigned char c) {
    return std::isalnum(c) || c == '_';
}

} // namespace

// The reserve is only a lower bound: every apostrophe adds one more byte, so "it's" grows from 4
// to 5 bytes, "it''s".
std::string escapeValue(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string quotedValue(const std::string& value) {
    return "'" + escapeValue(value) + "'";
}

bool isSqlKeyword(const std::string& name) {
    // Upper-casing first lets "date", "Date" and "DATE" all match the one entry "DATE". The list
    // is scanned linearly.
    const std::string upper = upperCase(name);
    return std::find(std::begin(kKeywords), std::end(kKeywords), upper) != std::end(kKeywords);
}

bool isPlainName(const std::string& name) {
    // An empty name is never plain. The first character is checked on its own for the
    // letter-or-underscore rule, and the loop then checks all of them, the first included.
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    }
    // The keyword test comes last. A name such as "Date" passes every character check but is still
    // bracketed by sqlName.
    return !isSqlKeyword(name);
}

// For example, "Box No" becomes "[Box No]", "Date" becomes "[Date]", "Rack" stays bare, and an
// empty name becomes "[]".
std::string sqlName(const std::string& name) {
    if (isPlainName(name))
        return name;
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        // Doubling ']' keeps a bracket inside the name from closing it early, so "a]b" becomes
        // "[a]]b]".
        if (c == ']')
            quoted += ']';
    }
    return quoted + "]";
}
