// rackbook-db's box commands on a file and on a server alike: boxmap prints
// a box's grid, free lists free places in grid order, grid keeps a box's or
// a rack's grid in StockGrids (which copy carries), and move-box moves a
// whole box in one transaction or refuses whole, leaving everything as it
// was; a move is kept in the history.
#include "PgServer.h"
#include "TempFolder.h"
#include "ToolPlaces.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace rackbook::test;
using namespace testsupport;

namespace {

const char* const kStock = "SELECT \"Index_ID\", \"Rack\", \"Box\", \"Position\", \"Strain\" "
                           "FROM \"StockTable\" ORDER BY \"Index_ID\"";

class BoxCommands : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        place_ = makePlace(GetParam() == "file");
        ASSERT_EQ(runInProcess({"create", location()}).status, 0);
    }

    std::string location() const { return place_->location(); }
    Place& place() { return *place_; }

    // Adds records (key, rack, box, position, strain) around the tool.
    void add(const std::vector<std::vector<std::string>>& records) {
        for (const auto& r : records)
            place_->around("INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Box\", "
                           "\"Position\", \"Strain\") VALUES ('" +
                           r[0] + "', '" + r[1] + "', '" + r[2] + "', '" + r[3] + "', '" + r[4] +
                           "')");
    }

    // StockTable's keys and places, as texts.
    std::vector<std::string> stock() {
        std::vector<std::string> out;
        for (const Row& row : place_->rows(kStock)) {
            std::string line;
            for (const auto& cell : row)
                line += (line.empty() ? "" : " ") + (cell ? *cell : std::string("NULL"));
            out.push_back(line);
        }
        return out;
    }

    std::unique_ptr<Place> place_;
};

TEST_P(BoxCommands, BoxmapPrintsTheGridClashesAndWhatLiesOutside) {
    add({{"1_3_A1", "1", "3", "A1", "K12"},
         {"1_3_A01", "1", "3", "A01", "BL21"},
         {"1_3_C3", "1", "3", "C3", "K12"},
         {"1_3_fridge door", "1", "3", "fridge door", "DH5alpha"},
         {"1_4_A1", "1", "4", "A1", "K12"}});
    const RunResult map = runInProcess({"boxmap", location(), "1", "3"});
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(map.out, "  1 2 3 4 5 6 7 8 9\n"
                       "A ! . . . . . . . .\n"
                       "B . . . . . . . . .\n"
                       "C . . # . . . . . .\n"
                       "D . . . . . . . . .\n"
                       "E . . . . . . . . .\n"
                       "F . . . . . . . . .\n"
                       "G . . . . . . . . .\n"
                       "H . . . . . . . . .\n"
                       "I . . . . . . . . .\n"
                       "clash at A1: 1_3_A1 1_3_A01\n"
                       "outside the grid: \"fridge door\" 1_3_fridge door\n"
                       "2 of 81 places used\n");
    // Numbers alone count row by row; an empty box is 9 x 9.
    add({{"2_1_3", "2", "1", "3", "K12"},
         {"2_1_12", "2", "1", "12", "K12"},
         {"2_1_100", "2", "1", "100", "K12"}});
    const RunResult numbered = runInProcess({"boxmap", location(), "2", "1"});
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    EXPECT_EQ(numbered.out, "    1  2  3  4  5  6  7  8  9 10\n"
                            " 1  .  .  #  .  .  .  .  .  .  .\n"
                            "11  .  #  .  .  .  .  .  .  .  .\n"
                            "21  .  .  .  .  .  .  .  .  .  .\n"
                            "31  .  .  .  .  .  .  .  .  .  .\n"
                            "41  .  .  .  .  .  .  .  .  .  .\n"
                            "51  .  .  .  .  .  .  .  .  .  .\n"
                            "61  .  .  .  .  .  .  .  .  .  .\n"
                            "71  .  .  .  .  .  .  .  .  .  .\n"
                            "81  .  .  .  .  .  .  .  .  .  .\n"
                            "91  .  .  .  .  .  .  .  .  .  #\n"
                            "3 of 100 places used\n");
    const RunResult empty = runInProcess({"boxmap", location(), "9", "9"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.out.find("\n0 of 81 places used\n"), std::string::npos) << empty.out;
}

TEST_P(BoxCommands, FreeListsPlacesInGridOrderBoxesInNaturalOrder) {
    // The dummy record of create is at 1_1_1 (a number alone).
    add({{"10_1_A1", "10", "1", "A1", "K12"},
         {"2_10_A1", "2", "10", "A1", "K12"},
         {"2_9_A1", "2", "9", "A1", "K12"},
         {"2_9_A3", "2", "9", "a3", "K12"}});
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{}, "1_1_2\n"},
        {{"--rack", "2"}, "2_9_A2\n"},
        {{"--rack", "2", "--count", "3"}, "2_9_A2\n2_9_A4\n2_9_A5\n"},
        {{"--rack", "2", "--box", "10", "--count", "2"}, "2_10_A2\n2_10_A3\n"},
        {{"--box", "1", "--count", "2"}, "1_1_2\n1_1_3\n"},
        {{"--rack", "10"}, "10_1_A2\n"},
        {{"--rack", "7", "--box", "new"}, "7_new_A1\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"free", location()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult free = runInProcess(args);
        EXPECT_EQ(free.status, 0) << free.err;
        EXPECT_EQ(free.out, c.out) << args.size();
    }
    // Rack 2's box 9 goes before its box 10, and box 10 of rack 2 before rack 10.
    const RunResult many = runInProcess({"free", location(), "--count", "1000"});
    ASSERT_EQ(many.status, 0);
    const std::size_t nine = many.out.find("2_9_A2\n");
    const std::size_t ten = many.out.find("2_10_A2\n");
    const std::size_t rackTen = many.out.find("10_1_A2\n");
    EXPECT_LT(nine, ten);
    EXPECT_LT(ten, rackTen);
    EXPECT_NE(rackTen, std::string::npos);
}

