// What is where in a box: the records of a box laid out on its grid, the
// places that are free (in grid order: row by row, A1, A2, ..., A9, B1, ...),
// the records whose position lies outside the grid, and the places that two
// records claim.  And which grid a box has: its own setting, else its rack's,
// else the one its positions suggest.  Pure code for the program's box map
// and the tool's boxmap and free commands.
#pragma once

#include "BoxGrid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace rackbook::grids {

// Where a box's grid comes from.
enum class GridSource {
    Box,      // a setting for the box itself
    Rack,     // the setting for its rack
    Inferred, // inferGrid, from the positions in use
};

struct BoxGrid {
    Grid grid;
    GridSource source = GridSource::Inferred;
};

// The grid of a box whose records use `positions`: the box's own setting,
// else the rack's, else inferred.
BoxGrid chooseGrid(const std::optional<GridSetting>& boxSetting,
                   const std::optional<GridSetting>& rackSetting,
                   const std::vector<std::string>& positions);

// "inferred", "set for the box", "set for the rack".
std::string sourceText(GridSource source);

// The records of one box on its grid.  Records are named by their index in
// the list of positions the map was made from.
class BoxMap {
public:
    BoxMap(const Grid& grid, const std::vector<std::string>& positions);

    const Grid& grid() const { return grid_; }
    // The records at `cell`, in the order given (empty for a free place).
    const std::vector<std::size_t>& at(const Cell& cell) const;
    // The records whose position names no place of the grid, in the order
    // given.
    const std::vector<std::size_t>& outside() const { return outside_; }
    // Places holding at least one record, and the places holding two or
    // more (a clash; "a1" and "A1" are one place), in grid order.
    int usedPlaces() const;
    std::vector<Cell> clashes() const;
    // The free places in grid order, at most `count` of them.
    std::vector<Cell> freeCells(std::size_t count = static_cast<std::size_t>(-1)) const;

private:
    // The index in cells_ of a cell inside the grid.
    std::size_t indexOf(const Cell& cell) const;

    Grid grid_;
    std::vector<std::vector<std::size_t>> cells_; // row by row
    std::vector<std::size_t> outside_;
};

// A record's key made from its place: the three texts joined by "_".
std::string placeKey(const std::string& rack, const std::string& box, const std::string& position);

// One box as the free-place search sees it.
struct BoxPlaces {
    std::string rack;
    std::string box;
    Grid grid;
    std::vector<std::string> positions; // of its records
};

struct FreePlace {
    std::string rack;
    std::string box;
    std::string position;
    std::string key() const { return placeKey(rack, box, position); }
};

// The first `count` free places of `boxes`, boxes in natural order (rack,
// then box), places in grid order within each.
std::vector<FreePlace> freePlaces(std::vector<BoxPlaces> boxes, std::size_t count);

} // namespace rackbook::grids
