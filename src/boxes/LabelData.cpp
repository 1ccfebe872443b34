// Reading what the labels window prints; see LabelData.h.
#include "boxes/LabelData.h"

#include "boxes/BoxMapData.h"
#include "boxes/BoxTexts.h"
#include "boxes/KeptGrids.h"
#include "boxes/PlaceColumns.h"
#include "db/Diagnostic.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/StockNames.h"

#include "BoxMap.h"
#include "NaturalOrder.h"

#include <algorithm>
#include <tuple>

namespace grids = rackbook::grids;

namespace {

// A negative or too large column gives the empty text, so a column labelColumnsAt did not find,
// left negative, prints as nothing.
std::string textAt(const std::vector<std::string>& texts, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < texts.size() ? texts[column] : "";
}

// Column 0 is taken as the key; the date is cut to its first ten characters, the time of day
// dropped.
LabelLine lineOf(const std::vector<std::string>& texts, const LabelColumnsAt& at) {
    return LabelLine{textAt(texts, 0), textAt(texts, at.describing),
                     textAt(texts, at.date).substr(0, 10)};
}

// A record read whole, every column as text.
std::vector<std::string> textsOf(const ResultColumns& row) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(row.count()));
    for (int i = 0; i < row.count(); ++i)
        texts.push_back(row.text(i));
    return texts;
}

using Records = std::vector<std::vector<std::string>>;

// The records of one box, in grid order, those outside the grid after them
// in natural order of their positions.
void sortInGrid(Records& records, const grids::Grid& grid) {
    // Records on the grid rank (0, row, column) and all others (1, 0, 0), so cells come row by row
    // before every position cellOf cannot place.
    auto rank = [&grid](const std::vector<std::string>& record) {
        const auto cell = grids::cellOf(grids::readPosition(record[3]), grid);
        return cell ? std::make_tuple(0, cell->row, cell->column) : std::make_tuple(1, 0, 0);
    };
    std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) {
        const auto ra = rank(a);
        const auto rb = rank(b);
        if (ra != rb)
            return ra < rb;
        // Equal ranks fall back to natural order of the position only outside the grid; records
        // sharing a cell keep the order they were read in.
        return std::get<0>(ra) == 1 && grids::naturalLess(a[3], b[3]);
    });
}

std::vector<std::string> positionsOf(const Records& records) {
    std::vector<std::string> positions;
    // The position is taken from the fourth column, as everywhere in this file.
    for (const auto& record : records)
        positions.push_back(record[3]);
    return positions;
}

// The records of a rack (of one box of it when `box` is not empty), grouped
// by box as the database compares names, the boxes in natural order.
struct PlaceRecords {
    std::vector<Records> boxes;
    KeptGrids kept;
    Alert alert;
};

PlaceRecords readPlaceRecords(const std::string& path, const PlaceColumns& place,
                              const std::string& rack, const std::string& box) {
    PlaceRecords read;
    OpenedConnection opened = openConnection(path, kLabelBoxMap);
    if (!opened.connection) {
        read.alert = opened.alert;
        return read;
    }
    std::string text = "SELECT * FROM " + std::string(kStockTable) + " WHERE " +
                       sqlName(place.rack) + " = " + quotedValue(rack);
    if (!box.empty())
        text += " AND " + sqlName(place.box) + " = " + quotedValue(box);
    Records all;
    read.alert = readBoxRows(*opened.connection, text, [&](const ResultColumns& row) {
        // Rows with fewer than four columns are left out, so record[2] and record[3], read later,
        // always exist.
        if (row.count() >= 4)
            all.push_back(textsOf(row));
        return true;
    });
    if (read.alert)
        return read;
    // Grouped as groupBoxes in BoxMapData.cpp does: a stable natural sort on the box column, then
    // a new group wherever sameName tells the box from the first record of the group before.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return grids::naturalLess(a[2], b[2]); });
    for (auto& record : all) {
        if (read.boxes.empty() || !grids::sameName(read.boxes.back().front()[2], record[2]))
            read.boxes.emplace_back();
        read.boxes.back().push_back(std::move(record));
    }
    // Kept grids are read only once the records were read, on the same connection.
    read.kept = readKeptGrids(*opened.connection, rack);
    return read;
}

grids::Grid gridOf(const KeptGrids& kept, const std::string& box, const Records& records) {
    // The box's own kept setting, the rack's setting and the records' positions decide the grid,
    // as on the box map.
    return grids::chooseGrid(kept.forBox(box), kept.rack, positionsOf(records)).grid;
}

} // namespace