TEST_P(BoxCommands, GridKeepsASettingThatBoxmapAndFreeFollowAndCopyCarries) {
    add({{"3_1_1", "3", "1", "1", "K12"}, {"3_2_A1", "3", "2", "A1", "K12"}});
    const RunResult kept = runInProcess({"grid", location(), "3", "1", "2x3"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.out.rfind("Kept the grid 2x3 for the box 3/1 in ", 0), 0u) << kept.out;
    ASSERT_EQ(runInProcess({"grid", location(), "3", "4x4", "--letters"}).status, 0);
    EXPECT_EQ(runInProcess({"boxmap", location(), "3", "1"}).out, "  1 2 3\n"
                                                                  "1 # . .\n"
                                                                  "4 . . .\n"
                                                                  "1 of 6 places used\n");
    EXPECT_EQ(runInProcess({"boxmap", location(), "3", "2"}).out,
              "  1 2 3 4\nA # . . .\nB . . . .\nC . . . .\nD . . . .\n1 of 16 places used\n");
    EXPECT_EQ(runInProcess({"free", location(), "--rack", "3", "--count", "3"}).out,
              "3_1_2\n3_1_3\n3_1_4\n");
    const auto settings = place().rows("SELECT \"Rack\", \"Box\", \"GridRows\", \"GridColumns\", "
                                       "\"Numbering\" FROM \"StockGrids\" ORDER BY \"Box\"");
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0], (Row{"3", "*", "4", "4", "letters"}));
    EXPECT_EQ(settings[1], (Row{"3", "1", "2", "3", std::nullopt}));

    // Copied to a file and back, the settings come along.
    TempFolder folder;
    const std::string copy = folder.file("copy.mdb");
    const RunResult copied = runInProcess({"copy", location(), copy});
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_NE(copied.out.find("Copied 2 grids kept in StockGrids\n"), std::string::npos)
        << copied.out;
    EXPECT_EQ(runInProcess({"boxmap", copy, "3", "1"}).out,
              "  1 2 3\n1 # . .\n4 . . .\n1 of 6 places used\n");

    const RunResult removed = runInProcess({"grid", location(), "3", "1", "auto"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out.rfind("Removed the grid of the box 3/1 in ", 0), 0u) << removed.out;
    EXPECT_EQ(runInProcess({"boxmap", location(), "3", "1"}).out.substr(0, 10), "  1 2 3 4\n");

    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } refused[] = {
        {{"3", "1", "9by9"}, 2, "is no grid"},
        {{"3", "1", "27x2", "--letters"}, 2, "at most 26 rows"},
        {{"3", "1", "0x2"}, 2, "is no grid"},
        {{"3", "1", "9x9", "--letters", "--numbers"}, 2, "go separately"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args = {"grid", location()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runInProcess(args);
        EXPECT_EQ(result.status, c.status) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

TEST_P(BoxCommands, AMoveChangesKeysAndPlacesTogetherAndIsKept) {
    add({{"1_3_A1", "1", "3", "A1", "K12"},
         {"1_3_B2", "1", "3", "b2", "BL21"},
         {"2_5_C1", "2", "5", "C1", "DH5alpha"}});
    ASSERT_EQ(runInProcess({"grid", location(), "1", "3", "10x10"}).status, 0);
    const RunResult moved = runInProcess({"move-box", location(), "1/3", "2/5"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(moved.out.rfind("Moved 2 records from 1/3 to 2/5 in ", 0), 0u) << moved.out;
    // Keys in the order the key column compares them: without regard to case.
    EXPECT_EQ(stock(), (std::vector<std::string>{"1_1_1 1 1 1 dummy item", "2_5_A1 2 5 A1 K12",
                                                 "2_5_b2 2 5 b2 BL21", "2_5_C1 2 5 C1 DH5alpha"}));
    const auto kept = place().rows("SELECT \"Kind\", \"KeyBefore\", \"KeyAfter\" FROM "
                                   "\"StockHistory\" ORDER BY \"History_ID\"");
    ASSERT_GE(kept.size(), 2u);
    const std::vector<Row> lastTwo(kept.end() - 2, kept.end());
    EXPECT_EQ(lastTwo,
              (std::vector<Row>{{"UPDATE", "1_3_A1", "2_5_A1"}, {"UPDATE", "1_3_B2", "2_5_b2"}}));
    // The box's own grid went with it.
    EXPECT_EQ(place().rows("SELECT \"Rack\", \"Box\" FROM \"StockGrids\""),
              (std::vector<Row>{{"2", "5"}}));
    const RunResult trail = runInProcess({"history", location(), "2_5_A1"});
    EXPECT_NE(trail.out.find("UPDATE  1_3_A1 -> 2_5_A1"), std::string::npos) << trail.out;

    // And back again.
    ASSERT_EQ(runInProcess({"move-box", location(), "2/5", "1/3"}).status, 0);
    EXPECT_EQ(stock(), (std::vector<std::string>{"1_1_1 1 1 1 dummy item", "1_3_A1 1 3 A1 K12",
                                                 "1_3_b2 1 3 b2 BL21", "1_3_C1 1 3 C1 DH5alpha"}));
}

TEST_P(BoxCommands, ARefusedMoveChangesNothing) {
    add({{"1_3_A1", "1", "3", "A1", "K12"},
         {"1_3_A10", "1", "3", "A10", "K12"},
         {"2_5_a10", "2", "5", "a10", "BL21"},
         {"7_7_x", "7", "7", "fridge door", "BL21"},
         {"4_4_A1", "4", "4", "A1", "BL21"},
         {"4_4_A01", "4", "4", "A01", "BL21"},
         // The key 5_6_7_A1 of a record at 5_6 / 7 / A1 ...
         {"5_6_7_A1", "5_6", "7", "A1", "K12"},
         // ... which a record of box 6_7 of rack 5 would take too.
         {"5_1_A1", "5", "1", "A1", "K12"}});
    ASSERT_EQ(runInProcess({"grid", location(), "8", "1", "9x9"}).status, 0);
    const std::vector<std::string> before = stock();
    const auto kept = [&] { return place().rows("SELECT count(*) FROM \"StockHistory\""); };
    const auto historyBefore = kept();
    const struct {
        const char* from;
        const char* to;
        int status;
        const char* says;
    } cases[] = {
        {"1/3", "1/3", 1, "1/3 and 1/3 are one box: nothing was moved"},
        {"1/3", "2/5", 1, "The place 2_5_A10 is taken by the record 2_5_a10: nothing was moved"},
        {"1/3", "8/1", 1,
         "The record 1_3_A10 cannot go to 8/1: its position \"A10\" is no place of that box's "
         "grid (9 x 9, A1 .. I9): nothing was moved"},
        {"7/7", "8/2", 1, "its position \"fridge door\" is no place"},
        {"4/4", "8/3", 1, "The records 4_4_A1 and 4_4_A01 of 4/4 are at one place"},
        {"5/1", "5/6_7", 1,
         "The place 5_6_7_A1 is taken: the record 5_6_7_A1 holds its key: nothing was moved"},
        {"9/9", "8/4", 1, "The box 9/9 holds no records: nothing was moved"},
        {"1/3", "8", 2, "\"8\" is no box: write RACK/BOX"},
    };
    for (const auto& c : cases) {
        const RunResult result = runInProcess({"move-box", location(), c.from, c.to});
        EXPECT_EQ(result.status, c.status) << c.from << " -> " << c.to;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(stock(), before) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(kept(), historyBefore);
}

INSTANTIATE_TEST_SUITE_P(FileAndServer, BoxCommands, ::testing::Values("file", "server"));

// On a server another bench's uncommitted change of a record holds the move
// until it commits; the move then moves the record as that bench left it.
TEST(BoxCommandsOnAServer, AMoveWaitsForAnotherBenchsChangeAndKeepsIt) {
    ServerPlace place;
    ASSERT_EQ(runInProcess({"create", place.location()}).status, 0);
    place.around("INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Box\", \"Position\", "
                 "\"Strain\") VALUES ('1_3_A1', '1', '3', 'A1', 'K12')");
    pgtest::Session bench(place.location());
    bench.exec("BEGIN");
    bench.exec("UPDATE \"StockTable\" SET \"Strain\" = 'BL21' WHERE \"Index_ID\" = '1_3_A1'");
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bench.exec("COMMIT");
    });
    const auto started = std::chrono::steady_clock::now();
    const RunResult moved = runInProcess({"move-box", place.location(), "1/3", "2/5"});
    const auto waited = std::chrono::steady_clock::now() - started;
    commitLater.join();
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_GE(waited, std::chrono::milliseconds(400)) << "the move did not wait for the bench";
    EXPECT_EQ(place.rows("SELECT \"Index_ID\", \"Strain\" FROM \"StockTable\" WHERE \"Box\" = '5'"),
              (std::vector<Row>{{"2_5_A1", "BL21"}}));
}

} // namespace
