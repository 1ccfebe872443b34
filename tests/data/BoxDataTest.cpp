// The box map's data steps on a file and on the tests' server: racks and
// boxes in natural order with their grids and records, grids kept in
// StockGrids (made on first use, refused to an account that may not make
// it), and a box's move: keys and places together, kept in the history,
// refused whole and changing nothing, and meeting another bench's change of
// one of its records.
#include "support/FreezerDatabase.h"

#include "boxes/BoxMapData.h"
#include "boxes/KeptGrids.h"
#include "boxes/MoveBox.h"

#include "GridTable.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using freezer::Record;
using freezer::Where;
namespace grids = rackbook::grids;

const std::vector<Record> kRecords = {
    {"1_3_A1", "1", "3", "A1", "K12", "2003-05-17 14:30:00"},
    {"1_3_B2", "1", "3", "b2", "BL21", "2004-01-01 00:00:00"},
    {"1_3_A01", "1", "3", "A01", "DH5alpha", ""},
    {"1_3_fridge door", "1", "3", "fridge door", "K12", ""},
    {"1_10_A1", "1", "10", "A1", "K12", ""},
    {"1_2_A10", "1", "2", "A10", "K12", ""},
    {"10_1_A1", "10", "1", "A1", "K12", ""},
    {"2_5_C1", "2", "5", "C1", "TOP10", ""},
};

class BoxData : public ::testing::TestWithParam<Where> {
protected:
    void SetUp() override { db = std::make_unique<freezer::Database>(GetParam(), kRecords); }

    MoveOutcome move(const grids::BoxName& from, const grids::BoxName& to) {
        return moveBox(MoveRequest{db->location(), freezer::standardColumns(), from, to});
    }

    std::unique_ptr<freezer::Database> db;
};

TEST_P(BoxData, ReadsRacksBoxesAndRecordsInNaturalOrder) {
    const RackList racks = readRacks(db->location(), freezer::standardColumns());
    ASSERT_FALSE(racks.alert) << *racks.alert;
    EXPECT_EQ(racks.racks, (std::vector<std::string>{"1", "2", "10"}));

    const BoxMapData map = readBoxMap(db->location(), freezer::standardColumns(), "1", "3");
    ASSERT_TRUE(map.read) << map.alert.value_or("");
    std::vector<std::string> boxes;
    for (const RackBox& box : map.boxes)
        boxes.push_back(box.box + ": " + std::to_string(box.usedPlaces) + " of " +
                        std::to_string(box.grid.grid.places()));
    EXPECT_EQ(boxes, (std::vector<std::string>{"2: 1 of 100", "3: 2 of 81", "10: 1 of 81"}));
    EXPECT_EQ(map.box, "3");
    EXPECT_EQ(map.grid.grid, (grids::Grid{9, 9, grids::Numbering::Letters}));
    EXPECT_EQ(map.grid.source, grids::GridSource::Inferred);
    ASSERT_EQ(map.records.size(), 4u);
    // As the result table holds a record: the date cut to its day, the time
    // kept beside it, NULL as the empty text.
    const MapRecord& first = map.records.front();
    EXPECT_EQ(first.texts.size(), freezer::standardColumns().size());
    EXPECT_EQ(first.texts[0], "1_3_A1");
    EXPECT_EQ(first.texts[9], "2003-05-17");
    EXPECT_EQ(first.storedTimeOfDay, " 14:30:00");
    EXPECT_EQ(first.texts[10], "");

    // No box given: the rack's first; a box without records: empty.
    EXPECT_EQ(readBoxMap(db->location(), freezer::standardColumns(), "1", "").box, "2");
    const BoxMapData empty = readBoxMap(db->location(), freezer::standardColumns(), "7", "x");
    ASSERT_TRUE(empty.read);
    EXPECT_TRUE(empty.records.empty());
    EXPECT_TRUE(empty.boxes.empty());
}

