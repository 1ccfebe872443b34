// Reading and writing boxes through a Store; see StoreBoxes.h.
#include "boxes/StoreBoxes.h"

#include "ToolError.h"
#include "schema/Schema.h"

#include "GridTable.h"
#include "NaturalOrder.h"

#include <map>
#include <utility>

namespace rackbook {

namespace {

// A cell as text: "" when the row is shorter than `column` or the cell is null, so a null rack,
// box or position reads the same as an empty one.
std::string textOf(const ExportRow& row, std::size_t column) {
    return column < row.size() && row[column] ? *row[column] : std::string();
}

// The columns of StockGrids, in the order keepSetting writes its values. The same list serves both
// to create the table and to insert into it, so the two stay in step.
std::vector<Column> gridTableColumns() {
    const std::string name = "TEXT(" + std::to_string(grids::kGridNameLength) + ")";
    return {{grids::kGridRackColumn, ColumnKind::Text, name},
            {grids::kGridBoxColumn, ColumnKind::Text, name},
            {grids::kGridRowsColumn, ColumnKind::Integer, "LONG"},
            {grids::kGridColumnsColumn, ColumnKind::Integer, "LONG"},
            {grids::kGridNumberingColumn, ColumnKind::Text, "TEXT(10)"}};
}

// A name as the place columns compare it: ASCII letters in lower case.
std::string folded(std::string name) {
    // Only ASCII A to Z are folded and every other byte stays as it is, so "Rack-B" becomes
    // "rack-b" while non-ASCII letters keep their case.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The match on rack and box that picks a box's row of StockGrids, used to delete it or to rename
// it after a move.
Store::Match settingRow(const std::string& rack, const std::string& box) {
    return {{grids::kGridRackColumn, rack}, {grids::kGridBoxColumn, box}};
}

} // namespace

// The columns are taken by position, not by name: the first is the key and the next three are
// rack, box and position, whatever StockTable calls them. Any further columns are ignored.
PlaceNames placeNames(Store& store) {
    const std::vector<Column> columns = store.readColumns(kStockTable);
    if (columns.size() < 4)
        throw ToolError(store.name() + ": " + kStockTable +
                        " has no key and three place columns (rack, box, position)");
    return PlaceNames{columns[0].name, columns[1].name, columns[2].name, columns[3].name};
}

// StockGrids is read once, here. Rows that grids::settingFromRow turns down are dropped, so such a
// row acts as if no setting were kept.
KeptSettings::KeptSettings(Store& store) {
    if (!store.hasTable(grids::kGridTable))
        return;
    store.selectRows(grids::kGridTable,
                     {grids::kGridRackColumn, grids::kGridBoxColumn, grids::kGridRowsColumn,
                      grids::kGridColumnsColumn, grids::kGridNumberingColumn},
                     {}, false, [&](const ExportRow& row) {
                         // The indexes follow the column list above: 0 rack, 1 box, 2 rows, 3
                         // columns. The numbering cell goes over as it is, not through textOf.
                         const auto setting =
                             grids::settingFromRow(textOf(row, 2), textOf(row, 3), row[4]);
                         if (setting)
                             rows_.push_back(Row{textOf(row, 0), textOf(row, 1), *setting});
                     });
}

// A linear search in the order the rows were read. When grids::sameName finds two rows for one
// box, the earlier one wins.
std::optional<grids::GridSetting> KeptSettings::boxSetting(const std::string& rack,
                                                           const std::string& box) const {
    for (const Row& row : rows_)
        if (grids::sameName(row.rack, rack) && grids::sameName(row.box, box))
            return row.setting;
    return std::nullopt;
}

// A rack's own setting is kept as a row whose box is grids::kWholeRack.
std::optional<grids::GridSetting> KeptSettings::rackSetting(const std::string& rack) const {
    return boxSetting(rack, grids::kWholeRack);
}

grids::BoxGrid KeptSettings::gridOf(const std::string& rack, const std::string& box,
                                    const std::vector<std::string>& positions) const {
    return grids::chooseGrid(boxSetting(rack, box), rackSetting(rack), positions);
}

// `lock` goes straight to selectRows; moveBoxRecords passes true. The store does the matching on
// rack and box, not folded().
std::vector<grids::PlacedRecord> readBoxRecords(Store& store, const PlaceNames& names,
                                                const grids::BoxName& box, bool lock) {
    std::vector<grids::PlacedRecord> records;
    store.selectRows(kStockTable, {names.key, names.position},
                     {{names.rack, box.rack}, {names.box, box.box}}, lock,
                     [&](const ExportRow& row) {
                         records.push_back(grids::PlacedRecord{textOf(row, 0), textOf(row, 1)});
                     });
    return records;
}

std::vector<grids::BoxPlaces> readBoxes(Store& store, const PlaceNames& names,
                                        const KeptSettings& settings,
                                        const std::optional<std::string>& rack,
                                        const std::optional<std::string>& box) {
    // With neither `rack` nor `box` the match is empty, and every record of StockTable is read.
    Store::Match match;
    if (rack)
        match.emplace_back(names.rack, *rack);
    if (box)
        match.emplace_back(names.box, *box);
    std::vector<grids::BoxPlaces> boxes;
    // Records are grouped by their folded names, and a box keeps the spelling of its first record
    // read. For example, rows ("Rack1","B2","A1") and ("rack1","b2","A2") make one box, Rack1/B2,
    // with positions A1 and A2.
    std::map<std::pair<std::string, std::string>, std::size_t> index; // folded rack and box
    store.selectRows(
        kStockTable, {names.rack, names.box, names.position}, match, false,
        [&](const ExportRow& row) {
            const std::string r = textOf(row, 0);
            const std::string b = textOf(row, 1);
            // try_emplace keeps an index that is already there. boxes.size(), taken before the
            // push below, is the new box's index.
            const auto [at, isNew] = index.try_emplace({folded(r), folded(b)}, boxes.size());
            if (isNew)
                boxes.push_back(grids::BoxPlaces{r, b, {}, {}});
            boxes[at->second].positions.push_back(textOf(row, 2));
        });
    // A box named in full but holding no record is still reported with no positions, so free can
    // offer its places.
    if (rack && box && boxes.empty())
        boxes.push_back(grids::BoxPlaces{*rack, *box, {}, {}});
    // The grid is chosen only after every position is gathered, since an inferred grid depends on
    // all of them.
    for (grids::BoxPlaces& each : boxes)
        each.grid = settings.gridOf(each.rack, each.box, each.positions).grid;
    return boxes;
}

bool keepSetting(Store& store, const std::string& rack, const std::string& box,
                 const std::optional<grids::GridSetting>& setting) {
    if (!store.hasTable(grids::kGridTable))
        store.createTable(grids::kGridTable, gridTableColumns(),
                          {grids::kGridRackColumn, grids::kGridBoxColumn});
    // The old row is always deleted and a new one inserted, so one path both replaces and removes
    // a setting. `had` is whether any row went.
    const bool had = store.deleteRows(grids::kGridTable, settingRow(rack, box)) > 0;
    if (setting) {
        auto writer = store.insertInto(grids::kGridTable, gridTableColumns());
        // The values follow gridTableColumns' order. A setting without numbering writes NULL.
        writer->write({CellValue::ofText(rack), CellValue::ofText(box),
                       CellValue::ofInteger(setting->rows), CellValue::ofInteger(setting->columns),
                       setting->numbering
                           ? CellValue::ofText(grids::numberingName(*setting->numbering))
                           : CellValue::null()});
        writer->finish();
    }
    return had;
}

std::size_t moveBoxRecords(Store& store, const grids::BoxName& from, const grids::BoxName& to) {
    const PlaceNames names = placeNames(store);
    const KeptSettings settings(store);
    // Locked as read: nothing changes them before the transaction ends.
    const std::vector<grids::PlacedRecord> source = readBoxRecords(store, names, from, true);
    std::vector<grids::PlacedRecord> target;
    grids::BoxName spelled = to;
    store.selectRows(kStockTable, {names.key, names.position, names.rack, names.box},
                     {{names.rack, to.rack}, {names.box, to.box}}, true, [&](const ExportRow& row) {
                         target.push_back(grids::PlacedRecord{textOf(row, 0), textOf(row, 1)});
                         // Records that join a box take its spelling.
                         spelled = grids::BoxName{textOf(row, 2), textOf(row, 3)};
                     });
    // The target's own setting comes first. Otherwise the source box's setting is passed on, so
    // planMove can keep the records on the grid they came from.
    std::optional<grids::GridSetting> boxSetting = settings.boxSetting(to.rack, to.box);
    if (!boxSetting)
        boxSetting = settings.boxSetting(from.rack, from.box);
    const grids::MovePlan plan =
        grids::planMove(from, spelled, source, target, boxSetting, settings.rackSetting(to.rack));
    if (plan.refused())
        throw ToolError(store.name() + ": " + plan.refusal);
    // Every new key is checked before anything is written, so a refusal leaves the database
    // untouched. These lookups are not locked.
    for (const grids::MoveStep& step : plan.steps) {
        std::optional<std::string> holder;
        store.selectRows(kStockTable, {names.key}, {{names.key, step.newKey}}, false,
                         [&](const ExportRow& row) { holder = textOf(row, 0); });
        if (holder)
            throw ToolError(store.name() + ": " + grids::keyTaken(step.newKey, *holder));
    }
    store.nameWriter();
    // Each step rewrites one record, found by its old key: its key, rack and box. The position
    // column is not written here.
    for (const grids::MoveStep& step : plan.steps) {
        const std::uint64_t moved = store.updateRows(
            kStockTable,
            {{names.key, step.newKey}, {names.rack, spelled.rack}, {names.box, spelled.box}},
            {{names.key, step.oldKey}});
        // A count other than one means the record changed after it was read. The throw comes
        // before the caller's commit.
        if (moved != 1)
            throw ToolError(store.name() + ": " + grids::changedMeanwhile(step.oldKey));
    }
    // The source's own setting is renamed to the target's spelling only when the target kept none.
    // Otherwise the source's row stays where it was.
    if (settings.boxSetting(from.rack, from.box) && !settings.boxSetting(to.rack, to.box))
        store.updateRows(
            grids::kGridTable,
            {{grids::kGridRackColumn, spelled.rack}, {grids::kGridBoxColumn, spelled.box}},
            settingRow(from.rack, from.box));
    return plan.steps.size();
}

} // namespace rackbook
