// How a table brought over from an Access file becomes StockTable: the
// layout the program reads (the text key Index_ID made from the three place
// columns, the place columns, the other columns, Dates_ID, the rest) and the
// keys of its records, clashing places kept apart by a visible suffix.  Pure.
#pragma once

#include "schema/Schema.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rackbook {

// Where a column of the new StockTable takes its values from.
struct StockSource {
    enum class Kind { Key, Column, Empty };
    Kind kind = Kind::Column;
    std::size_t column = 0; // Column: the index among the source columns
};

// A place column added empty (StockPlan::places), not one of the source's.
constexpr std::size_t kAddedPlace = static_cast<std::size_t>(-1);

struct StockPlan {
    std::vector<Column> columns;       // the new table's, in order
    std::vector<StockSource> sources;  // one per column
    std::size_t places[3] = {0, 0, 0}; // the place columns among the source columns, or kAddedPlace
};

// The StockTable made from a table of `source` columns, with the place
// columns named `places` (three, found without regard to case) and the
// Date/Time column `date` (nothing: Dates_ID is added, and the import fills
// it with the program's empty date).  The
// source's own columns keep their names and types, in source order: the
// places after Index_ID, then those before the date column, Dates_ID, and
// those after it (all before Dates_ID when there is no date column).  A
// source column called Index_ID or Dates_ID that does not take that role is
// kept as Access_<name>.  A place named "+NAME", where the table has no
// column of that name, is a new text column NAME left empty (NULL): for a
// table with fewer than three columns that can give a place.  Throws ToolError naming a missing
// column, a place column that is neither text nor a number, a date column that is no Date/Time, or
// a column named twice.
StockPlan planStockTable(const std::vector<Column>& source, const std::vector<std::string>& places,
                         const std::optional<std::string>& date);

// True when `columns` already follow StockTable's rules (checkLayout).
bool hasStockLayout(const std::vector<Column>& columns);

// "Rack,Box,Position" -> its three names; throws UsageError unless three.
std::vector<std::string> parsePlaceNames(const std::string& list);

// A record whose place another record held before it.
struct PlaceClash {
    std::uint64_t record = 0; // counted from 1 in the order read
    std::string place;        // the key its place makes
    std::string key;          // the key it was given
};

// Gives each record its key, the three place texts joined by "_": a place
// already taken (compared without regard to case, as the key column
// compares) gets " (2)", " (3)", ... after it, and is kept as a clash.
class PlaceKeys {
public:
    std::string keyFor(const std::string& place1, const std::string& place2,
                       const std::string& place3);
    const std::vector<PlaceClash>& clashes() const { return clashes_; }

private:
    bool taken(const std::string& key) const;
    std::map<std::string, int> used_; // upper-cased key -> records at that place
    std::uint64_t records_ = 0;
    std::vector<PlaceClash> clashes_;
};

} // namespace rackbook
