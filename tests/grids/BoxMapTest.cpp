// Boxes on their grids: which grid a box has, what is where, clashes,
// records outside the grid, and free places in grid order across boxes.
#include "BoxMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rackbook::grids;

namespace {

// Names each cell in the grid's own numbering, so the expectations read as positions.
std::vector<std::string> texts(const std::vector<Cell>& cells, const Grid& grid) {
    std::vector<std::string> out;
    for (const Cell& cell : cells)
        out.push_back(positionText(cell, grid));
    return out;
}

// The box's own setting wins over the rack's, and inference is used only when neither is set. A
// setting without numbering still takes Letters from A1 and C5.
TEST(ChooseGrid, TheBoxsOwnSettingThenTheRacksThenInference) {
    const GridSetting box{10, 10, std::nullopt};
    const GridSetting rack{8, 12, Numbering::Letters};
    const std::vector<std::string> positions = {"A1", "C5"};
    const struct {
        std::optional<GridSetting> box, rack;
        Grid grid;
        GridSource source;
    } cases[] = {
        {box, rack, {10, 10, Numbering::Letters}, GridSource::Box},
        {std::nullopt, rack, {8, 12, Numbering::Letters}, GridSource::Rack},
        {std::nullopt, std::nullopt, {9, 9, Numbering::Letters}, GridSource::Inferred},
    };
    for (const auto& c : cases) {
        const BoxGrid chosen = chooseGrid(c.box, c.rack, positions);
        EXPECT_EQ(chosen.grid, c.grid) << sourceText(c.source);
        EXPECT_EQ(chosen.source, c.source);
    }
}

TEST(BoxMap, PlacesRecordsListsTheOnesOutsideAndShowsClashes) {
    const Grid grid{9, 9, Numbering::Letters};
    // 0 1 2 3 4 5 6
    const std::vector<std::string> positions = {"A1", "a1", "B2", "A10", "fridge door", "I9", "5"};
    // The map records each position by its index in the list.
    const BoxMap map(grid, positions);
    // A1 and a1 name the same cell, so both indexes land there and make a clash.
    EXPECT_EQ(map.at(Cell{0, 0}), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(map.at(Cell{1, 1}), (std::vector<std::size_t>{2}));
    EXPECT_EQ(map.at(Cell{8, 8}), (std::vector<std::size_t>{5}));
    EXPECT_TRUE(map.at(Cell{0, 1}).empty());
    EXPECT_TRUE(map.at(Cell{9, 0}).empty()) << "outside the grid is no place";
    // A10 lies past column 9, the fridge door text names no place, and 5 is a number in a letter
    // grid.
    EXPECT_EQ(map.outside(), (std::vector<std::size_t>{3, 4, 6}));
    // Places are counted by cell, not by record: A1, B2 and I9 give 3.
    EXPECT_EQ(map.usedPlaces(), 3);
    EXPECT_EQ(texts(map.clashes(), grid), (std::vector<std::string>{"A1"}));
    // Free cells come in row-by-row order and stop after the count. With no count, all 81 − 3 are
    // returned.
    EXPECT_EQ(texts(map.freeCells(4), grid), (std::vector<std::string>{"A2", "A3", "A4", "A5"}));
    EXPECT_EQ(map.freeCells().size(), 81u - 3u);
}

TEST(BoxMap, NumberedBoxesCountRowByRow) {
    const Grid grid{10, 10, Numbering::Numbers};
    // A1 is a letter position and so lies outside a numbered grid.
    const BoxMap map(grid, {"1", "2", "11", "100", "A1"});
    EXPECT_EQ(map.usedPlaces(), 4);
    EXPECT_EQ(map.at(Cell{1, 0}), (std::vector<std::size_t>{2}));
    EXPECT_EQ(map.outside(), (std::vector<std::size_t>{4}));
    EXPECT_EQ(texts(map.freeCells(3), grid), (std::vector<std::string>{"3", "4", "5"}));
}

// Racks are taken in natural order, so 2 comes before 10. Within a rack, boxes follow natural
// order: 9, b, B2, with the full box 10 giving nothing. In box 9, a2 fills A2 and the fridge door
// text fills nothing. Keys are rack_box_position, and the count caps the list, so 100 yields all
// nine free places.
TEST(FreePlaces, BoxesInNaturalOrderPlacesInGridOrder) {
    const Grid small{1, 3, Numbering::Letters};
    std::vector<BoxPlaces> boxes = {
        {"10", "1", small, {}},
        {"2", "b", small, {"A1"}},
        {"2", "10", small, {"A1", "A2", "A3"}}, // full
        {"2", "9", small, {"a2", "fridge door"}},
        {"2", "B2", Grid{2, 2, Numbering::Numbers}, {"1", "3"}},
    };
    const struct {
        std::size_t count;
        std::vector<std::string> keys;
    } cases[] = {
        {0, {}},
        {1, {"2_9_A1"}},
        {3, {"2_9_A1", "2_9_A3", "2_b_A2"}},
        {6, {"2_9_A1", "2_9_A3", "2_b_A2", "2_b_A3", "2_B2_2", "2_B2_4"}},
        {100,
         {"2_9_A1", "2_9_A3", "2_b_A2", "2_b_A3", "2_B2_2", "2_B2_4", "10_1_A1", "10_1_A2",
          "10_1_A3"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> keys;
        for (const FreePlace& place : freePlaces(boxes, c.count))
            keys.push_back(place.key());
        EXPECT_EQ(keys, c.keys) << c.count;
    }
}

} // namespace
