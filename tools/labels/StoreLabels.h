// What the print commands read through a Store (a file or a server alike):
// the records to label (chosen by keys, or by rack and box, in box order)
// and a box's sheet.  The drawing is the print library's.
#pragma once

#include "boxes/StoreBoxes.h"
#include "db/Store.h"

#include "BoxSheet.h"
#include "Labels.h"

#include <optional>
#include <string>
#include <vector>

namespace rackbook {

// The columns a label or a sheet shows: the key and place columns, the
// first describing column (the first after the place columns that is not
// Dates_ID; empty when there is none) and Dates_ID (empty when missing).
struct LabelColumns {
    PlaceNames places;
    std::string describing;
    std::string date;
};
LabelColumns labelColumns(Store& store);

// The records with the keys `keys`, in that order (a key compared as the
// key column compares, without regard to case).  Throws ToolError naming a
// key that no record holds.
std::vector<print::LabelRecord> readLabelsByKey(Store& store, const LabelColumns& columns,
                                                const std::vector<std::string>& keys);

// The records of rack `rack` and/or box `box` (both optional, one given):
// racks and boxes in natural order, records in grid order within a box
// (row by row), those outside its grid after them.  Throws ToolError when
// there is none.
std::vector<print::LabelRecord> readLabelsByPlace(Store& store, const LabelColumns& columns,
                                                  const std::optional<std::string>& rack,
                                                  const std::optional<std::string>& box);

// The sheet of box `box` of rack `rack`, printed on `printed` (YYYY-MM-DD).
// Throws ToolError when the box holds no record and has no grid kept.
print::BoxSheet readBoxSheet(Store& store, const LabelColumns& columns, const std::string& rack,
                             const std::string& box, const std::string& printed);

} // namespace rackbook
