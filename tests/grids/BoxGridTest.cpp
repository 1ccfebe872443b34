// Positions read as places, grids inferred from the positions in use, grid
// sizes as typed, the natural order of racks and boxes, and the kept grids
// read back.
#include "BoxGrid.h"
#include "GridTable.h"
#include "NaturalOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rackbook::grids;

namespace {

using Form = Position::Form;

// Letter positions give row = letter (A = 0, case ignored) and column = number − 1, with blanks
// and leading zeros allowed. Number positions keep the typed number and leave row and column at 0.
// The cases bracket the accepted ranges: Z1000 and 10000 are read, while A1001, 10001, 0 and A0
// are not. Anything else, including a non-ASCII letter, is Other with all fields 0.
TEST(Positions, LettersAreRowsNumbersColumnsAndNumbersAloneCountRowByRow) {
    const struct {
        const char* text;
        Form form;
        int row, column, number;
    } cases[] = {
        {"A1", Form::Letter, 0, 0, 0},
        {"a1", Form::Letter, 0, 0, 0},
        {"h12", Form::Letter, 7, 11, 0},
        {"I9", Form::Letter, 8, 8, 0},
        {"A01", Form::Letter, 0, 0, 0},
        {" B3 ", Form::Letter, 1, 2, 0},
        {"Z1000", Form::Letter, 25, 999, 0},
        {"1", Form::Number, 0, 0, 1},
        {"100", Form::Number, 0, 0, 100},
        {"007", Form::Number, 0, 0, 7},
        {"A0", Form::Other, 0, 0, 0},
        {"A1001", Form::Other, 0, 0, 0},
        {"0", Form::Other, 0, 0, 0},
        {"10001", Form::Other, 0, 0, 0},
        {"fridge door", Form::Other, 0, 0, 0},
        {"", Form::Other, 0, 0, 0},
        {"AB1", Form::Other, 0, 0, 0},
        {"A-1", Form::Other, 0, 0, 0},
        {"1A", Form::Other, 0, 0, 0},
        {"\xc3\x84"
         "1",
         Form::Other, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Position p = readPosition(c.text);
        EXPECT_EQ(p.form, c.form) << '"' << c.text << '"';
        EXPECT_EQ(p.row, c.row) << c.text;
        EXPECT_EQ(p.column, c.column) << c.text;
        EXPECT_EQ(p.number, c.number) << c.text;
    }
}

// A letter grid takes only letter positions within its rows and columns. A number grid counts row
// by row, so n falls at row (n−1)/columns and column (n−1)%columns. For example, 11 in a 10 × 10
// grid gives 10/10 = row 1 and 10%10 = column 0, and 101 falls past the last cell.
TEST(Positions, NameACellOnlyInAGridOfTheirNumberingAndSize) {
    const Grid letters{9, 9, Numbering::Letters};
    const Grid numbers{10, 10, Numbering::Numbers};
    const struct {
        const char* text;
        Grid grid;
        bool inside;
        int row, column;
    } cases[] = {
        {"A1", letters, true, 0, 0},   {"i9", letters, true, 8, 8},
        {"A10", letters, false, 0, 0}, {"J1", letters, false, 0, 0},
        {"5", letters, false, 0, 0},   {"1", numbers, true, 0, 0},
        {"10", numbers, true, 0, 9},   {"11", numbers, true, 1, 0},
        {"100", numbers, true, 9, 9},  {"101", numbers, false, 0, 0},
        {"A1", numbers, false, 0, 0},  {"fridge door", letters, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto cell = cellOf(readPosition(c.text), c.grid);
        ASSERT_EQ(cell.has_value(), c.inside) << c.text;
        if (cell) {
            EXPECT_EQ(cell->row, c.row) << c.text;
            EXPECT_EQ(cell->column, c.column) << c.text;
            // Naming the found cell in the grid's own numbering must read back as the same form.
            EXPECT_EQ(readPosition(positionText(*cell, c.grid)).form, readPosition(c.text).form);
        }
    }
    // Names are written with an upper-case row letter, even when the input was lower case.
    EXPECT_EQ(positionText(Cell{7, 11}, Grid{8, 12, Numbering::Letters}), "H12");
    EXPECT_EQ(positionText(Cell{1, 0}, numbers), "11");
}

// The expected grids imply the order in which usual grids are tried: 9 × 9, then 10 × 10, then 8 ×
// 12, then 13 × 13. A10 skips 8 × 12 because 10 × 10 already holds it, and I12 skips 8 × 12
// because it needs nine rows. Letter positions that fit no usual grid get exactly the highest row
// and column used, as A20 and C2 give 3 × 20. An empty or placeless list falls back to 9 × 9
// letters.
TEST(Inference, TheFirstUsualGridThatHoldsThePositionsOtherwiseExactlyTheirsUsed) {
    const struct {
        std::vector<std::string> positions;
        Grid grid;
    } cases[] = {
        {{}, {9, 9, Numbering::Letters}},
        {{"A1", "B2"}, {9, 9, Numbering::Letters}},
        {{"I9"}, {9, 9, Numbering::Letters}},
        {{"A10"}, {10, 10, Numbering::Letters}},
        {{"J1"}, {10, 10, Numbering::Letters}},
        {{"h12"}, {8, 12, Numbering::Letters}},
        {{"A11", "H1"}, {8, 12, Numbering::Letters}},
        {{"A11", "I1"}, {13, 13, Numbering::Letters}},
        {{"A14", "B1"}, {2, 14, Numbering::Letters}},
        {{"K11"}, {13, 13, Numbering::Letters}},
        {{"M13"}, {13, 13, Numbering::Letters}},
        {{"N1"}, {14, 1, Numbering::Letters}},
        {{"A20", "C2"}, {3, 20, Numbering::Letters}},
        {{"I12"}, {13, 13, Numbering::Letters}},
        {{"1", "81"}, {9, 9, Numbering::Numbers}},
        {{"82"}, {10, 10, Numbering::Numbers}},
        {{"100"}, {10, 10, Numbering::Numbers}},
        {{"101"}, {13, 13, Numbering::Numbers}},
        {{"169"}, {13, 13, Numbering::Numbers}},
        {{"170"}, {13, 14, Numbering::Numbers}},
        {{"400"}, {20, 20, Numbering::Numbers}},
        // The numbering most positions use; the rest lie outside.
        {{"1", "2", "A12"}, {9, 9, Numbering::Numbers}},
        {{"1", "A1", "A10"}, {10, 10, Numbering::Letters}},
        {{"1", "A1"}, {9, 9, Numbering::Letters}},
        // Texts that name no place do not count.
        {{"fridge door", "A10"}, {10, 10, Numbering::Letters}},
        {{"fridge door"}, {9, 9, Numbering::Letters}},
    };
    for (const auto& c : cases) {
        // Joins the positions with blanks only for the failure message.
        std::string shown;
        for (const std::string& p : c.positions)
            shown += p + " ";
        EXPECT_EQ(inferGrid(c.positions), c.grid)
            << shown << "-> " << gridDescription(inferGrid(c.positions));
    }
}

// Rows and columns may be separated by x, X or the UTF-8 multiplication sign, with blanks around
// them. The limits are bracketed by 100x100 and 1000x10 being accepted while 101x100 and 1001x1
// are refused.
TEST(GridSizes, AreReadAsRowsTimesColumnsWithinTheLimits) {
    const struct {
        const char* text;
        int rows, columns; // 0: refused
    } cases[] = {
        {"9x9", 9, 9},
        {"8 x 12", 8, 12},
        {"10X10", 10, 10},
        {"13\xc3\x97"
         "13",
         13, 13},
        {" 1x1 ", 1, 1},
        {"100x100", 100, 100},
        {"1000x10", 1000, 10},
        {"x9", 0, 0},
        {"9x", 0, 0},
        {"0x9", 0, 0},
        {"9", 0, 0},
        {"101x100", 0, 0},
        {"1001x1", 0, 0},
        {"a x b", 0, 0},
        {"", 0, 0},
        {"9x9x9", 0, 0},
    };
    for (const auto& c : cases) {
        const auto setting = readGridSize(c.text);
        // A rows value of 0 in the table marks an expected refusal.
        ASSERT_EQ(setting.has_value(), c.rows > 0) << c.text;
        if (setting) {
            EXPECT_EQ(setting->rows, c.rows) << c.text;
            EXPECT_EQ(setting->columns, c.columns) << c.text;
            // A typed size never sets the numbering, and writing the size back as text reads back
            // to the same setting.
            EXPECT_FALSE(setting->numbering) << c.text;
            EXPECT_EQ(readGridSize(gridSizeText(c.rows, c.columns)), setting);
        }
    }
}

// Twenty-six letter rows end at Z. A 27-row setting is a problem unless it is set to Numbers,
// because without numbering it could still be given letters.
TEST(GridSizes, LetterRowsEndAtZAndASettingWithoutNumberingFollowsThePositions) {
    GridSetting tall{27, 4, std::nullopt};
    EXPECT_NE(settingProblem(tall), "");
    tall.numbering = Numbering::Numbers;
    EXPECT_EQ(settingProblem(tall), "");
    EXPECT_EQ(settingProblem(GridSetting{26, 4, Numbering::Letters}), "");

    const GridSetting tenByTen{10, 10, std::nullopt};
    // A setting with no numbering takes it from the positions, while a set numbering wins even
    // over numbered positions.
    EXPECT_EQ(applySetting(tenByTen, {"1", "5"}), (Grid{10, 10, Numbering::Numbers}));
    EXPECT_EQ(applySetting(tenByTen, {"A1"}), (Grid{10, 10, Numbering::Letters}));
    EXPECT_EQ(applySetting(GridSetting{10, 10, Numbering::Letters}, {"1"}),
              (Grid{10, 10, Numbering::Letters}));
    EXPECT_EQ(gridDescription(Grid{10, 10, Numbering::Numbers}), "10 x 10, 1 .. 100");
    EXPECT_EQ(gridDescription(Grid{8, 12, Numbering::Letters}), "8 x 12, A1 .. H12");
    EXPECT_EQ(readNumbering("Numbers"), Numbering::Numbers);
    EXPECT_EQ(readNumbering(numberingName(Numbering::Letters)), Numbering::Letters);
    EXPECT_FALSE(readNumbering("roman"));
}

// Digit runs compare by value, and 1 sorts before 01. Letters compare without regard to case, with
// upper case first on a tie; A then a shows this, and the 10a, 10B, 10c run shows case being
// ignored. The empty name comes first.
TEST(NaturalOrder, NumbersByValueTextWithoutRegardToCase) {
    // Each name comes before the next.
    const std::vector<std::string> ordered = {
        "",  "1", "01", "2",   "9", "10",    "10a",    "10B",    "10c",     "100",
        "A", "a", "a2", "A10", "b", "Box 2", "Box 10", "box 10", "freezer", "rack_1",
    };
    // Both directions are checked, so each pair must order consistently.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(compareNatural(ordered[i], ordered[i + 1]), 0)
            << '"' << ordered[i] << "\" < \"" << ordered[i + 1] << '"';
        EXPECT_GT(compareNatural(ordered[i + 1], ordered[i]), 0) << ordered[i];
    }
    EXPECT_EQ(compareNatural("box 7", "box 7"), 0);

    // Names that compare equal count as duplicates, so only the first of each sorted run is kept:
    // B survives from b, B, b.
    std::vector<std::string> names = {"10", "b", "B", "2", "a", "1", "b"};
    sortNaturalUnique(names);
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10", "a", "B"}));
    EXPECT_TRUE(sameName("Rack A", "rack a"));
    EXPECT_FALSE(sameName("01", "1"));
}

} // namespace

namespace {

// Stored sizes are texts: 8.0 counts as a whole number, but 9.5, empty or non-numeric text is
// refused. The numbering is read without regard to case, and an empty one counts as none. Thirty
// or 27 rows are refused unless set to numbers, since letter rows end at Z, and 200 × 200 is
// beyond the size limits.
TEST(GridTable, StoredRowsReadBackAsSettingsOrNotAtAll) {
    const std::optional<std::string> none;
    const struct {
        const char* rows;
        const char* columns;
        std::optional<std::string> numbering;
        std::optional<GridSetting> setting;
    } cases[] = {
        {"9", "9", none, GridSetting{9, 9, std::nullopt}},
        {"10", "10", std::string("numbers"), GridSetting{10, 10, Numbering::Numbers}},
        {"8.0", "12", std::string("Letters"), GridSetting{8, 12, Numbering::Letters}},
        {"9", "9", std::string(""), GridSetting{9, 9, std::nullopt}},
        {"30", "2", std::string("numbers"), GridSetting{30, 2, Numbering::Numbers}},
        {"30", "2", none, std::nullopt},
        {"27", "2", std::string("letters"), std::nullopt},
        {"0", "9", none, std::nullopt},
        {"9.5", "9", none, std::nullopt},
        {"abc", "9", none, std::nullopt},
        {"", "9", none, std::nullopt},
        {"200", "200", std::string("numbers"), std::nullopt},
        {"9", "9", std::string("roman"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingFromRow(c.rows, c.columns, c.numbering), c.setting)
            << c.rows << " x " << c.columns;
    EXPECT_EQ(createGridTableSql(),
              "CREATE TABLE StockGrids (Rack TEXT(100) NOT NULL, Box TEXT(100) NOT NULL, "
              "GridRows LONG NOT NULL, GridColumns LONG NOT NULL, Numbering TEXT(10), "
              "CONSTRAINT StockGridsKey PRIMARY KEY (Rack, Box))");
}

} // namespace
