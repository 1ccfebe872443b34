// Builders of the program's SQL statements.
#include "db/Statements.h"

#include "db/SqlText.h"
#include "db/StockNames.h"

// kDateColumn and kStockTable are constexpr arrays and so are constant-initialized, which lets
// these strings be built during dynamic initialization whatever the order of translation units.
const std::string kMinDatesStatement =
    std::string("SELECT MIN(") + kDateColumn + ") FROM " + kStockTable;
const std::string kMaxDatesStatement =
    std::string("SELECT MAX(") + kDateColumn + ") FROM " + kStockTable;

const char* const kDefaultDate = "1900-04-24";

namespace {

// A saved value as the UPDATE and INSERT write it.
std::string savedValue(const std::string& value, bool isDate) {
    // A value that is not the date is always a quoted text literal, even for a column that holds
    // numbers.
    if (!isDate)
        return quotedValue(value);
    // The date goes between '#' as it stands. An empty one becomes the default date, so "" is
    // written as #1900-04-24#.
    return "#" + (value.empty() ? std::string(kDefaultDate) : value) + "#";
}

} // namespace

std::string selectDistinctStatement(const std::string& column) {
    // The bracketed or bare name is built once and used in both the select list and ORDER BY, so
    // the two always agree.
    const std::string name = sqlName(column);
    return "SELECT DISTINCT " + name + " FROM " + kStockTable + " ORDER BY " + name;
}

std::optional<std::string> listingStatement(const std::vector<FilterTerm>& terms,
                                            const std::string& startDate,
                                            const std::string& endDate) {
    if (startDate.find('#') != std::string::npos || endDate.find('#') != std::string::npos)
        return std::nullopt;
    std::string statement = std::string("SELECT * from ") + kStockTable + " WHERE ";
    // Each term ends in " and ", so the date range always closes the chain. For example, one term
    // {Rack, "3"} gives "... WHERE Rack='3' and Dates_ID between #a# and #b#", and no terms gives
    // the date range alone.
    for (const FilterTerm& term : terms)
        statement += sqlName(term.column) + "=" + quotedValue(term.value) + " and ";
    statement += std::string(kDateColumn) + " between #" + escapeValue(startDate) + "# and #" +
                 escapeValue(endDate) + "#";
    return statement;
}

std::string searchStatement(const std::string& column, const std::string& text) {
    return std::string("SELECT * from ") + kStockTable + " WHERE " + sqlName(column) + " LIKE '%" +
           escapeValue(text) + "%'";
}

std::string occupancyStatement(const std::string& keyColumn, const std::string& key) {
    return std::string("SELECT * FROM ") + kStockTable + " WHERE " + sqlName(keyColumn) + "=" +
           quotedValue(key);
}

std::string updateStatement(const std::vector<std::string>& names,
                            const std::vector<std::string>& values, int datePosition,
                            const std::string& oldKey) {
    std::string statement = std::string("UPDATE ") + kStockTable + " SET ";
    // The loop runs to the shorter of the two vectors. Extra names or values are dropped, and a
    // datePosition of -1 matches no j.
    for (size_t j = 0; j < names.size() && j < values.size(); ++j) {
        const bool isDate = static_cast<int>(j) == datePosition;
        if (j > 0)
            statement += ", ";
        statement += sqlName(names[j]) + "=" + savedValue(values[j], isDate);
    }
    // The row is found by its first column holding the old key. "Index_ID" is used only when there
    // are no names.
    const std::string keyColumn = names.empty() ? std::string("Index_ID") : names[0];
    return statement + " WHERE " + sqlName(keyColumn) + "=" + quotedValue(oldKey);
}

std::string insertStatement(const std::vector<std::string>& names,
                            const std::vector<std::string>& values, int datePosition) {
    std::string columns;
    std::string written;
    // Column names and written values grow in step, so each name lines up with its value. For
    // example, names {A, Dates_ID}, values {"x", ""} and datePosition 1 give "INSERT INTO
    // StockTable (A, Dates_ID) VALUES ('x', #1900-04-24#);".
    for (size_t j = 0; j < names.size() && j < values.size(); ++j) {
        const bool isDate = static_cast<int>(j) == datePosition;
        if (j > 0) {
            columns += ", ";
            written += ", ";
        }
        columns += sqlName(names[j]);
        written += savedValue(values[j], isDate);
    }
    return std::string("INSERT INTO ") + kStockTable + " (" + columns + ") VALUES (" + written +
           ");";
}

std::string deleteStatement(const std::string& keyColumn, const std::string& key) {
    return std::string("DELETE FROM ") + kStockTable + " WHERE " + sqlName(keyColumn) + "=" +
           quotedValue(key);
}
