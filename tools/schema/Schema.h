// The layout of StockTable: its columns, the rules a layout must follow
// (Index_ID text key first, at least three place columns after it, exactly
// one Date/Time column Dates_ID), the SQL that makes it (and the type of each
// column on a server), and the reading of an existing table's columns back
// from a database file.
#pragma once

#include "ServerTypes.h"
#include "StockLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace rackbook {

class Database;

using storage::kDateColumn;          // "Dates_ID"
using storage::kStockTable;          // "StockTable"
extern const char* const kKeyColumn; // "Index_ID"

// Exact: CURRENCY, DECIMAL(p,s), NUMERIC(p,s), carried as their digits.
// Binary: BINARY(n), LONGBINARY (an OLE object), carried as their bytes.
enum class ColumnKind { Text, Memo, Integer, Double, Exact, YesNo, DateTime, Binary };

// The value a column takes when a new row gives it none.
struct ColumnDefault {
    enum class Kind {
        Number,   // `value` a decimal number ("-1.5"), for a column of numbers
        Text,     // `value` the text itself
        DateTime, // `value` the stored form "YYYY-MM-DD HH:MM:SS"
        YesNo,    // `value` "1" or "0"
        Now,      // the local date and time when the row is written
        Today,    // the local date at midnight when the row is written
    };
    Kind kind = Kind::Text;
    std::string value;
};

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
    std::string declaredType; // as asked for, e.g. "TEXT(255)", "MEMO" (a MEMO is stored LONGTEXT)
    bool notNull = false;     // refuses NULL (a key column is NOT NULL anyway)
    std::optional<ColumnDefault> defaultValue = std::nullopt;
};

// Index_ID, Rack, Box, Position, Strain, Plasmid, Subunit, Mutation,
// Antibiotic, Dates_ID, Comments.
std::vector<Column> defaultStockColumns();

// Reads a layout such as "Index_ID,Rack,Box,Position,Strain,Dates_ID,Notes:MEMO":
// comma-separated names, each with an optional ":TYPE" (TEXT, TEXT(n),
// VARCHAR(n), MEMO, LONGTEXT, INTEGER, LONG, DOUBLE, REAL, FLOAT, YESNO,
// BIT, DATETIME, BINARY(n), LONGBINARY; TEXT when left out; Dates_ID is always DATETIME).  Throws
// ToolError naming the first fault, including a breach of checkLayout.
std::vector<Column> parseColumnSpec(const std::string& spec);

// Throws ToolError unless the columns follow the table's rules.
void checkLayout(const std::vector<Column>& columns);

// The kind a declared SQL type stands for (DATETIME -> DateTime, ...).
ColumnKind kindOfDeclaredType(const std::string& declaredType);

// What follows the type of a column of `kind` in CREATE TABLE: texts, memos
// and dates compare without regard to case (COLLATE NOCASE), as in Access, so
// the key refuses a second record that differs only in case and indexes
// serve the driver's case-blind comparisons; a Yes/No column holds no NULL
// (storing NULL stores No).
std::string columnClauses(ColumnKind kind);

std::string createTableSql(const std::string& table, const std::vector<Column>& columns);

// What follows the stored type of `column` in a file's CREATE TABLE:
// columnClauses, NOT NULL when the column asks for it, and its DEFAULT in the
// column's stored form (a Currency of 1.5 as 15000, a date as its stored
// text, Now() as the local time SQLite reads at the write). Throws ToolError
// when a numeric default lies beyond an exact column.
std::string fileColumnTail(const Column& column);

// The definition of `column` in a file's CREATE TABLE: its name, its stored
// type (a Currency or Decimal in its exact form, StoredNumber.h, with the
// CHECK that keeps it), fileColumnTail, and NOT NULL when `inKey`.
std::string fileColumnDefinition(const Column& column, bool inKey);

// The NOT NULL and DEFAULT of `column` in a server's CREATE TABLE, after
// serverTypeOf (empty when it has neither).
std::string serverColumnTail(const Column& column);

// The type of `column` in a CREATE TABLE on a PostgreSQL server, naming the
// collation and the domain as `own` gives them: the declaration read as an
// Access type (TEXT(n), MEMO, BYTE, SMALLINT, BIGINT, COUNTER, REAL,
// CURRENCY, NUMERIC(p,s), ... by the name it starts with, within its kind)
// and mapped by storage::serverColumnType. The tool carries the values a
// stored column holds, so it makes none of the narrower types the driver
// makes: a file keeps a BYTE, a REAL or a NUMERIC without precision as
// whatever whole number or eight-byte fraction was stored. A COUNTER is an
// identity column as the driver makes it: the copied numbers are written as
// they are and the store sets the counter past the largest when it commits.
// A NUMERIC whose parentheses hold no whole numbers is read as one without
// precision.
std::string serverTypeOf(const Column& column, const storage::ServerOwnTypes& own);

// INSERT INTO table (all columns) VALUES (?, ...), for a prepared statement.
std::string insertSql(const std::string& table, const std::vector<Column>& columns);

// A query of the values of `column` (a quoted name) in `table` (quoted) that
// equal another of its values under the collation `caseBlind`: rows of
// (group, value), where group is the group's first value under `exact`, the
// groups in case-blind order and each group's values in exact order. Both
// engines read it, each with its own collations' names.
std::string caseVariantsSql(const std::string& table, const std::string& column,
                            const std::string& caseBlind, const std::string& exact);

// The columns of an existing table in table order; throws when it is missing.
std::vector<Column> readTableColumns(Database& db, const std::string& table);

// Index of the column named `name` (case-insensitive), or -1.
int findColumn(const std::vector<Column>& columns, const std::string& name);

bool sameName(const std::string& a, const std::string& b); // case-insensitive, ASCII

} // namespace rackbook
