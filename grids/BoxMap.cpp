// Boxes laid out on their grids; see BoxMap.h.
#include "BoxMap.h"

#include "NaturalOrder.h"

#include <algorithm>

namespace rackbook::grids {

// Precedence is the box's setting, then the rack's, then inference; a setting's size applies even
// when some positions lie outside it.
BoxGrid chooseGrid(const std::optional<GridSetting>& boxSetting,
                   const std::optional<GridSetting>& rackSetting,
                   const std::vector<std::string>& positions) {
    if (boxSetting)
        return BoxGrid{applySetting(*boxSetting, positions), GridSource::Box};
    if (rackSetting)
        return BoxGrid{applySetting(*rackSetting, positions), GridSource::Rack};
    return BoxGrid{inferGrid(positions), GridSource::Inferred};
}

std::string sourceText(GridSource source) {
    switch (source) {
    case GridSource::Box:
        return "set for the box";
    case GridSource::Rack:
        return "set for the rack";
    case GridSource::Inferred:
        break;
    }
    return "inferred";
}

BoxMap::BoxMap(const Grid& grid, const std::vector<std::string>& positions)
    : grid_(grid), cells_(static_cast<std::size_t>(std::max(0, grid.places()))) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Each record lands in exactly one list: its cell's, or outside_ when its text names no
        // place or is of the other numbering than the grid.
        const std::optional<Cell> cell = cellOf(readPosition(positions[i]), grid_);
        if (cell)
            cells_[indexOf(*cell)].push_back(i);
        else
            outside_.push_back(i);
    }
}

std::size_t BoxMap::indexOf(const Cell& cell) const {
    return static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(grid_.columns) +
           static_cast<std::size_t>(cell.column);
}

const std::vector<std::size_t>& BoxMap::at(const Cell& cell) const {
    static const std::vector<std::size_t> none;
    // Cells beyond the grid get a shared empty list, so the returned reference stays valid for
    // callers.
    if (cell.row < 0 || cell.column < 0 || cell.row >= grid_.rows || cell.column >= grid_.columns)
        return none;
    return cells_[indexOf(cell)];
}

int BoxMap::usedPlaces() const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(),
                                          [](const auto& records) { return !records.empty(); }));
}

std::vector<Cell> BoxMap::clashes() const {
    std::vector<Cell> found;
    // Index i maps back as i / columns and i % columns: with 9 columns, 10 is row 1, column 1,
    // that is B2.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].size() > 1)
            found.push_back(
                Cell{static_cast<int>(i) / grid_.columns, static_cast<int>(i) % grid_.columns});
    return found;
}

std::vector<Cell> BoxMap::freeCells(std::size_t count) const {
    std::vector<Cell> found;
    // Stops as soon as count cells are found; the default count takes every free place.
    for (std::size_t i = 0; i < cells_.size() && found.size() < count; ++i)
        if (cells_[i].empty())
            found.push_back(
                Cell{static_cast<int>(i) / grid_.columns, static_cast<int>(i) % grid_.columns});
    return found;
}

std::string placeKey(const std::string& rack, const std::string& box, const std::string& position) {
    return rack + "_" + box + "_" + position;
}

std::vector<FreePlace> freePlaces(std::vector<BoxPlaces> boxes, std::size_t count) {
    // The rack decides whenever compareNatural returns nonzero; only equal racks fall through to
    // the box order. The list is taken by value, so the caller's order is untouched.
    std::sort(boxes.begin(), boxes.end(), [](const BoxPlaces& a, const BoxPlaces& b) {
        if (const int c = compareNatural(a.rack, b.rack))
            return c < 0;
        return naturalLess(a.box, b.box);
    });
    std::vector<FreePlace> found;
    for (const BoxPlaces& box : boxes) {
        if (found.size() >= count)
            break;
        const BoxMap map(box.grid, box.positions);
        // Each box is asked only for what is still missing, so the result is never longer than
        // count; a count of 0 yields no place.
        for (const Cell& cell : map.freeCells(count - found.size()))
            found.push_back(FreePlace{box.rack, box.box, positionText(cell, box.grid)});
    }
    return found;
}

} // namespace rackbook::grids
