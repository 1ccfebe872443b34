// boxmap, free, move-box and grid: a box's grid as text, the free places in
// grid order, a whole box moved in one transaction, and the grid a box or a
// rack keeps.  The geometry is the grids library's, shared with the
// program's box map.
#include "commands/Commands.h"

#include "ToolError.h"
#include "boxes/StoreBoxes.h"
#include "commands/Arguments.h"
#include "db/Store.h"

#include "GridTable.h"

#include <algorithm>

namespace rackbook {

namespace {

// Pads on the left only; text already as wide or wider is returned whole.
std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The name of a grid's row as the box map prints it: its letter, or the
// first number of the row.
std::string rowName(const grids::Grid& grid, int row) {
    // With Numbers a row is named by its first place counted row by row: with 9 columns, row 2
    // prints 19. With letters, row 0 prints A.
    return grid.numbering == grids::Numbering::Numbers
               ? std::to_string(row * grid.columns + 1)
               : std::string(1, static_cast<char>('A' + row));
}

void printMap(const grids::BoxMap& map, const std::vector<grids::PlacedRecord>& records,
              std::ostream& out) {
    const grids::Grid& grid = map.grid();
    // The label column is as wide as the widest row name. A cell is as wide as the highest column
    // number: 12 columns give cells two wide.
    std::size_t labelWidth = 1;
    for (int r = 0; r < grid.rows; ++r)
        labelWidth = std::max(labelWidth, rowName(grid, r).size());
    const std::size_t cellWidth = std::to_string(grid.columns).size();
    out << std::string(labelWidth, ' ');
    for (int c = 0; c < grid.columns; ++c)
        out << ' ' << padLeft(std::to_string(c + 1), cellWidth);
    out << "\n";
    for (int r = 0; r < grid.rows; ++r) {
        out << padLeft(rowName(grid, r), labelWidth);
        for (int c = 0; c < grid.columns; ++c) {
            const std::size_t there = map.at(grids::Cell{r, c}).size();
            // "." is an empty place, "#" a place with one record, and "!" a place with more than
            // one.
            out << ' ' << padLeft(there == 0 ? "." : there == 1 ? "#" : "!", cellWidth);
        }
        out << "\n";
    }
    // clashes and outside give indexes into the positions the map was built from. These are in the
    // same order as `records`, so the keys can be looked up there.
    for (const grids::Cell& cell : map.clashes()) {
        out << "clash at " << grids::positionText(cell, grid) << ":";
        for (std::size_t record : map.at(cell))
            out << " " << records[record].key;
        out << "\n";
    }
    for (std::size_t record : map.outside())
        out << "outside the grid: \"" << records[record].position << "\" " << records[record].key
            << "\n";
    out << map.usedPlaces() << " of " << grid.places() << " places used\n";
}

// "R/B" as a box: one slash, a name on each side (a saved place holds no
// slash, so it cannot be part of a name).
grids::BoxName readBoxName(const std::string& command, const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size() ||
        text.find('/', slash + 1) != std::string::npos)
        throw UsageError(command + ": \"" + text + "\" is no box: write RACK/BOX");
    return grids::BoxName{text.substr(0, slash), text.substr(slash + 1)};
}

} // namespace

void boxmapCommand(const Words& args, std::ostream& out) {
    // Exactly three positionals: the database, the rack and the box.
    Arguments arguments("boxmap", args, {}, {}, 3, 3);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
    const PlaceNames names = placeNames(*store);
    const grids::BoxName box{arguments.positional(1), arguments.positional(2)};
    const std::vector<grids::PlacedRecord> records = readBoxRecords(*store, names, box, false);
    // The positions keep the order of the records, which printMap relies on to turn indexes back
    // into keys.
    std::vector<std::string> positions;
    positions.reserve(records.size());
    for (const grids::PlacedRecord& record : records)
        positions.push_back(record.position);
    const KeptSettings settings(*store);
    const grids::BoxGrid grid = settings.gridOf(box.rack, box.box, positions);
    printMap(grids::BoxMap(grid.grid, positions), records, out);
}

