// The Access dialect for PostgreSQL: the SQLite translation, split into
// tokens again and rewritten where PostgreSQL reads SQL differently.
#include "PostgresDialect.h"

#include "AccessDialect.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace mdblite {

const char* const kNoCaseCollation = "nocase";
const char* const kCreateNoCaseCollation =
    "CREATE COLLATION IF NOT EXISTS nocase "
    "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)";
const char* const kYesNoDomain = "yesno";
const char* const kCreateYesNoDomain =
    "DO $$BEGIN CREATE DOMAIN yesno AS smallint DEFAULT 0 NOT NULL; "
    "EXCEPTION WHEN duplicate_object THEN NULL; END$$";

namespace {

enum class Kind { Space, Word, Name, String, Number, Parameter, Symbol };

struct Piece {
    Kind kind;
    std::string text; // as it is written out
};

bool isWordByte(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// Splits SQL as the SQLite translation writes it: its names are "quoted", its
// texts 'quoted', and it holds no comments and no parameter form but ?.
std::vector<Piece> split(std::string_view sql) {
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        size_t end = i + 1;
        Kind kind = Kind::Symbol;
        if (std::isspace(c)) {
            kind = Kind::Space;
            while (end < sql.size() && std::isspace(static_cast<unsigned char>(sql[end])))
                ++end;
        } else if (c == '\'' || c == '"') {
            kind = c == '\'' ? Kind::String : Kind::Name;
            while (end < sql.size()) {
                if (sql[end] == static_cast<char>(c)) {
                    if (end + 1 < sql.size() && sql[end + 1] == static_cast<char>(c)) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() &&
                                       std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            kind = Kind::Number;
            while (end < sql.size()) {
                const unsigned char d = static_cast<unsigned char>(sql[end]);
                const bool sign =
                    (d == '+' || d == '-') && (sql[end - 1] == 'e' || sql[end - 1] == 'E');
                if (!std::isalnum(d) && d != '.' && !sign)
                    break;
                ++end;
            }
        } else if (isWordByte(c)) {
            kind = Kind::Word;
            while (end < sql.size() && isWordByte(static_cast<unsigned char>(sql[end])))
                ++end;
        } else if (c == '?') {
            kind = Kind::Parameter;
        }
        pieces.push_back({kind, std::string(sql.substr(i, end - i))});
        i = end;
    }
    return pieces;
}

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isWord(const Piece& piece, std::string_view upper) {
    if (piece.kind != Kind::Word || piece.text.size() != upper.size())
        return false;
    for (size_t i = 0; i < upper.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(piece.text[i])) != upper[i])
            return false;
    return true;
}

bool isSymbol(const Piece& piece, char c) {
    return piece.kind == Kind::Symbol && piece.text.size() == 1 && piece.text[0] == c;
}

std::string unquoted(const std::string& quoted) {
    std::string body;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        body += quoted[i];
        if (quoted[i] == '"')
            ++i;
    }
    return body;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Words that shape a statement: never taken for a name when written bare,
// whatever the database calls its columns (Access wants such names bracketed).
bool isReservedWord(const Piece& piece) {
    static const std::set<std::string> reserved = {
        "add",     "all",        "alter",  "and",        "as",     "asc",    "between", "by",
        "case",    "check",      "column", "constraint", "create", "cross",  "default", "delete",
        "desc",    "distinct",   "drop",   "else",       "end",    "escape", "except",  "exists",
        "foreign", "from",       "full",   "group",      "having", "in",     "index",   "inner",
        "insert",  "intersect",  "into",   "is",         "join",   "key",    "left",    "like",
        "limit",   "not",        "null",   "offset",     "on",     "or",     "order",   "outer",
        "primary", "references", "right",  "select",     "set",    "table",  "then",    "union",
        "unique",  "update",     "using",  "values",     "view",   "when",   "where"};
    return piece.kind == Kind::Word && reserved.count(folded(piece.text)) > 0;
}

class Rewriter {
public:
    Rewriter(std::vector<Piece> pieces, const ServerNames& names)
        : pieces_(std::move(pieces)), names_(names) {}

    PostgresTranslation run() {
        PostgresTranslation result;
        const Piece* first = significant(0);
        result.changesSchema = first && (isWord(*first, "CREATE") || isWord(*first, "DROP") ||
                                         isWord(*first, "ALTER"));
        findTables();
        mapColumnTypes(result);
        resolveNames();
        rewriteLikes();
        placeNulls();
        for (Piece& piece : pieces_) {
            if (piece.kind == Kind::Parameter)
                piece.text = "$" + std::to_string(++result.parameters);
            result.sql += piece.text;
        }
        result.ok = true;
        return result;
    }

private:
    const Piece* significant(size_t from) const {
        for (size_t i = from; i < pieces_.size(); ++i)
            if (pieces_[i].kind != Kind::Space)
                return &pieces_[i];
        return nullptr;
    }
    // Index of the next (previous) piece that is not white space, or npos.
    size_t after(size_t i) const {
        for (size_t j = i + 1; j < pieces_.size(); ++j)
            if (pieces_[j].kind != Kind::Space)
                return j;
        return std::string::npos;
    }
    size_t before(size_t i) const {
        while (i > 0) {
            --i;
            if (pieces_[i].kind != Kind::Space)
                return i;
        }
        return std::string::npos;
    }
    // A bare word before "(" names a function, unless it is a table
    // (INSERT INTO StockTable (...), CREATE TABLE ... (...)).
    bool isFunctionName(size_t i) const {
        const size_t next = after(i);
        if (pieces_[i].kind != Kind::Word || next == std::string::npos ||
            !isSymbol(pieces_[next], '('))
            return false;
        const std::string key = folded(pieces_[i].text);
        for (const ServerTable& table : names_.tables)
            if (folded(table.name) == key)
                return false;
        const size_t previous = before(i);
        return previous == std::string::npos ||
               !(isWord(pieces_[previous], "INTO") || isWord(pieces_[previous], "TABLE") ||
                 isWord(pieces_[previous], "REFERENCES"));
    }
    static std::string nameOf(const Piece& piece) {
        return piece.kind == Kind::Name ? unquoted(piece.text) : piece.text;
    }

    // The tables the statement names, so that a column resolves among theirs.
    void findTables() {
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& piece = pieces_[i];
            if ((piece.kind != Kind::Word && piece.kind != Kind::Name) || isFunctionName(i))
                continue;
            const std::string key = folded(nameOf(piece));
            for (const ServerTable& table : names_.tables)
                if (folded(table.name) == key)
                    mentioned_.push_back(&table);
        }
    }

    // The database's spelling of `name`: exact matches first, then one without
    // regard to case; tables, then the columns of the tables the statement
    // names, then those of every table.
    std::optional<std::string> spellingOf(const std::string& name) const {
        const std::string key = folded(name);
        std::set<std::string> found;
        auto consider = [&](const std::string& stored) {
            if (folded(stored) == key)
                found.insert(stored);
        };
        for (const ServerTable& table : names_.tables)
            consider(table.name);
        if (found.empty())
            for (const ServerTable* table : mentioned_)
                for (const std::string& column : table->columns)
                    consider(column);
        if (found.empty())
            for (const ServerTable& table : names_.tables)
                for (const std::string& column : table.columns)
                    consider(column);
        if (found.count(name))
            return name;
        if (found.size() == 1)
            return *found.begin();
        return std::nullopt;
    }

    // Whether the parenthesis that encloses piece `at` belongs to CAST(...),
    // where AS is followed by a type, not an alias.
    bool insideCast(size_t at) const {
        int depth = 0;
        for (size_t i = at; i-- > 0;) {
            if (isSymbol(pieces_[i], ')'))
                ++depth;
            else if (isSymbol(pieces_[i], '(') && depth-- == 0) {
                const size_t function = before(i);
                return function != std::string::npos && isWord(pieces_[function], "CAST");
            }
        }
        return false;
    }

    bool isKeywordOrType(const Piece& piece) const {
        static const std::set<std::string> types = {
            "text",    "integer",   "int",       "int4",    "int8",      "bigint",  "smallint",
            "real",    "float",     "float8",    "double",  "precision", "numeric", "decimal",
            "varchar", "char",      "character", "varying", "boolean",   "bool",    "date",
            "time",    "timestamp", "interval",  "bytea",   "zone",      "without", "with"};
        const std::string word = folded(piece.text);
        return names_.keywords.count(word) > 0 || types.count(word) > 0;
    }

    void resolveNames() {
        std::map<std::string, std::string> aliases; // folded -> as written
        for (size_t i = 0; i < pieces_.size(); ++i) {
            Piece& piece = pieces_[i];
            if (piece.kind != Kind::Word && piece.kind != Kind::Name)
                continue;
            const bool bare = piece.kind == Kind::Word;
            if (bare && definedNames_.count(i)) {
                piece.text = quoted(piece.text); // a new table or column: as written
                piece.kind = Kind::Name;
                continue;
            }
            if (bare && (isReservedWord(piece) || isFunctionName(i) || mappedType_.count(i)))
                continue;
            const std::string name = nameOf(piece);
            const size_t previous = before(i);
            const bool afterAs = previous != std::string::npos && isWord(pieces_[previous], "AS");
            if (afterAs && insideCast(i))
                continue; // a type
            if (afterAs) {
                // An alias keeps its spelling; later uses resolve to it.
                aliases[folded(name)] = name;
                piece.text = quoted(name);
                piece.kind = Kind::Name;
                continue;
            }
            if (std::optional<std::string> stored = spellingOf(name)) {
                piece.text = quoted(*stored);
                piece.kind = Kind::Name;
            } else if (auto alias = aliases.find(folded(name)); alias != aliases.end()) {
                piece.text = quoted(alias->second);
                piece.kind = Kind::Name;
            } else if (bare && !isKeywordOrType(piece)) {
                piece.text = quoted(name);
                piece.kind = Kind::Name;
            }
        }
    }

    // The first piece of the operand that ends at `last`: a name (qualified or
    // not), a literal, or a parenthesised expression with its function name.
    size_t operandStart(size_t last) const {
        size_t start = last;
        if (isSymbol(pieces_[last], ')')) {
            int depth = 0;
            for (size_t i = last + 1; i-- > 0;) {
                if (isSymbol(pieces_[i], ')'))
                    ++depth;
                else if (isSymbol(pieces_[i], '(') && --depth == 0) {
                    start = i;
                    break;
                }
            }
            const size_t function = before(start);
            if (function != std::string::npos && pieces_[function].kind == Kind::Word &&
                !isReservedWord(pieces_[function]))
                start = function;
            return start;
        }
        // Qualified names: t.column
        while (true) {
            const size_t dot = before(start);
            if (dot == std::string::npos || !isSymbol(pieces_[dot], '.'))
                return start;
            const size_t qualifier = before(dot);
            if (qualifier == std::string::npos)
                return start;
            start = qualifier;
        }
    }

    // Where the pattern of a LIKE ends: before the next word or symbol that
    // ends an expression at its depth.
    size_t patternEnd(size_t like) const {
        static const char* const enders[] = {
            "AND",       "OR",     "ORDER", "GROUP", "HAVING", "LIMIT", "UNION", "EXCEPT",
            "INTERSECT", "ESCAPE", "THEN",  "ELSE",  "WHEN",   "END",   "FROM",  "WHERE",
            "ON",        "JOIN",   "INNER", "LEFT",  "RIGHT",  "IS",    "NOT",   "OFFSET"};
        int depth = 0;
        size_t last = like;
        for (size_t i = like + 1; i < pieces_.size(); ++i) {
            const Piece& piece = pieces_[i];
            if (piece.kind == Kind::Space)
                continue;
            if (isSymbol(piece, '('))
                ++depth;
            else if (isSymbol(piece, ')')) {
                if (depth == 0)
                    return last + 1;
                --depth;
            } else if (depth == 0 && (isSymbol(piece, ',') || isSymbol(piece, ';')))
                return last + 1;
            else if (depth == 0 && piece.kind == Kind::Word && last != like)
                for (const char* word : enders)
                    if (isWord(piece, word))
                        return last + 1;
            last = i;
        }
        return last + 1;
    }

    void rewriteLikes() {
        for (size_t i = 0; i < pieces_.size(); ++i) {
            if (!isWord(pieces_[i], "LIKE"))
                continue;
            size_t operandEnd = before(i);
            if (operandEnd != std::string::npos && isWord(pieces_[operandEnd], "NOT"))
                operandEnd = before(operandEnd);
            if (operandEnd == std::string::npos)
                continue; // a syntax error the server will report
            const size_t end = patternEnd(i);
            const size_t next = after(end - 1);
            const bool escaped = next != std::string::npos && isWord(pieces_[next], "ESCAPE");
            pieces_[i].text = "ILIKE";
            if (!escaped)
                pieces_.insert(pieces_.begin() + static_cast<long>(end),
                               Piece{Kind::Symbol, " ESCAPE ''"});
            const size_t start = operandStart(operandEnd);
            pieces_.insert(pieces_.begin() + static_cast<long>(operandEnd + 1),
                           Piece{Kind::Symbol, " AS text) COLLATE \"und-x-icu\""});
            pieces_.insert(pieces_.begin() + static_cast<long>(start),
                           Piece{Kind::Symbol, "CAST("});
            i += 2;
        }
    }

    // Access sorts NULL below every value: first going up, last going down;
    // PostgreSQL the other way round unless told.
    void placeNulls() {
        static const char* const enders[] = {"LIMIT",  "OFFSET",    "FOR",  "UNION",
                                             "EXCEPT", "INTERSECT", "FETCH"};
        for (size_t i = 0; i < pieces_.size(); ++i) {
            if (!isWord(pieces_[i], "ORDER"))
                continue;
            const size_t by = after(i);
            if (by == std::string::npos || !isWord(pieces_[by], "BY"))
                continue;
            int depth = 0;
            size_t last = by; // the last significant piece of the current item
            for (size_t j = by + 1; j <= pieces_.size(); ++j) {
                bool itemEnds = j == pieces_.size();
                if (!itemEnds) {
                    const Piece& piece = pieces_[j];
                    if (piece.kind == Kind::Space)
                        continue;
                    if (isSymbol(piece, '('))
                        ++depth;
                    else if ((isSymbol(piece, ')') && depth-- == 0) ||
                             (depth == 0 && (isSymbol(piece, ',') || isSymbol(piece, ';'))))
                        itemEnds = true;
                    else if (depth == 0)
                        for (const char* word : enders)
                            itemEnds = itemEnds || isWord(piece, word);
                }
                if (itemEnds) {
                    const size_t previous = before(last);
                    const bool placed =
                        previous != std::string::npos && isWord(pieces_[previous], "NULLS");
                    if (last != by && !placed) {
                        const char* nulls =
                            isWord(pieces_[last], "DESC") ? " NULLS LAST" : " NULLS FIRST";
                        pieces_.insert(pieces_.begin() + static_cast<long>(last + 1),
                                       Piece{Kind::Symbol, nulls});
                        ++j;
                    }
                    if (j == pieces_.size() || !isSymbol(pieces_[j], ','))
                        break;
                    last = j;
                    continue;
                }
                last = j;
            }
        }
    }

    // Access column types in CREATE TABLE and ALTER TABLE ... ADD [COLUMN].
    void mapColumnTypes(PostgresTranslation& result) {
        const Piece* first = significant(0);
        if (!first || !(isWord(*first, "CREATE") || isWord(*first, "ALTER")))
            return;
        int depth = 0;
        bool expectColumn = false;
        bool expectTable = false;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& piece = pieces_[i];
            if (piece.kind == Kind::Space)
                continue;
            if (isWord(piece, "TABLE")) {
                expectTable = true;
                continue;
            }
            if (expectTable && !isWord(piece, "IF") && !isWord(piece, "NOT") &&
                !isWord(piece, "EXISTS")) {
                expectTable = false;
                if (piece.kind == Kind::Word && isWord(*first, "CREATE"))
                    definedNames_.insert(i);
                continue;
            }
            if (isSymbol(piece, '(')) {
                ++depth;
                expectColumn = depth == 1;
                continue;
            }
            if (isSymbol(piece, ')')) {
                --depth;
                continue;
            }
            if (depth == 1 && isSymbol(piece, ',')) {
                expectColumn = true;
                continue;
            }
            if (depth == 0 && (isWord(piece, "ADD") || isWord(piece, "COLUMN"))) {
                expectColumn = true;
                continue;
            }
            if (!expectColumn)
                continue;
            expectColumn = false;
            if (isWord(piece, "PRIMARY") || isWord(piece, "UNIQUE") ||
                isWord(piece, "CONSTRAINT") || isWord(piece, "FOREIGN") || isWord(piece, "CHECK"))
                continue;
            if (piece.kind == Kind::Word)
                definedNames_.insert(i);
            const size_t type = after(i);
            if (type != std::string::npos && pieces_[type].kind == Kind::Word)
                mapType(type, result);
        }
    }