TEST_P(BoxData, AGridIsKeptOnFirstUseAndTheBoxesFollowIt) {
    EXPECT_FALSE(readBoxMap(db->location(), freezer::standardColumns(), "1", "3").gridsFound);
    const grids::GridSetting tenByTen{10, 10, std::nullopt};
    ASSERT_FALSE(keepGrid(db->location(), "1", "3", tenByTen));
    ASSERT_FALSE(keepGrid(db->location(), "1", grids::kWholeRack,
                          grids::GridSetting{8, 12, grids::Numbering::Letters}));
    const BoxMapData three = readBoxMap(db->location(), freezer::standardColumns(), "1", "3");
    EXPECT_TRUE(three.gridsFound);
    EXPECT_EQ(three.grid.grid, (grids::Grid{10, 10, grids::Numbering::Letters}));
    EXPECT_EQ(three.grid.source, grids::GridSource::Box);
    const BoxMapData ten = readBoxMap(db->location(), freezer::standardColumns(), "1", "10");
    EXPECT_EQ(ten.grid.grid, (grids::Grid{8, 12, grids::Numbering::Letters}));
    EXPECT_EQ(ten.grid.source, grids::GridSource::Rack);
    // Kept again: replaced, not doubled; removed: inferred again.
    ASSERT_FALSE(keepGrid(db->location(), "1", "3", grids::GridSetting{13, 13, std::nullopt}));
    EXPECT_EQ(db->rows("SELECT Rack, Box, GridRows, GridColumns, Numbering FROM StockGrids "
                       "ORDER BY Box"),
              (std::vector<std::string>{"1 | * | 8 | 12 | letters", "1 | 3 | 13 | 13 | NULL"}));
    ASSERT_FALSE(keepGrid(db->location(), "1", "3", std::nullopt));
    EXPECT_EQ(readBoxMap(db->location(), freezer::standardColumns(), "1", "3").grid.source,
              grids::GridSource::Rack);
}

TEST_P(BoxData, AMoveChangesKeysAndPlacesTogetherIsKeptAndGoesBack) {
    ASSERT_FALSE(keepGrid(db->location(), "1", "2", grids::GridSetting{10, 10, std::nullopt}));
    const std::vector<std::string> historyBefore = db->history();
    const MoveOutcome moved = move({"1", "2"}, {"2", "5"});
    ASSERT_TRUE(moved.moved) << moved.alert.value_or("");
    EXPECT_EQ(moved.records, 1u);
    EXPECT_EQ(moved.report, "Moved 1 record from 1/2 to 2/5");
    EXPECT_EQ(db->rows("SELECT Index_ID, Rack, Box, [Position] FROM StockTable WHERE Rack = '2' "
                       "ORDER BY Index_ID"),
              (std::vector<std::string>{"2_5_A10 | 2 | 5 | A10", "2_5_C1 | 2 | 5 | C1"}));
    std::vector<std::string> added = db->history();
    added.erase(added.begin(), added.begin() + static_cast<long>(historyBefore.size()));
    EXPECT_EQ(added, (std::vector<std::string>{"UPDATE | 1_2_A10 | 2_5_A10"}));
    EXPECT_EQ(db->rows("SELECT Rack, Box FROM StockGrids"), (std::vector<std::string>{"2 | 5"}))
        << "the box's own grid goes with it";

    const MoveOutcome back = move({"2", "5"}, {"1", "2"});
    ASSERT_TRUE(back.moved) << back.alert.value_or("");
    EXPECT_EQ(back.records, 2u);
    EXPECT_EQ(db->rows("SELECT Index_ID FROM StockTable WHERE Rack = '1' AND Box = '2' ORDER BY "
                       "Index_ID"),
              (std::vector<std::string>{"1_2_A10", "1_2_C1"}));
}

TEST_P(BoxData, ARefusedMoveChangesNothing) {
    ASSERT_EQ(db->run("INSERT INTO StockTable (Index_ID, Rack, Box, [Position]) VALUES "
                      "('5_6_7_A1', '5_6', '7', 'A1'), ('5_1_A1', '5', '1', 'A1')"),
              2);
    ASSERT_FALSE(keepGrid(db->location(), "8", "1", grids::GridSetting{9, 9, std::nullopt}));
    const std::vector<std::string> stock = db->stock();
    const std::vector<std::string> history = db->history();
    const struct {
        grids::BoxName from, to;
        std::string alert;
    } cases[] = {
        {{"1", "3"}, {"1", "3"}, "1/3 and 1/3 are one box: nothing was moved"},
        {{"1", "3"},
         {"2", "5"},
         "The record 1_3_fridge door cannot go to 2/5: its position \"fridge door\" is no place "
         "of that box's grid (9 x 9, A1 .. I9): nothing was moved"},
        {{"1", "10"},
         {"1", "3"},
         "The place 1_3_A1 is taken by the record 1_3_A1: nothing was moved"},
        {{"1", "2"},
         {"8", "1"},
         "The record 1_2_A10 cannot go to 8/1: its position \"A10\" is no place of that box's "
         "grid (9 x 9, A1 .. I9): nothing was moved"},
        {{"5", "1"},
         {"5", "6_7"},
         "The place 5_6_7_A1 is taken: the record 5_6_7_A1 holds its key: nothing was moved"},
        {{"9", "9"}, {"8", "4"}, "The box 9/9 holds no records: nothing was moved"},
    };
    for (const auto& c : cases) {
        const MoveOutcome outcome = move(c.from, c.to);
        EXPECT_FALSE(outcome.moved);
        EXPECT_EQ(outcome.alert.value_or(""), c.alert);
        EXPECT_EQ(db->stock(), stock) << c.alert;
    }
    EXPECT_EQ(db->history(), history);
}

