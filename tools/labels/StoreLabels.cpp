// Reading labels and box sheets through a Store; see StoreLabels.h.
#include "labels/StoreLabels.h"

#include "ToolError.h"
#include "schema/Schema.h"

#include "BoxMap.h"
#include "NaturalOrder.h"

#include <algorithm>
#include <tuple>

namespace rackbook {

namespace {

// Returns the row's text at `column`, or an empty text when the row is shorter than that or the
// field is NULL. A missing describing or date field therefore reads as "".
std::string textOf(const ExportRow& row, std::size_t column) {
    return column < row.size() && row[column] ? *row[column] : std::string();
}

// The columns read for a label, in this order: key, rack, box, position,
// describing, date (the last two only when the table has them).
std::vector<std::string> readColumns(const LabelColumns& columns) {
    // This order fixes where each field sits in a row: key at 0, rack at 1, box at 2, position at
    // 3, the describing column at 4 when present, and the date after it. placedLabel depends on
    // these places.
    std::vector<std::string> names = {columns.places.key, columns.places.rack, columns.places.box,
                                      columns.places.position};
    if (!columns.describing.empty())
        names.push_back(columns.describing);
    if (!columns.date.empty())
        names.push_back(columns.date);
    return names;
}

// A date as stored ("2024-03-05 00:00:00" on a server) as its day.
std::string dayOf(const std::string& text) {
    // Takes the first ten characters, the YYYY-MM-DD part. A shorter text comes back whole, and an
    // empty one as "".
    return text.substr(0, 10);
}

// A label together with the rack, box and position it was read from. The place is kept only long
// enough to group and sort the records by box, and then it is dropped.
struct PlacedLabel {
    print::LabelRecord label;
    std::string rack;
    std::string box;
    std::string position;
};

PlacedLabel placedLabel(const LabelColumns& columns, const ExportRow& row) {
    // The date sits at index 5 when a describing column comes before it, and at 4 otherwise, as
    // readColumns lays them out. For example, with no describing column the row {key, rack, box,
    // position, date} has its date at 4.
    const std::size_t dateAt = columns.describing.empty() ? 4 : 5;
    return PlacedLabel{print::LabelRecord{textOf(row, 0),
                                          columns.describing.empty() ? "" : textOf(row, 4),
                                          columns.date.empty() ? "" : dayOf(textOf(row, dateAt))},
                       textOf(row, 1), textOf(row, 2), textOf(row, 3)};
}

// Sorts the records of one box in grid order, those outside the grid last
// (in natural order of their positions).
void sortInBox(std::vector<PlacedLabel>& records, const grids::Grid& grid) {
    // A record whose position maps to a cell ranks (0, row, column), so these sort row by row. Any
    // other record ranks (1, 0, 0), so all of them tie and come after the grid.
    auto rank = [&grid](const PlacedLabel& record) {
        const auto cell = grids::cellOf(grids::readPosition(record.position), grid);
        return cell ? std::make_tuple(0, cell->row, cell->column) : std::make_tuple(1, 0, 0);
    };
    std::stable_sort(records.begin(), records.end(),
                     [&](const PlacedLabel& a, const PlacedLabel& b) {
                         const auto ra = rank(a);
                         const auto rb = rank(b);
                         if (ra != rb)
                             return ra < rb;
                         // Equal ranks inside the grid mean the same cell, and the stable sort
                         // keeps their read order. Only among records outside the grid does the
                         // natural order of their positions decide.
                         return std::get<0>(ra) == 1 && grids::naturalLess(a.position, b.position);
                     });
}

} // namespace

LabelColumns labelColumns(Store& store) {
    // Columns from index 4 on are read as those after the key and place columns. The one whose
    // name matches kDateColumn by sameName becomes the date, the first other one becomes the
    // describing column, and the rest are ignored.
    LabelColumns columns{placeNames(store), "", ""};
    const std::vector<Column> all = store.readColumns(kStockTable);
    for (std::size_t at = 4; at < all.size(); ++at) {
        if (grids::sameName(all[at].name, kDateColumn))
            columns.date = all[at].name;
        else if (columns.describing.empty())
            columns.describing = all[at].name;
    }
    return columns;
}

std::vector<print::LabelRecord> readLabelsByKey(Store& store, const LabelColumns& columns,
                                                const std::vector<std::string>& keys) {
    std::vector<print::LabelRecord> labels;
    for (const std::string& key : keys) {
        // The select may give several rows for one key, but only the first becomes a label. Each
        // key thus yields exactly one label, in the order of `keys`.
        bool found = false;
        store.selectRows(kStockTable, readColumns(columns), {{columns.places.key, key}}, false,
                         [&](const ExportRow& row) {
                             if (!found)
                                 labels.push_back(placedLabel(columns, row).label);
                             found = true;
                         });
        // A key that no row holds stops the whole read rather than giving a partial list.
        if (!found)
            throw ToolError(store.name() + ": no record has the key \"" + key + "\"");
    }
    return labels;
}

std::vector<print::LabelRecord> readLabelsByPlace(Store& store, const LabelColumns& columns,
                                                  const std::optional<std::string>& rack,
                                                  const std::optional<std::string>& box) {
    // Only the parts of the place that were given are added to the match.
    Store::Match match;
    if (rack)
        match.emplace_back(columns.places.rack, *rack);
    if (box)
        match.emplace_back(columns.places.box, *box);
    std::vector<std::vector<PlacedLabel>> boxes;
    store.selectRows(kStockTable, readColumns(columns), match, false, [&](const ExportRow& row) {
        PlacedLabel record = placedLabel(columns, row);
        // Rows are grouped by box with a linear search over the groups, comparing rack and box by
        // sameName. Each group is created with one record, so front() is always valid.
        auto same = std::find_if(boxes.begin(), boxes.end(), [&](const auto& held) {
            return grids::sameName(held.front().rack, record.rack) &&
                   grids::sameName(held.front().box, record.box);
        });
        if (same == boxes.end())
            boxes.push_back({std::move(record)});
        else
            same->push_back(std::move(record));
    });
    // The message names whichever of rack and box was given, e.g. `no record in rack "R1" box
    // "B2"` when both are.
    if (boxes.empty())
        throw ToolError(store.name() + ": no record in " +
                        (rack ? "rack \"" + *rack + "\"" + (box ? " " : "") : std::string()) +
                        (box ? "box \"" + *box + "\"" : std::string()));
    // Boxes sort by rack in natural order, then by box within one rack.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) {
        const int rack = grids::compareNatural(a.front().rack, b.front().rack);
        return rack != 0 ? rack < 0 : grids::naturalLess(a.front().box, b.front().box);
    });
    // Each box's grid comes from the kept settings, looked up with its first record's rack and box
    // and the positions its records hold.
    const KeptSettings settings(store);
    std::vector<print::LabelRecord> labels;
    for (std::vector<PlacedLabel>& records : boxes) {
        std::vector<std::string> positions;
        positions.reserve(records.size());
        for (const PlacedLabel& record : records)
            positions.push_back(record.position);
        sortInBox(records,
                  settings.gridOf(records.front().rack, records.front().box, positions).grid);
        for (PlacedLabel& record : records)
            labels.push_back(std::move(record.label));
    }
    return labels;
}

