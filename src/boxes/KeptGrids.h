// The grids users set, as the box map reads and keeps them in the table
// StockGrids (grids/GridTable.h) through ODBC.  The table is made on first
// use; a database without it has no settings, and an account that may not
// make it keeps none (the boxes then show the grids their positions suggest).
#pragma once

#include "db/DbConnection.h"

#include "BoxGrid.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The settings of one rack.
struct KeptGrids {
    bool tableFound = false; // StockGrids could be read
    std::optional<rackbook::grids::GridSetting> rack;
    std::vector<std::pair<std::string, rackbook::grids::GridSetting>> boxes; // box, setting

    // The setting of `box` itself (its name compared without regard to case).
    std::optional<rackbook::grids::GridSetting> forBox(const std::string& box) const;
};

// Reads the settings of `rack` on an open connection.  A missing table, or
// one that cannot be read, gives none: the boxes are then inferred.
KeptGrids readKeptGrids(const DbConnection& connection, const std::string& rack);

// Keeps `setting` for `box` of `rack` (box rackbook::grids::kWholeRack: for
// the rack), replacing the one kept before; with nullopt, removes it.  Makes
// StockGrids first when it is missing.  Opens its own connection on `path`;
// returns the alert of what went wrong, or nothing.
Alert keepGrid(const std::string& path, const std::string& rack, const std::string& box,
               const std::optional<rackbook::grids::GridSetting>& setting);

// Moves the setting of `fromBox` itself to `toBox` when the latter has none
// of its own (a box's geometry goes where the box goes), on an open
// connection inside the caller's transaction.  Returns the alert of a failed
// statement; a database without StockGrids has nothing to move.
Alert moveBoxSetting(const DbConnection& connection, const KeptGrids& fromRack,
                     const std::string& fromRackName, const std::string& fromBox,
                     const KeptGrids& toRack, const std::string& toRackName,
                     const std::string& toBox);
