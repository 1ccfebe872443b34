// Reading racks, boxes and their records for the box map.
#include "boxes/BoxMapData.h"

#include "boxes/BoxTexts.h"
#include "boxes/PlaceColumns.h"
#include "db/Diagnostic.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/StockNames.h"

#include "NaturalOrder.h"

#include <algorithm>

namespace grids = rackbook::grids;

namespace {

// The boxes of the rack from the (box, position) pairs of its records,
// grouped as the database compares names, in natural order.
std::vector<RackBox> groupBoxes(std::vector<std::pair<std::string, std::string>> pairs) {
    // Names the database takes for one box sort next to each other.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        // The sort is stable, so pairs that naturalLess does not order keep the order the rows
        // were read in.
        return grids::naturalLess(a.first, b.first);
    });
    std::vector<RackBox> boxes;
    for (auto& [box, position] : pairs) {
        // A box begins wherever sameName tells the name from the box before, with its grid and
        // usedPlaces left for chooseGrids; sorted pairs (B1, A1), (B1, A2), (B2, A1) give box B1
        // with positions A1 and A2, then box B2 with A1.
        if (boxes.empty() || !grids::sameName(boxes.back().box, box))
            boxes.push_back(RackBox{box, {}, {}, 0});
        boxes.back().positions.push_back(std::move(position));
    }
    return boxes;
}

// Must follow groupBoxes: the grid comes from chooseGrid with the box's own kept setting, the
// rack's kept setting and the box's positions, and usedPlaces counts the places BoxMap finds used
// on that grid.
void chooseGrids(std::vector<RackBox>& boxes, const KeptGrids& kept) {
    for (RackBox& box : boxes) {
        box.grid = grids::chooseGrid(kept.forBox(box.box), kept.rack, box.positions);
        box.usedPlaces = grids::BoxMap(box.grid.grid, box.positions).usedPlaces();
    }
}

// Only the column at dateColumn is cut: its first ten characters stay in texts and timeOfDayPart
// of the whole text goes to storedTimeOfDay; a shorter text stays whole, since substr stops at its
// end.
MapRecord listedRecord(const ResultColumns& row, int columns, int dateColumn) {
    MapRecord record;
    record.texts.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        std::string_view text = row.view(i);
        if (i == dateColumn) {
            record.storedTimeOfDay = std::string(timeOfDayPart(text));
            text = text.substr(0, 10);
        }
        record.texts.emplace_back(text);
    }
    return record;
}

} // namespace

Alert readBoxRows(const DbConnection& connection, const std::string& text, const RowReader& onRow) {
    Query query(connection, text);
    if (!query.executed())
        return boxMapFailed(statementDiagnostic(query.statement()).message);
    const int columns = query.columnCount();
    if (query.readRows(columns, onRow) == QueryEnd::FetchFailed)
        return boxMapFailed("the rows stopped early");
    return std::nullopt;
}

RackList readRacks(const std::string& path, const std::vector<std::string>& columnNames) {
    RackList list;
    const std::optional<PlaceColumns> place = placeColumns(columnNames);
    if (!place) {
        list.alert = kTooFewPlaceColumns;
        return list;
    }
    OpenedConnection opened = openConnection(path, kLabelBoxMap);
    if (!opened.connection) {
        list.alert = opened.alert;
        return list;
    }
    const std::string text = "SELECT DISTINCT " + sqlName(place->rack) + " FROM " + kStockTable;
    // NULL racks are skipped, and the list is sorted by sortNaturalUnique whether or not an alert
    // was set.
    list.alert = readBoxRows(*opened.connection, text, [&](const ResultColumns& row) {
        if (!row.isNull(0))
            list.racks.push_back(row.text(0));
        return true;
    });
    grids::sortNaturalUnique(list.racks);
    return list;
}

BoxMapData readBoxMap(const std::string& path, const std::vector<std::string>& columnNames,
                      const std::string& rack, const std::string& box) {
    BoxMapData data;
    const std::optional<PlaceColumns> place = placeColumns(columnNames);
    if (!place) {
        data.alert = kTooFewPlaceColumns;
        return data;
    }
    OpenedConnection opened = openConnection(path, kLabelBoxMap);
    if (!opened.connection) {
        data.alert = opened.alert;
        return data;
    }
    const DbConnection& connection = *opened.connection;
    const std::string inRack = " FROM " + std::string(kStockTable) + " WHERE " +
                               sqlName(place->rack) + " = " + quotedValue(rack);
    std::vector<std::pair<std::string, std::string>> pairs;
    data.alert = readBoxRows(
        connection, "SELECT " + sqlName(place->box) + ", " + sqlName(place->position) + inRack,
        [&](const ResultColumns& row) {
            if (!row.isNull(0))
                pairs.emplace_back(row.text(0), row.text(1));
            return true;
        });
    // A failed first statement ends the read here, with read still false and no boxes.
    if (data.alert)
        return data;
    data.boxes = groupBoxes(std::move(pairs));
    // Kept grids are read on the same connection; a StockGrids that cannot be read leaves
    // gridsFound false and the settings empty.
    const KeptGrids kept = readKeptGrids(connection, rack);
    data.gridsFound = kept.tableFound;
    chooseGrids(data.boxes, kept);

    data.box = box.empty() && !data.boxes.empty() ? data.boxes.front().box : box;
    const int dateColumn = dateColumnIndex(columnNames);
    std::vector<std::string> positions;
    data.alert = readBoxRows(connection,
                             "SELECT *" + inRack + " AND " + sqlName(place->box) + " = " +
                                 quotedValue(data.box),
                             [&](const ResultColumns& row) {
                                 // SELECT * gives every column, so row.count() is the width; the
                                 // fourth column is taken as the record's position.
                                 data.records.push_back(listedRecord(row, row.count(), dateColumn));
                                 positions.push_back(row.text(3));
                                 return true;
                             });
    if (data.alert)
        return data;
    // The shown box's grid is chosen from the positions of the records the second statement read,
    // not from data.boxes.
    data.grid = grids::chooseGrid(kept.forBox(data.box), kept.rack, positions);
    data.read = true;
    return data;
}