INSTANTIATE_TEST_SUITE_P(FileAndServer, BoxData, ::testing::Values(Where::File, Where::Server),
                         freezer::whereName);

// A bench whose account may not make a table is told that a grid cannot be
// kept, and sees the grids the positions suggest.
TEST(GridKeeping, AnAccountThatMayNotMakeTheTableIsToldAndSeesInferredGrids) {
    freezer::Database db(Where::Server, kRecords);
    const std::string location = db.restrictedLocation();
    const Alert refused = keepGrid(location, "1", "3", grids::GridSetting{10, 10, std::nullopt});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->rfind("A grid cannot be kept in this database: the table StockGrids could "
                             "not be made (",
                             0),
              0u)
        << *refused;
    EXPECT_NE(refused->find("The boxes show the grids inferred from their positions."),
              std::string::npos);
    const BoxMapData map = readBoxMap(location, freezer::standardColumns(), "1", "3");
    ASSERT_TRUE(map.read) << map.alert.value_or("");
    EXPECT_FALSE(map.gridsFound);
    EXPECT_EQ(map.grid.source, grids::GridSource::Inferred);
    EXPECT_EQ(map.records.size(), 4u);
}

// Another bench changes a record of the box while the move runs.  On a server
// the move reads, the bench's uncommitted change holds the move's UPDATE of
// that record, and once the bench commits the record is no longer what the
// move read: the move refuses whole and the bench's change stands.
TEST(BoxMoveMeetsAnotherBench, OnAServerTheMoveRefusesWhole) {
    freezer::Database db(Where::Server, kRecords);
    pgtest::Session bench(db.location());
    bench.exec("BEGIN");
    bench.exec("UPDATE \"StockTable\" SET \"Strain\" = 'changed' WHERE \"Index_ID\" = '1_10_A1'");
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bench.exec("COMMIT");
    });
    const MoveOutcome outcome =
        moveBox(MoveRequest{db.location(), freezer::standardColumns(), {"1", "10"}, {"3", "1"}});
    commitLater.join();
    EXPECT_FALSE(outcome.moved);
    EXPECT_EQ(outcome.alert.value_or(""),
              "The record 1_10_A1 was changed by another bench while the box was being moved: "
              "nothing was moved. Look at the box again and move it once more");
    std::vector<std::string> atA1 =
        db.rows("SELECT Index_ID, Box, Strain FROM StockTable WHERE [Position] = 'A1'");
    std::sort(atA1.begin(), atA1.end());
    EXPECT_EQ(atA1, (std::vector<std::string>{"10_1_A1 | 1 | K12", "1_10_A1 | 10 | changed",
                                              "1_3_A1 | 3 | K12"}));
}

// On a file the move takes the write lock before it reads: a bench that is
// writing holds it back until it commits, and the move then moves the record
// as the bench left it.
TEST(BoxMoveMeetsAnotherBench, OnAFileTheMoveWaitsAndKeepsTheChange) {
    freezer::Database db(Where::File, kRecords);
    sqlite3* bench = nullptr;
    ASSERT_EQ(sqlite3_open(db.location().c_str(), &bench), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(bench,
                           "BEGIN IMMEDIATE; UPDATE StockTable SET Strain = 'changed' "
                           "WHERE Index_ID = '1_10_A1'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sqlite3_exec(bench, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto started = std::chrono::steady_clock::now();
    const MoveOutcome outcome =
        moveBox(MoveRequest{db.location(), freezer::standardColumns(), {"1", "10"}, {"4", "4"}});
    const auto waited = std::chrono::steady_clock::now() - started;
    commitLater.join();
    sqlite3_close(bench);
    ASSERT_TRUE(outcome.moved) << outcome.alert.value_or("");
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_EQ(db.rows("SELECT Index_ID, Strain FROM StockTable WHERE Rack = '4'"),
              (std::vector<std::string>{"4_4_A1 | changed"}));
}

} // namespace
