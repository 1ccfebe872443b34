// The pieces of SQLite text the emitter writes; see SqliteText.h.
#include "SqliteText.h"

#include "ExactDecimal.h"

#include <cstring>

namespace mdblite::sqlite {

using namespace ast;
using rackbook::storage::StoredForm;
using rackbook::storage::StoredKind;

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

} // namespace

bool isNativeArithmetic(const Expr& expr) {
    return expr.kind == ExprKind::Binary &&
           (expr.op == Op::Add || expr.op == Op::Subtract || expr.op == Op::Multiply) &&
           isWholeNumberLiteral(*expr.operands[0]) && isWholeNumberLiteral(*expr.operands[1]);
}

// SQLite's keywords: a bare name among them is written between quotes.
bool isSqliteKeyword(std::string_view word) {
    static const char* const kKeywords[] = {"ABORT",
                                            "ACTION",
                                            "ADD",
                                            "AFTER",
                                            "ALL",
                                            "ALTER",
                                            "ALWAYS",
                                            "ANALYZE",
                                            "AND",
                                            "AS",
                                            "ASC",
                                            "ATTACH",
                                            "AUTOINCREMENT",
                                            "BEFORE",
                                            "BEGIN",
                                            "BETWEEN",
                                            "BY",
                                            "CASCADE",
                                            "CASE",
                                            "CAST",
                                            "CHECK",
                                            "COLLATE",
                                            "COLUMN",
                                            "COMMIT",
                                            "CONFLICT",
                                            "CONSTRAINT",
                                            "CREATE",
                                            "CROSS",
                                            "CURRENT",
                                            "CURRENT_DATE",
                                            "CURRENT_TIME",
                                            "CURRENT_TIMESTAMP",
                                            "DATABASE",
                                            "DEFAULT",
                                            "DEFERRABLE",
                                            "DEFERRED",
                                            "DELETE",
                                            "DESC",
                                            "DETACH",
                                            "DISTINCT",
                                            "DO",
                                            "DROP",
                                            "EACH",
                                            "ELSE",
                                            "END",
                                            "ESCAPE",
                                            "EXCEPT",
                                            "EXCLUDE",
                                            "EXCLUSIVE",
                                            "EXISTS",
                                            "EXPLAIN",
                                            "FAIL",
                                            "FALSE",
                                            "FILTER",
                                            "FIRST",
                                            "FOLLOWING",
                                            "FOR",
                                            "FOREIGN",
                                            "FROM",
                                            "FULL",
                                            "GENERATED",
                                            "GLOB",
                                            "GROUP",
                                            "GROUPS",
                                            "HAVING",
                                            "IF",
                                            "IGNORE",
                                            "IMMEDIATE",
                                            "IN",
                                            "INDEX",
                                            "INDEXED",
                                            "INITIALLY",
                                            "INNER",
                                            "INSERT",
                                            "INSTEAD",
                                            "INTERSECT",
                                            "INTO",
                                            "IS",
                                            "ISNULL",
                                            "JOIN",
                                            "KEY",
                                            "LAST",
                                            "LEFT",
                                            "LIKE",
                                            "LIMIT",
                                            "MATCH",
                                            "MATERIALIZED",
                                            "NATURAL",
                                            "NO",
                                            "NOT",
                                            "NOTHING",
                                            "NOTNULL",
                                            "NULL",
                                            "NULLS",
                                            "OF",
                                            "OFFSET",
                                            "ON",
                                            "OR",
                                            "ORDER",
                                            "OTHERS",
                                            "OUTER",
                                            "OVER",
                                            "PARTITION",
                                            "PLAN",
                                            "PRAGMA",
                                            "PRECEDING",
                                            "PRIMARY",
                                            "QUERY",
                                            "RAISE",
                                            "RANGE",
                                            "RECURSIVE",
                                            "REFERENCES",
                                            "REGEXP",
                                            "REINDEX",
                                            "RELEASE",
                                            "RENAME",
                                            "REPLACE",
                                            "RESTRICT",
                                            "RETURNING",
                                            "RIGHT",
                                            "ROLLBACK",
                                            "ROW",
                                            "ROWID",
                                            "ROWS",
                                            "SAVEPOINT",
                                            "SELECT",
                                            "SET",
                                            "TABLE",
                                            "TEMP",
                                            "TEMPORARY",
                                            "THEN",
                                            "TIES",
                                            "TO",
                                            "TRANSACTION",
                                            "TRIGGER",
                                            "TRUE",
                                            "UNBOUNDED",
                                            "UNION",
                                            "UNIQUE",
                                            "UPDATE",
                                            "USING",
                                            "VACUUM",
                                            "VALUES",
                                            "VIEW",
                                            "VIRTUAL",
                                            "WHEN",
                                            "WHERE",
                                            "WINDOW",
                                            "WITH",
                                            "WITHOUT"};
    for (const char* keyword : kKeywords) {
        if (word.size() == std::strlen(keyword)) {
            bool same = true;
            for (std::size_t i = 0; i < word.size() && same; ++i) {
                char c = word[i];
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
                same = c == keyword[i];
            }
            if (same)
                return true;
        }
    }
    return false;
}

