// Writes an Access statement tree (AccessAst.h) as the SQLite SQL that runs it
// on a connection of the driver: one that has the driver's NOCASE collation
// and, when `usesAccessFunctions` says so, its mdb_* functions registered.
//
// What the SQLite text does where Access and SQLite differ:
//  - Text is compared without regard to case: COLLATE NOCASE on the right of
//    comparisons and on the value of IN and BETWEEN (never where one side is a
//    number or a #date#, so a date range can use an index on its column), on
//    ORDER BY and GROUP BY terms and on the argument of Min and Max. SELECT
//    DISTINCT of plain items becomes GROUP BY of them, case-blind, which keeps
//    the items' column types. LIKE becomes mdb_like(pattern, value).
//  - &, +, -, *, /, \, Mod, ^ and XOR become mdb_* functions with Access's
//    rules (texts join, dates move by days, decimals stay exact), except +, -
//    and * of two whole-number literals.
//  - Functions become their SQLite form (FunctionCatalog.h): mdb_<name>, or
//    SQLite's own count, min and max.
//  - #dates# become 'YYYY-MM-DD HH:MM:SS', TRUE/FALSE 1/0, TOP n a LIMIT.
//  - CREATE TABLE: MEMO is stored LONGTEXT (text affinity); text, memo and
//    date columns are COLLATE NOCASE; a YESNO column is NOT NULL and stores
//    No for NULL; CURRENCY and DECIMAL(p,s) (p up to 28) keep their exact
//    forms (StoredNumber.h: CURRENCY_INT64, DECIMAL_INT64(p,s),
//    DECIMAL_BLOB128(p,s)); COUNTER is an INTEGER PRIMARY KEY AUTOINCREMENT.
//  - Exact numbers (with the statement's types, ResultTypes.h): a column of
//    an exact form is read as its value by mdb_exact where an expression uses
//    it and written through mdb_store (rounded to its scale, 22003 past its
//    digits); it is left as stored where it is a select item, an ORDER BY or
//    GROUP BY term, the argument of Min, Max or Count, or compared with a
//    number literal (written in the column's form), so its index serves.
//    Other comparisons of Currency and Decimal values go through mdb_compare;
//    arithmetic and Sum and Avg whose type is Currency or Decimal through
//    mdb_currency and mdb_decimal, which keep Access's limits (22003).
// An expression select item whose text changes on the way is named by its
// Access text, so result column names stay as the client wrote them.
#pragma once

#include "AccessAst.h"
#include "ResultTypes.h"

#include <string>

namespace mdblite {

struct SqliteEmission {
    bool ok = false;
    std::string sql;
    bool usesAccessFunctions = false; // the SQL calls mdb_* functions
    std::string sqlstate;             // when !ok: HYC00 for what SQLite cannot hold
    std::string message;
};

// `types`: the statement's types (typeStatement) and `columns` where they
// came from; without them no column is read as an exact form.
SqliteEmission emitSqlite(const ast::Statement& statement, const TypedStatement* types = nullptr,
                          const ColumnTypeSource* columns = nullptr);

} // namespace mdblite
