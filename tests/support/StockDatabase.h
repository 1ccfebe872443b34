// Test databases in the storage format the driver reads (an SQLite file with
// a rollback journal), made and read back with the SQLite C API directly, so
// that a test sees what the program, the driver or the tool wrote
// independently of the driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// ---- the tables' columns, as CREATE TABLE StockTable (...) lists them -----
// The eleven columns the help text prescribes, Comments a memo.
extern const char* const kStandardColumns;
// Index_ID, the place (Rack, Box, Position), Strain, Dates_ID, Comments (a memo).
extern const char* const kSevenColumns;
// The same seven, Comments a text (255 characters, as Access gives it).
extern const char* const kSevenColumnsTextComments;

// ---- making a database ----------------------------------------------------
// Creates `path` with `CREATE TABLE StockTable (<columns>)` and runs each of
// `statements` (INSERTs, say) on it.
void createStockDatabase(const std::string& path, const std::string& columns,
                         const std::vector<std::string>& statements = {});

using Cell = std::optional<std::string>; // nullopt is NULL
using CellRow = std::vector<Cell>;
using CellRows = std::vector<CellRow>;

// How StockTable of the standard columns is made.
enum class Layout {
    Released, // as the released tool made it: texts compare case-sensitively (BINARY)
    Tool,     // as `rackbook-db create` makes it now: texts and dates COLLATE NOCASE
};

// The standard columns as the database tool names them.
const std::vector<std::string>& stockColumns();

// A record of the standard columns: key from the place, the given date text
// ('YYYY-MM-DD HH:MM:SS'), values derived from the position.
CellRow stockRow(const std::string& rack, const std::string& box, const std::string& position,
                 const Cell& date, const std::string& strain = "DH5alpha",
                 const Cell& comments = std::nullopt);

// Creates `path` holding StockTable of the standard columns (Comments a
// text) with `rows`; Layout::Tool has the database tool make the file first.
void createStandardDatabase(const std::string& path, const CellRows& rows,
                            Layout layout = Layout::Released);

// ---- reading and changing it behind the driver's back ---------------------
// Runs SQL on the file (ALTER, DROP, INSERT ...); throws on an error.
void sqliteExec(const std::string& path, const std::string& sql);
// Every row of a query, NULL as nullopt.
CellRows sqliteQuery(const std::string& path, const std::string& sql);

// The same rows with every value as text, NULL as kNull.
using TextRow = std::vector<std::string>;
extern const char* const kNull; // "<NULL>"
std::vector<TextRow> queryRows(const std::string& path, const std::string& sql);
// StockTable ordered by its first column.
std::vector<TextRow> stockRows(const std::string& path);

// Runs a program with its arguments; returns its exit status (-1 when it
// could not be run), its standard output in `out` when given.
int runProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

} // namespace testsupport
