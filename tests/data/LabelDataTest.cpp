// The labels window's data step on a file and on the tests' server: the
// texts of a label (key, first describing column, date) for the records of
// a box or a rack in grid order, for keys typed in (the missing ones listed
// apart), and a box's records with the grid the box map shows for its sheet.
#include "support/FreezerDatabase.h"

#include "boxes/BoxMapData.h"
#include "boxes/KeptGrids.h"
#include "boxes/LabelData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using freezer::Record;
using freezer::Where;
namespace grids = rackbook::grids;

// Each record gives key, rack, box, place, describing text and date. The set covers several cases.
// One key holds an apostrophe and non-ASCII bytes. The place "door" is not a grid position. Box 10
// and box 2 test the box order within rack 1. 2_5_C1 sits in another rack, and some records have
// no date.
const std::vector<Record> kRecords = {
    {"1_3_B2", "1", "3", "B2", "BL21", "2004-01-01 00:00:00"},
    {"1_3_A1'\xC3\x9C", "1", "3", "A1", "K12", "2003-05-17 14:30:00"},
    {"1_3_door", "1", "3", "door", "DH5alpha", ""},
    {"1_10_A1", "1", "10", "A1", "K12", ""},
    {"1_2_A2", "1", "2", "A2", "TOP10", ""},
    {"2_5_C1", "2", "5", "C1", "TOP10", ""},
};

// Flattens each label line to "key | describing | date" so whole lists compare in one check.
std::vector<std::string> texts(const std::vector<LabelLine>& lines) {
    std::vector<std::string> out;
    for (const LabelLine& line : lines)
        out.push_back(line.key + " | " + line.describing + " | " + line.date);
    return out;
}

// The date column is found by name without regard to case ("dates_id" counts), and it can stand
// before or after the describing column. When no column follows the four place columns other than
// the date, describing is -1; with no date column, date is -1 too.
TEST(LabelColumns, TheFirstDescribingColumnIsTheFirstAfterThePlacesThatIsNotTheDate) {
    struct Case {
        std::vector<std::string> names;
        int describing;
        int date;
    };
    const std::vector<Case> cases = {
        {{"Key", "Rack", "Box", "Place", "Strain", "Dates_ID"}, 4, 5},
        {{"Key", "Rack", "Box", "Place", "dates_id", "Strain", "Note"}, 5, 4},
        {{"Key", "Rack", "Box", "Place", "Dates_ID"}, -1, 4},
        {{"Key", "Rack", "Box", "Place"}, -1, -1},
    };
    for (const Case& c : cases) {
        const LabelColumnsAt at = labelColumnsAt(c.names);
        // The name count is streamed to tell the failing case apart.
        EXPECT_EQ(at.describing, c.describing) << c.names.size();
        EXPECT_EQ(at.date, c.date) << c.names.size();
    }
}

// The lines keep the order of the records given, "b" before "a" although A1 precedes A2. Empty
// fields give empty texts, and a date with no time stays as it is.
TEST(LabelColumns, SelectedRecordsGiveTheirLabelsInTheirOrder) {
    const std::vector<std::string> names = {"Key", "Rack", "Box", "Place", "Dates_ID", "Strain"};
    const std::vector<std::vector<std::string>> records = {
        {"b", "1", "1", "A2", "2020-02-03", "K12"},
        {"a", "1", "1", "A1", "", ""},
    };
    EXPECT_EQ(texts(labelLinesOf(records, names)),
              (std::vector<std::string>{"b | K12 | 2020-02-03", "a |  | "}));
}

class LabelData : public ::testing::TestWithParam<Where> {
protected:
    // Each test gets a fresh database holding kRecords, built where the parameter says, on a file
    // or on the server.
    void SetUp() override { db = std::make_unique<freezer::Database>(GetParam(), kRecords); }
    std::unique_ptr<freezer::Database> db;
};

