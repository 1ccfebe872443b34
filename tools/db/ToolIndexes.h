// The indexes that the tool gives StockTable so that the program's statements
// read no more than they need: one on each column that a selector of the
// program filters (the columns after the key and before Dates_ID, at most
// eight), one on Dates_ID, and a
// case-blind unique key where the table's key compares case-sensitively (a
// file of the released layout). Each is ordered as the driver compares its
// column, without regard to case, so that the occupancy lookup, SELECT
// DISTINCT ... ORDER BY, MIN/MAX(Dates_ID) and the filtered listing use them.
//
// Their names are "rackbook_" followed by the column's name
// (rackbook_Rack, rackbook_Dates_ID, rackbook_Index_ID), or by the column's
// position (rackbook_12) where the name is not a plain identifier or would
// make the index's name longer than a server takes (63 bytes). The tool takes
// every index of StockTable whose name begins with "rackbook_" for its own.
#pragma once

#include "db/Store.h"
#include "schema/Schema.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rackbook {

extern const char* const kToolIndexPrefix; // "rackbook_"

// The program has this many selectors, for columns 1 to 8.
constexpr std::size_t kSelectorColumns = 8;

struct ToolIndex {
    std::string name;
    Column column;
    bool unique = false; // the case-blind key
};

// The indexes for a table of these columns (in table order): the key's
// first, then the selectors' in column order, then Dates_ID's. The key's
// index is left out when `keyIsCaseBlind` (the table's own key serves) and
// when the first column holds no text; without Dates_ID the selectors run
// to the eighth column.
std::vector<ToolIndex> plannedIndexes(const std::vector<Column>& columns, bool keyIsCaseBlind);

// True when `name` is the name of an index that the tool makes.
bool isToolIndexName(const std::string& name);

// What addToolIndexes did.
struct IndexReport {
    std::vector<std::string> made;    // names, in the order made
    std::vector<std::string> present; // already there, left as they were
    std::string skippedKey;           // the case-blind key left out (CaseVariantKeys::Skip)
    bool statistics = false;          // the planner's figures were gathered
};

// What addToolIndexes does when keys differ only in case, so that no
// case-blind unique key can be made.
enum class CaseVariantKeys {
    Refuse, // throw ToolError naming them (the caller's transaction then makes nothing)
    Skip,   // make the other indexes and leave the key's out
};

// Makes the planned indexes of `table` that are missing, inside the store's
// transaction, and gathers the planner's figures when it made one and the
// table holds at least kStatisticsMinimumRecords records. Before it makes a
// case-blind key it looks for keys that differ only in case.
IndexReport addToolIndexes(Store& store, const std::string& table,
                           CaseVariantKeys variants = CaseVariantKeys::Refuse);

// Drops every index of `table` that the tool makes (by name); returns their
// names. Leaves every other index, and the table's key, as they are.
std::vector<std::string> dropToolIndexes(Store& store, const std::string& table);

// Below this many records no planner figures are gathered: the table is read
// at once whatever the plan, and figures taken from a handful of records
// would mislead a file's planner as the table grows through the program (a
// server gathers its own as the table changes).
constexpr std::uint64_t kStatisticsMinimumRecords = 1000;

} // namespace rackbook