LabelColumnsAt labelColumnsAt(const std::vector<std::string>& columnNames) {
    LabelColumnsAt at;
    // Columns 0 to 3 are the key and the place, so the search begins at 4; the first column
    // matching kDateColumn is the date, the first other named column the describing one. With
    // columns after the position named X, the date column and Y, describing is 4, date is 5 and Y
    // is unused.
    for (std::size_t c = 4; c < columnNames.size(); ++c) {
        if (grids::sameName(columnNames[c], kDateColumn)) {
            if (at.date < 0)
                at.date = static_cast<int>(c);
        } else if (at.describing < 0 && !columnNames[c].empty()) {
            at.describing = static_cast<int>(c);
        }
    }
    return at;
}

std::vector<LabelLine> labelLinesOf(const Records& records,
                                    const std::vector<std::string>& columnNames) {
    const LabelColumnsAt at = labelColumnsAt(columnNames);
    std::vector<LabelLine> lines;
    lines.reserve(records.size());
    for (const auto& record : records)
        lines.push_back(lineOf(record, at));
    return lines;
}

LabelRead readLabelsOfPlace(const std::string& path, const std::vector<std::string>& columnNames,
                            const std::string& rack, const std::string& box) {
    LabelRead read;
    const std::optional<PlaceColumns> place = placeColumns(columnNames);
    if (!place) {
        read.alert = kTooFewPlaceColumns;
        return read;
    }
    PlaceRecords records = readPlaceRecords(path, *place, rack, box);
    if (records.alert) {
        read.alert = records.alert;
        return read;
    }
    const LabelColumnsAt at = labelColumnsAt(columnNames);
    for (Records& inBox : records.boxes) {
        // Boxes follow in natural order and each box's records in its grid order; the grid is
        // looked up by the box name as its first record spells it, which exists because no group
        // is empty.
        sortInGrid(inBox, gridOf(records.kept, inBox.front()[2], inBox));
        for (const auto& record : inBox)
            read.lines.push_back(lineOf(record, at));
    }
    read.read = true;
    return read;
}

LabelRead readLabelsOfKeys(const std::string& path, const std::vector<std::string>& columnNames,
                           const std::vector<std::string>& keys) {
    LabelRead read;
    // Only a key column is needed here, checked by its name alone.
    if (columnNames.empty() || columnNames[0].empty()) {
        read.alert = kTooFewPlaceColumns;
        return read;
    }
    OpenedConnection opened = openConnection(path, kLabelBoxMap);
    if (!opened.connection) {
        read.alert = opened.alert;
        return read;
    }
    const LabelColumnsAt at = labelColumnsAt(columnNames);
    for (const std::string& key : keys) {
        bool found = false;
        // One statement per key, in the order given; only the first row of a key makes a line, and
        // a failing statement returns the lines read so far with read still false.
        read.alert = readBoxRows(*opened.connection,
                                 "SELECT * FROM " + std::string(kStockTable) + " WHERE " +
                                     sqlName(columnNames[0]) + " = " + quotedValue(key),
                                 [&](const ResultColumns& row) {
                                     if (!found)
                                         read.lines.push_back(lineOf(textsOf(row), at));
                                     found = true;
                                     return true;
                                 });
        if (read.alert)
            return read;
        // A key no row has is listed in missingKeys instead of a line.
        if (!found)
            read.missingKeys.push_back(key);
    }
    read.read = true;
    return read;
}

BoxSheetRead readBoxSheetData(const std::string& path, const std::vector<std::string>& columnNames,
                              const std::string& rack, const std::string& box) {
    BoxSheetRead sheet;
    // The rack and box start as given and are replaced below by the spelling of the last record
    // read.
    sheet.rack = rack;
    sheet.box = box;
    const std::optional<PlaceColumns> place = placeColumns(columnNames);
    if (!place) {
        sheet.alert = kTooFewPlaceColumns;
        return sheet;
    }
    PlaceRecords records = readPlaceRecords(path, *place, rack, box);
    if (records.alert) {
        sheet.alert = records.alert;
        return sheet;
    }
    const Records none;
    // A box without records gives a sheet with no lines, whose grid is what chooseGrid gives for
    // no positions.
    const Records& inBox = records.boxes.empty() ? none : records.boxes.front();
    sheet.grid = gridOf(records.kept, box, inBox);
    const LabelColumnsAt at = labelColumnsAt(columnNames);
    for (const auto& record : inBox) {
        // Each sheet line holds the key, the position and the describing text.
        sheet.records.push_back(SheetLine{record[0], record[3], textAt(record, at.describing)});
        sheet.rack = record[1];
        sheet.box = record[2];
    }
    sheet.read = true;
    return sheet;
}