TEST_P(LabelData, ABoxOrARackIsReadInGridOrderBoxByBox) {
    // In box 1/3 the grid places come in grid order, A1 before B2, and the place outside the grid
    // comes last; dates are cut to the day, so 2003-05-17 14:30:00 shows as 2003-05-17.
    const LabelRead box = readLabelsOfPlace(db->location(), freezer::standardColumns(), "1", "3");
    ASSERT_TRUE(box.read) << box.alert.value_or("");
    EXPECT_EQ(texts(box.lines),
              (std::vector<std::string>{"1_3_A1'\xC3\x9C | K12 | 2003-05-17",
                                        "1_3_B2 | BL21 | 2004-01-01", "1_3_door | DH5alpha | "}));

    // An empty box reads a whole rack, box by box in numeric order: 2, 3, then 10, even though
    // "10" sorts before "2" as text.
    const LabelRead rack = readLabelsOfPlace(db->location(), freezer::standardColumns(), "1", "");
    ASSERT_TRUE(rack.read) << rack.alert.value_or("");
    std::vector<std::string> keys;
    for (const LabelLine& line : rack.lines)
        keys.push_back(line.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"1_2_A2", "1_3_A1'\xC3\x9C", "1_3_B2", "1_3_door",
                                              "1_10_A1"}));

    // A rack with no records is still a successful read, with no lines.
    const LabelRead none = readLabelsOfPlace(db->location(), freezer::standardColumns(), "7", "");
    ASSERT_TRUE(none.read);
    EXPECT_TRUE(none.lines.empty());
}

TEST_P(LabelData, KeysTypedInAreReadInTheirOrderAndTheMissingOnesListed) {
    // Keys are matched without regard to case, so "2_5_c1" finds 2_5_C1; lines carry the stored
    // key and follow the typed order, and keys that match nothing go to missingKeys instead of
    // failing the read.
    const LabelRead read = readLabelsOfKeys(db->location(), freezer::standardColumns(),
                                            {"2_5_c1", "nope", "1_3_A1'\xC3\x9C"});
    ASSERT_TRUE(read.read) << read.alert.value_or("");
    EXPECT_EQ(texts(read.lines), (std::vector<std::string>{"2_5_C1 | TOP10 | ",
                                                           "1_3_A1'\xC3\x9C | K12 | 2003-05-17"}));
    EXPECT_EQ(read.missingKeys, (std::vector<std::string>{"nope"}));
}

TEST_P(LabelData, ABoxSheetHasTheBoxMapsGridInferredOrKept) {
    const auto columns = freezer::standardColumns();
    const BoxSheetRead inferred = readBoxSheetData(db->location(), columns, "1", "3");
    ASSERT_TRUE(inferred.read) << inferred.alert.value_or("");
    // With no grid kept, the sheet's grid is the one the box map infers for the same box, so both
    // views always agree.
    EXPECT_EQ(inferred.grid, readBoxMap(db->location(), columns, "1", "3").grid.grid);
    ASSERT_EQ(inferred.records.size(), 3u);
    std::vector<std::string> placed;
    for (const SheetLine& line : inferred.records)
        placed.push_back(line.key + " " + line.position + " " + line.describing);
    // The sheet records are sorted before comparing because this check fixes no order for them.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::string>{"1_3_A1'\xC3\x9C A1 K12", "1_3_B2 B2 BL21",
                                                "1_3_door door DH5alpha"}));

    // The test requires keepGrid's result to test false before reading again; the kept 10 by 10
    // grid then replaces the inferred one in the sheet and in the box map alike.
    ASSERT_FALSE(keepGrid(db->location(), "1", "3", grids::GridSetting{10, 10, std::nullopt}));
    const BoxSheetRead kept = readBoxSheetData(db->location(), columns, "1", "3");
    ASSERT_TRUE(kept.read) << kept.alert.value_or("");
    EXPECT_EQ(kept.grid.rows, 10);
    EXPECT_EQ(kept.grid.columns, 10);
    EXPECT_EQ(kept.grid, readBoxMap(db->location(), columns, "1", "3").grid.grid);

    // A box without records keeps its name and has the grid of an empty box.
    const BoxSheetRead empty = readBoxSheetData(db->location(), columns, "1", "99");
    ASSERT_TRUE(empty.read);
    EXPECT_EQ(empty.box, "99");
    EXPECT_TRUE(empty.records.empty());
}

// Runs every LabelData test once on a file and once on the server, each run named by whereName.
INSTANTIATE_TEST_SUITE_P(FileAndServer, LabelData, ::testing::Values(Where::File, Where::Server),
                         freezer::whereName);

} // namespace
