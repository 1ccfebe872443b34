// The words of the Access dialect as the parser knows them (see
// ParserCore.h): reserved words, the keywords that begin a statement, column
// types by their Access names, and how names and numbers are written.
#include "ParserCore.h"

namespace mdblite::parsing {

bool equalsNoCase(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != upper[i]) {
            return false;
        }
    }
    return true;
}

// The body of an enclosed token with its doubled delimiters made single.
std::string unquote(std::string_view raw, char close) {
    std::string body;
    body.reserve(raw.size());
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        body += raw[i];
        if (raw[i] == close) {
            ++i; // the second of a doubled delimiter
        }
    }
    return body;
}

// Words that end or join clauses; a bare word among them is never a name.
bool isReservedWord(std::string_view word) {
    static const char* const kReserved[] = {
        "ALL",    "AND",    "AS",   "ASC",   "BETWEEN", "BY",     "DESC",  "DISTINCT",  "EXCEPT",
        "EXISTS", "FALSE",  "FROM", "GROUP", "HAVING",  "IN",     "INNER", "INTERSECT", "INTO",
        "IS",     "JOIN",   "LIKE", "MOD",   "NOT",     "NULL",   "ON",    "OR",        "ORDER",
        "OUTER",  "SELECT", "SET",  "TRUE",  "UNION",   "VALUES", "WHERE", "XOR"};
    for (const char* reserved : kReserved) {
        if (equalsNoCase(word, reserved)) {
            return true;
        }
    }
    return false;
}

// Words that may follow a table in FROM and so are never its alias (LIMIT is
// refused there with a message of its own; elsewhere it names a column, as
// Access has no such keyword).
bool endsTableReference(std::string_view word) {
    return isReservedWord(word) || equalsNoCase(word, "LEFT") || equalsNoCase(word, "RIGHT") ||
           equalsNoCase(word, "LIMIT");
}

bool isStatementKeyword(const Token& token) {
    static const char* const kStatements[] = {"SELECT", "INSERT", "UPDATE", "DELETE",
                                              "CREATE", "DROP",   "ALTER"};
    if (token.kind != TokenKind::Word) {
        return false;
    }
    for (const char* keyword : kStatements) {
        if (equalsNoCase(token.text, keyword)) {
            return true;
        }
    }
    return false;
}

bool isWellFormedNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&]() {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

const TypeName* findTypeName(std::string_view word) {
    static const TypeName kTypes[] = {
        {"TEXT", TypeKind::Text, true, false},
        {"VARCHAR", TypeKind::Text, true, false},
        {"CHAR", TypeKind::Text, true, false},
        {"CHARACTER", TypeKind::Text, true, false},
        {"NVARCHAR", TypeKind::Text, true, false},
        {"NCHAR", TypeKind::Text, true, false},
        {"STRING", TypeKind::Text, true, false},
        {"ALPHANUMERIC", TypeKind::Text, true, false},
        {"MEMO", TypeKind::Memo, false, false},
        {"LONGTEXT", TypeKind::Memo, false, false},
        {"LONGCHAR", TypeKind::Memo, false, false},
        {"NOTE", TypeKind::Memo, false, false},
        {"NTEXT", TypeKind::Memo, false, false},
        {"BYTE", TypeKind::Byte, false, false},
        {"TINYINT", TypeKind::Byte, false, false},
        {"INTEGER1", TypeKind::Byte, false, false},
        {"SHORT", TypeKind::Short, false, false},
        {"SMALLINT", TypeKind::Short, false, false},
        {"INTEGER2", TypeKind::Short, false, false},
        {"LONG", TypeKind::Long, false, false},
        {"INTEGER", TypeKind::Long, false, false},
        {"INT", TypeKind::Long, false, false},
        {"INTEGER4", TypeKind::Long, false, false},
        {"COUNTER", TypeKind::Counter, false, false},
        {"AUTOINCREMENT", TypeKind::Counter, false, false},
        {"SINGLE", TypeKind::Single, false, false},
        {"REAL", TypeKind::Single, false, false},
        {"FLOAT4", TypeKind::Single, false, false},
        {"IEEESINGLE", TypeKind::Single, false, false},
        {"DOUBLE", TypeKind::Double, false, false},
        {"FLOAT", TypeKind::Double, false, false},
        {"FLOAT8", TypeKind::Double, false, false},
        {"IEEEDOUBLE", TypeKind::Double, false, false},
        {"NUMBER", TypeKind::Double, false, false},
        {"CURRENCY", TypeKind::Currency, false, false},
        {"MONEY", TypeKind::Currency, false, false},
        {"DECIMAL", TypeKind::Decimal, false, true},
        {"NUMERIC", TypeKind::Decimal, false, true},
        {"DEC", TypeKind::Decimal, false, true},
        {"DATETIME", TypeKind::DateTime, false, false},
        {"DATE", TypeKind::DateTime, false, false},
        {"TIME", TypeKind::DateTime, false, false},
        {"TIMESTAMP", TypeKind::DateTime, false, false},
        {"YESNO", TypeKind::YesNo, false, false},
        {"BIT", TypeKind::YesNo, false, false},
        {"LOGICAL", TypeKind::YesNo, false, false},
        {"LOGICAL1", TypeKind::YesNo, false, false},
        {"BOOLEAN", TypeKind::YesNo, false, false},
        {"BINARY", TypeKind::Binary, true, false},
        {"VARBINARY", TypeKind::Binary, true, false},
        {"LONGBINARY", TypeKind::LongBinary, false, false},
        {"OLEOBJECT", TypeKind::LongBinary, false, false},
        {"IMAGE", TypeKind::LongBinary, false, false},
        {"GENERAL", TypeKind::LongBinary, false, false},
        {"GUID", TypeKind::Guid, false, false},
        {"UNIQUEIDENTIFIER", TypeKind::Guid, false, false},
    };
    for (const TypeName& type : kTypes) {
        if (equalsNoCase(word, type.name)) {
            return &type;
        }
    }
    return nullptr;
}

} // namespace mdblite::parsing
