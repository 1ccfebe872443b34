// The boxes of a database as the tool's box commands read and write them
// through a Store (a file or a server alike): the place columns of
// StockTable, the boxes with the positions their records use, the grids
// kept in StockGrids (grids/GridTable.h), and a box's move.  The geometry
// itself is the grids library's, which the program's box map shares.
#pragma once

#include "db/Store.h"

#include "BoxMove.h"

#include <optional>
#include <string>
#include <vector>

namespace rackbook {

// The key and place columns of StockTable, as the table names them.
struct PlaceNames {
    std::string key;
    std::string rack;
    std::string box;
    std::string position;
};

// Throws ToolError when StockTable has fewer than four columns.
PlaceNames placeNames(Store& store);

// The grids kept in StockGrids: none when the table is missing.
class KeptSettings {
public:
    explicit KeptSettings(Store& store);
    // The grid of box `box` of rack `rack` whose records use `positions`:
    // the box's own setting, else the rack's, else inferred.
    grids::BoxGrid gridOf(const std::string& rack, const std::string& box,
                          const std::vector<std::string>& positions) const;
    std::optional<grids::GridSetting> boxSetting(const std::string& rack,
                                                 const std::string& box) const;
    std::optional<grids::GridSetting> rackSetting(const std::string& rack) const;

private:
    struct Row {
        std::string rack;
        std::string box;
        grids::GridSetting setting;
    };
    std::vector<Row> rows_;
};

// A box's records: key and position, in the order the database keeps them.
std::vector<grids::PlacedRecord> readBoxRecords(Store& store, const PlaceNames& names,
                                                const grids::BoxName& box, bool lock);

// The boxes that hold records, with their grids: every box, or those of
// `rack`, or those named `box` (in one rack when both are given; then also
// that box when it holds nothing).
std::vector<grids::BoxPlaces> readBoxes(Store& store, const PlaceNames& names,
                                        const KeptSettings& settings,
                                        const std::optional<std::string>& rack,
                                        const std::optional<std::string>& box);

// Keeps `setting` for `box` of `rack` (grids::kWholeRack: the rack's own)
// in StockGrids, made first when missing; nullopt removes it.  Inside the
// store's transaction.  Returns whether a setting was there before.
bool keepSetting(Store& store, const std::string& rack, const std::string& box,
                 const std::optional<grids::GridSetting>& setting);

// Moves every record of `from` to `to` inside the store's transaction, as
// grids::planMove plans it and refusing (ToolError, nothing written) when a
// new key is held elsewhere.  The box's own grid setting goes with it.
// Returns how many records moved.
std::size_t moveBoxRecords(Store& store, const grids::BoxName& from, const grids::BoxName& to);

} // namespace rackbook
