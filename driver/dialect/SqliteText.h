// The pieces of SQLite text that the emitter (SqliteEmitter.cpp) puts
// together: names as SQLite reads them, the driver's functions for Access's
// operators and how tightly each binds, and the literals of the stored forms
// of exact numbers.
#pragma once

#include "AccessAst.h"
#include "FunctionCatalog.h"
#include "StoredNumber.h"

#include <string>
#include <string_view>

namespace mdblite::sqlite {

// A word SQLite reserves: a bare name among them is written between quotes.
bool isSqliteKeyword(std::string_view word);

// Letters, digits and '_', not starting with a digit: a name SQLite reads
// bare (unless it is a keyword).
bool isPlainIdentifier(std::string_view word);

// `text` between `quote` characters, each of its own doubled.
std::string quotedSql(std::string_view text, char quote);

// Two names that are the same without regard to ASCII case.
bool sameNameText(std::string_view a, std::string_view b);

// A whole-number literal (or a negated one) of at most 18 digits.
bool isWholeNumberLiteral(const ast::Expr& expr);

// How tightly the SQLite text of an expression binds; an operand that binds
// no tighter than its operator is put between parentheses.
enum Level {
    kOr = 1,
    kAnd = 2,
    kNot = 3,
    kCompare = 4,
    kAdd = 5,
    kMultiply = 6,
    kUnary = 7,
    kPrimary = 9,
};

// Arithmetic that stays SQLite's own: +, - and * of two whole-number
// literals.
bool isNativeArithmetic(const ast::Expr& expr);

// How tightly the SQLite text of `expr` binds (a Level).
int levelOf(const ast::Expr& expr);

// The driver's function of an arithmetic, concatenation or Xor operator
// (mdb_add, ...); nullptr for any other operator.
const char* functionOf(ast::Op op);

// The form of +, -, * and / that keeps every digit of a Currency or Decimal
// result (the others as functionOf).
const char* exactFunctionOf(ast::Op op);

// " = ", " <> ", " < ", " > ", " <= " or " >= " for a comparison operator.
const char* comparisonText(ast::Op op);

// The comparison that holds with its operands swapped (< for >, ...).
ast::Op mirrored(ast::Op op);

// Currency or Decimal: the types whose values the driver keeps exact.
bool isExactAccessType(functions::AccessType type);

// ", KIND, PRECISION, SCALE": the arguments that name a stored form to
// mdb_exact and mdb_store.
std::string formArguments(const rackbook::storage::StoredForm& form);

// X'...': the bytes as an SQLite blob literal.
std::string hexBlob(const std::string& bytes);

// A number literal (or a negated one) in a column's stored form, when it is
// one of the column's values exactly; empty otherwise.
std::string storedLiteral(const ast::Expr& e, const rackbook::storage::StoredForm& form);

} // namespace mdblite::sqlite