bool isPlainIdentifier(std::string_view word) {
    if (word.empty() || (word[0] >= '0' && word[0] <= '9'))
        return false;
    for (char c : word) {
        bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string quotedSql(std::string_view text, char quote) {
    std::string out(1, quote);
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

bool sameNameText(std::string_view a, std::string_view b) {
    return lowerAscii(a) == lowerAscii(b);
}

bool isWholeNumberLiteral(const Expr& expr) {
    const Expr* number = &expr;
    if (expr.kind == ExprKind::Unary && expr.op == Op::Negate)
        number = expr.operands[0].get();
    return number->kind == ExprKind::Number && number->value.size() <= 18 &&
           number->value.find_first_not_of("0123456789") == std::string::npos;
}

const char* functionOf(Op op) {
    switch (op) {
    case Op::Add:
        return "mdb_add";
    case Op::Subtract:
        return "mdb_sub";
    case Op::Multiply:
        return "mdb_mul";
    case Op::Divide:
        return "mdb_div";
    case Op::IntDivide:
        return "mdb_intdiv";
    case Op::Mod:
        return "mdb_mod";
    case Op::Power:
        return "mdb_pow";
    case Op::Concat:
        return "mdb_concat";
    case Op::Xor:
        return "mdb_xor";
    default:
        return nullptr;
    }
}

// The form of +, -, * and / that keeps every digit of a Currency or Decimal
// result (the others as functionOf).
const char* exactFunctionOf(Op op) {
    switch (op) {
    case Op::Add:
        return "mdb_add_exact";
    case Op::Subtract:
        return "mdb_sub_exact";
    case Op::Multiply:
        return "mdb_mul_exact";
    case Op::Divide:
        return "mdb_div_exact";
    default:
        return functionOf(op);
    }
}

const char* comparisonText(Op op) {
    switch (op) {
    case Op::Equal:
        return " = ";
    case Op::NotEqual:
        return " <> ";
    case Op::Less:
        return " < ";
    case Op::Greater:
        return " > ";
    case Op::LessEqual:
        return " <= ";
    default:
        return " >= ";
    }
}

int levelOf(const Expr& expr) {
    switch (expr.kind) {
    case ExprKind::Logical:
        return expr.op == Op::Or ? kOr : kAnd;
    case ExprKind::Unary:
        return expr.op == Op::Not ? kNot : kUnary;
    case ExprKind::Binary:
        if (isComparison(expr.op))
            return kCompare;
        if (isNativeArithmetic(expr))
            return expr.op == Op::Multiply ? kMultiply : kAdd;
        return kPrimary;
    case ExprKind::Like:
        return expr.negated ? kNot : kPrimary;
    case ExprKind::Between:
    case ExprKind::In:
    case ExprKind::IsNull:
        return kCompare;
    default:
        return kPrimary;
    }
}

bool isExactAccessType(functions::AccessType type) {
    return type == functions::AccessType::Currency || type == functions::AccessType::Decimal;
}

// The arguments that name a stored form to mdb_exact and mdb_store.
std::string formArguments(const StoredForm& form) {
    const int kind = form.currency ? 1 : form.kind == StoredKind::Scaled ? 2 : 3;
    return ", " + std::to_string(kind) + ", " + std::to_string(form.precision) + ", " +
           std::to_string(form.scale);
}

std::string hexBlob(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "'";
}

// A number literal (or a negated one) in a column's stored form, when it is
// one of the column's values exactly; empty otherwise.
std::string storedLiteral(const Expr& e, const StoredForm& form) {
    const Expr* number = &e;
    bool negative = false;
    if (e.kind == ExprKind::Unary && e.op == Op::Negate) {
        number = e.operands[0].get();
        negative = true;
    }
    if (number->kind != ExprKind::Number)
        return {};
    rackbook::storage::Decimal value;
    if (!rackbook::storage::Decimal::fromText(number->value, value) ||
        value.normalized().scale > form.scale)
        return {};
    if (negative)
        value.digits = -value.digits;
    if (form.kind == StoredKind::Scaled) {
        std::int64_t units = 0;
        return rackbook::storage::toScaled(value, form, units) ? std::to_string(units)
                                                               : std::string();
    }
    std::string bytes;
    return rackbook::storage::toBlob128(value, form, bytes) ? hexBlob(bytes) : std::string();
}

Op mirrored(Op op) {
    switch (op) {
    case Op::Less:
        return Op::Greater;
    case Op::Greater:
        return Op::Less;
    case Op::LessEqual:
        return Op::GreaterEqual;
    case Op::GreaterEqual:
        return Op::LessEqual;
    default:
        return op;
    }
}

} // namespace mdblite::sqlite