print::BoxSheet readBoxSheet(Store& store, const LabelColumns& columns, const std::string& rack,
                             const std::string& box, const std::string& printed) {
    // The sheet starts with the rack and box as asked. Each row adds its key, position and the
    // label's strain text, and overwrites rack and box with the records' own spelling.
    print::BoxSheet sheet{rack, box, {}, {}, printed};
    std::vector<std::string> positions;
    store.selectRows(kStockTable, readColumns(columns),
                     {{columns.places.rack, rack}, {columns.places.box, box}}, false,
                     [&](const ExportRow& row) {
                         const PlacedLabel record = placedLabel(columns, row);
                         sheet.records.push_back(print::SheetRecord{
                             record.label.key, record.position, record.label.strain});
                         positions.push_back(record.position);
                         sheet.rack = record.rack; // as the records spell it
                         sheet.box = record.box;
                     });
    const KeptSettings settings(store);
    // A box with no record still gets a sheet when a setting is kept for the box or its rack. It
    // throws only when records and both settings are all missing.
    if (sheet.records.empty() && !settings.boxSetting(rack, box) && !settings.rackSetting(rack))
        throw ToolError(store.name() + ": no record in box \"" + box + "\" of rack \"" + rack +
                        "\" and no grid kept for it");
    // The grid is looked up with the rack and box as asked, not as the records spell them.
    sheet.grid = settings.gridOf(rack, box, positions).grid;
    return sheet;
}

} // namespace rackbook