void freeCommand(const Words& args, std::ostream& out) {
    Arguments arguments("free", args, {"--rack", "--box", "--count"}, {}, 1, 1);
    // --count defaults to 1 and must lie between 1 and 1000000.
    const std::uint64_t count = arguments.number("--count", 1, 1, 1000000);
    std::unique_ptr<Store> store = openStore(arguments.positional(0), false);
    const PlaceNames names = placeNames(*store);
    const KeptSettings settings(*store);
    // Any of --rack and --box may be missing, which widens the search as readBoxes describes. At
    // most `count` places are asked for.
    const std::vector<grids::FreePlace> free = grids::freePlaces(
        readBoxes(*store, names, settings, arguments.value("--rack"), arguments.value("--box")),
        static_cast<std::size_t>(count));
    // Finding no free place is an error, not an empty listing.
    if (free.empty())
        throw ToolError(store->name() + ": no free place there");
    for (const grids::FreePlace& place : free)
        out << place.key() << "\n";
}

void moveBoxCommand(const Words& args, std::ostream& out) {
    Arguments arguments("move-box", args, {}, {}, 3, 3);
    // Both box names are checked before the store is opened, so a usage error never reaches the
    // database.
    const grids::BoxName from = readBoxName("move-box", arguments.positional(1));
    const grids::BoxName to = readBoxName("move-box", arguments.positional(2));
    std::unique_ptr<Store> store = openStore(arguments.positional(0), true);
    // The move and the commit go together: when moveBoxRecords throws, commit is never reached.
    store->begin();
    const std::size_t moved = moveBoxRecords(*store, from, to);
    store->commit();
    out << grids::movedText(moved, from, to) << " in " << store->name() << "\n";
}

void gridCommand(const Words& args, std::ostream& out) {
    Arguments arguments("grid", args, {}, {"--letters", "--numbers"}, 3, 4);
    // Three positionals (database, rack, size) set the rack's own grid. Four (database, rack, box,
    // size) set one box's grid.
    const bool forBox = arguments.positionalCount() == 4;
    const std::string& rack = arguments.positional(1);
    const std::string box = forBox ? arguments.positional(2) : grids::kWholeRack;
    const std::string& size = arguments.positional(forBox ? 3 : 2);
    if (arguments.flag("--letters") && arguments.flag("--numbers"))
        throw UsageError("grid: --letters and --numbers go separately");
    std::optional<grids::GridSetting> setting;
    // "auto" leaves `setting` empty, which removes the kept grid so the positions in use decide
    // it.
    if (size != "auto") {
        setting = grids::readGridSize(size);
        if (!setting)
            throw UsageError("grid: \"" + size +
                             "\" is no grid: write ROWSxCOLUMNS (for example 9x9) or auto");
        // The numbering flags only take effect with a size. With "auto" they are only checked
        // against each other.
        if (arguments.flag("--letters"))
            setting->numbering = grids::Numbering::Letters;
        if (arguments.flag("--numbers"))
            setting->numbering = grids::Numbering::Numbers;
        // The setting is checked before the store is opened, so a bad grid writes nothing.
        const std::string problem = grids::settingProblem(*setting);
        if (!problem.empty())
            throw UsageError("grid: " + problem);
    }
    std::unique_ptr<Store> store = openStore(arguments.positional(0), true);
    store->begin();
    const bool had = keepSetting(*store, rack, box, setting);
    store->commit();
    const std::string what = forBox ? "box " + rack + "/" + box : "rack " + rack;
    // A kept numbering is named in brackets; without one, only the size is printed.
    if (setting)
        out << "Kept the grid " << grids::gridSizeText(setting->rows, setting->columns)
            << (setting->numbering ? " (" + grids::numberingName(*setting->numbering) + ")" : "")
            << " for the " << what << " in " << store->name() << "\n";
    else
        out << (had ? "Removed the grid of the " : "No grid was kept for the ") << what << " in "
            << store->name() << ": it follows the positions in use\n";
}

} // namespace rackbook
