// Where the grids that users set are kept: a small table of the project's
// own beside StockTable, made on first use by whoever sets a grid (the
// program through ODBC, the tool directly), read by both, and carried by the
// tool's copy, so that every bench sees the same boxes.
//
//   StockGrids (Rack TEXT(100) NOT NULL, Box TEXT(100) NOT NULL,
//               GridRows LONG NOT NULL, GridColumns LONG NOT NULL,
//               Numbering TEXT(10),
//               CONSTRAINT StockGridsKey PRIMARY KEY (Rack, Box))
//
// One row per setting: Box "*" is the rack's own setting, which every box of
// the rack without a setting of its own takes.  Numbering is "letters",
// "numbers" or NULL (the numbering the positions in use say).  Rack and Box
// compare as the place columns do, without regard to case.
#pragma once

#include "BoxGrid.h"

#include <optional>
#include <string>

namespace rackbook::grids {

constexpr char kGridTable[] = "StockGrids";
constexpr char kGridRackColumn[] = "Rack";
constexpr char kGridBoxColumn[] = "Box";
constexpr char kGridRowsColumn[] = "GridRows";
constexpr char kGridColumnsColumn[] = "GridColumns";
constexpr char kGridNumberingColumn[] = "Numbering";
constexpr char kGridKeyName[] = "StockGridsKey";
// The longest rack or box name a setting can be kept for.
constexpr int kGridNameLength = 100;
// The Box of a rack's own setting.
constexpr char kWholeRack[] = "*";

// The statement that makes the table, in the Access dialect (the program
// runs it through ODBC; Access's own driver reads it as well).
std::string createGridTableSql();

// A stored row read back: the rows and columns as texts, the numbering as
// stored (nullopt for NULL).  nullopt when the row holds no valid setting
// (it is then ignored, as if absent).
std::optional<GridSetting> settingFromRow(const std::string& rows, const std::string& columns,
                                          const std::optional<std::string>& numbering);

} // namespace rackbook::grids