    // Rewrites the type at `at` (and its "(n)"), e.g. TEXT(50) -> varchar(50).
    void mapType(size_t at, PostgresTranslation& result) {
        const std::string word = folded(pieces_[at].text);
        size_t last = at;
        std::string size;
        const size_t open = after(at);
        if (open != std::string::npos && isSymbol(pieces_[open], '(')) {
            const size_t number = after(open);
            const size_t close = number == std::string::npos ? number : after(number);
            if (close != std::string::npos && pieces_[number].kind == Kind::Number &&
                isSymbol(pieces_[close], ')')) {
                size = pieces_[number].text;
                last = close;
            }
        }
        static const std::map<std::string, std::string> plain = {
            {"memo", "text"},
            {"longtext", "text"},
            {"longchar", "text"},
            {"note", "text"},
            {"datetime", "timestamp(0)"},
            {"date", "timestamp(0)"},
            {"time", "timestamp(0)"},
            {"timestamp", "timestamp(0)"},
            {"long", "integer"},
            {"int", "integer"},
            {"integer", "integer"},
            {"counter", "integer GENERATED BY DEFAULT AS IDENTITY"},
            {"autoincrement", "integer GENERATED BY DEFAULT AS IDENTITY"},
            {"short", "smallint"},
            {"smallint", "smallint"},
            {"byte", "smallint"},
            {"double", "double precision"},
            {"float", "double precision"},
            {"real", "real"},
            {"single", "real"},
            {"yesno", kYesNoDomain},
            {"bit", kYesNoDomain},
            {"logical", kYesNoDomain},
            {"boolean", kYesNoDomain},
            {"currency", "numeric(19,4)"},
            {"money", "numeric(19,4)"},
        };
        std::string replacement;
        bool text = false;
        if (word == "text" || word == "varchar" || word == "char" || word == "string") {
            replacement = size.empty() ? "varchar" : "varchar(" + size + ")";
            text = true;
        } else if (auto found = plain.find(word); found != plain.end() && size.empty()) {
            replacement = found->second;
            text = replacement == "text";
        } else {
            return; // a type PostgreSQL knows itself, or one it will refuse
        }
        if (text) {
            replacement += std::string(" COLLATE ") + kNoCaseCollation;
            result.usesNoCaseCollation = true;
        }
        result.usesYesNoDomain = result.usesYesNoDomain || replacement == kYesNoDomain;
        pieces_[at].text = replacement;
        for (size_t i = at + 1; i <= last; ++i)
            pieces_[i].text.clear();
        mappedType_.insert(at);
    }

    std::vector<Piece> pieces_;
    const ServerNames& names_;
    std::vector<const ServerTable*> mentioned_;
    std::set<size_t> mappedType_;
    std::set<size_t> definedNames_; // tables and columns a statement makes
};

} // namespace

PostgresTranslation translateAccessSqlForPostgres(std::string_view accessSql,
                                                  const ServerNames& names) {
    Translation sqlite = translateAccessSql(accessSql);
    if (!sqlite.ok) {
        PostgresTranslation refused;
        refused.sqlstate = sqlite.sqlstate;
        refused.message = sqlite.message;
        return refused;
    }
    return Rewriter(split(sqlite.sql), names).run();
}

} // namespace mdblite
