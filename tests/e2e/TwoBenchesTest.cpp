// Two benches, one record: two instances of the real program on one
// database (a file, and a database on the tests' server), each driven with
// real X events as two people would.  Bench B changes the record and saves,
// or moves its whole box through the box map; bench A, which loaded it
// before, then saves or deletes its own edit.
// Nothing of B's is lost unseen: A is told, in the conflict window or a
// question, and what reaches the database is what A chose.  A learns of
// B's change before that, from the notice in the Tools frame.
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;
namespace fs = std::filesystem;
using Record = std::vector<std::string>;

enum class Where { File, Server };

// The record both benches work on: first in the Strain selector, so that
// choosing the selector's first value lists it alone.
const char* const kKey = "7_7_L1";
const char* const kStrain = "A. two benches strain";
const char* const kStoredDate = "2003-05-17 14:30:00";

// The notice "Changed on another bench — list again", yellow, in the Tools
// frame between Update Item and Delete Item.
const Spot kNotice{522, 668};

// The conflict window's layout: its three buttons (130 x 25) in a row at
// its bottom right, 10 pixels from the edges and 4 apart; the rows of
// fields 24 pixels high from y = 88, with a field's two picks ("yours",
// "theirs", 70 pixels each) in the 140 pixels at the right.
struct ConflictSpots {
    explicit ConflictSpots(desktop::Size size)
        : back{size.w - 10 - 65, size.h - 10 - 12}, theirs{back.x - 134, back.y}, write{back.x -
                                                                                            268,
                                                                                        back.y},
          pickLeft(size.w - 10 - 140) {}
    Spot pickMine(int field) const { return {pickLeft + 35, 88 + 24 * field + 12}; }

    Spot back, theirs, write;
    int pickLeft;
};

// One instance of the program: its folder, its run and its main window.
struct Bench {
    std::string folder;
    std::unique_ptr<ProgramRun> program;
    std::string window;
};

class TwoBenches : public SessionTest, public ::testing::WithParamInterface<Where> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (GetParam() == Where::File) {
            database = makeDemo("stock.mdb", 30, 7);
        } else {
            server = std::make_unique<pgtest::TestDatabase>();
            database = server->uri();
            makeDemoAt(database, 30, 7);
        }
        Table table = readTable(database);
        ASSERT_EQ(table.records.size(), 30u);
        strain = columnIndex(table, "Strain");
        date = columnIndex(table, "Dates_ID");
        comments = columnIndex(table, "Comments");
        ASSERT_GT(strain, 3);
        ASSERT_GT(date, 3);
        ASSERT_GT(comments, 3);
        record.assign(table.columns.size(), "");
        record[0] = kKey;
        record[1] = "7";
        record[2] = "7";
        record[3] = "L1";
        record[strain] = kStrain;
        record[date] = kStoredDate;
        record[comments] = "first";
        addRecord(table.columns, record);
        before = readTable(database);
        ASSERT_EQ(before.byKey.at(kKey), record);
        a = startBench("a", 0);
        b = startBench("b", 400);
    }

    void TearDown() override {
        for (Bench* bench : {&a, &b}) {
            if (!bench->program)
                continue;
            for (const char* name : {"stdout.txt", "stderr.txt", "trace.log"}) {
                std::error_code ignored;
                fs::copy_file(bench->folder + "/" + name,
                              shots + "/" + fs::path(bench->folder).filename().string() + "-" +
                                  name,
                              fs::copy_options::overwrite_existing, ignored);
            }
            bench->program.reset();
        }
        SessionTest::TearDown();
    }

    void addRecord(const std::vector<std::string>& columns, const Record& texts) {
        const std::string csv = folder + "/more.csv";
        std::ofstream out(csv);
        out << joined(columns, ",") << "\n";
        std::vector<std::string> quoted;
        for (const std::string& text : texts)
            quoted.push_back("\"" + text + "\"");
        out << joined(quoted, ",") << "\n";
        out.close();
        const std::string command = std::string(RACKBOOK_DB_BINARY) + " import-csv '" + database +
                                    "' '" + csv + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Starts an instance in a folder of its own (with the window icon) and
    // moves its main window `offset` pixels right and down of the other's.
    Bench startBench(const std::string& name, int offset) {
        Bench bench;
        bench.folder = folder + "/" + name;
        fs::create_directories(bench.folder + "/images");
        fs::copy_file(folder + "/images/rackbook.ico", bench.folder + "/images/rackbook.ico");
        const std::set<std::string> known = desktop::topLevelWindows();
        bench.program = std::make_unique<ProgramRun>(RACKBOOK_BINARY, bench.folder);
        bench.window = desktop::waitForNewWindow(known, 20);
        EXPECT_FALSE(bench.window.empty()) << "bench " << name << " did not start";
        if (!bench.window.empty() && offset > 0)
            desktop::moveWindow(bench.window, 1 + offset, 1 + offset / 2);
        usleep(300 * 1000);
        return bench;
    }

    // A click on the bench's main window, brought to the front first, as a
    // person clicks the window of their bench.
    void clickOn(Bench& bench, Spot spot) {
        desktop::raise(bench.window);
        clickAt(bench.window, spot);
    }

    // Waits until the bench has run more statements than `count` and
    // released its connections.
    bool settled(Bench& bench, size_t count) {
        return desktop::waitFor(
            [&] { return bench.program->statements().size() > count && bench.program->idle(); },
            15);
    }

    // Opens the database as a person does (its path typed into "Path:",
    // the field left with Tab), then lists the work record alone through the
    // Strain selector's first value and loads it into the edit row.
    void openAndLoad(Bench& bench) {
        clickOn(bench, kPathField);
        desktop::type(database);
        desktop::keys("Tab");
        ASSERT_TRUE(desktop::waitFor(
            [&] {
                const std::vector<std::string> s = bench.program->statements();
                return !s.empty() && s.back().rfind("SELECT * from StockTable WHERE", 0) == 0 &&
                       bench.program->idle();
            },
            20))
            << "no listing after the open";
        const size_t count = bench.program->statements().size();
        const std::set<std::string> windows = desktop::topLevelWindows();
        clickOn(bench, kStrainSelector);
        ASSERT_FALSE(desktop::waitForNewWindow(windows, 5).empty()) << "no menu";
        desktop::keys("Down Return");
        ASSERT_TRUE(settled(bench, count));
        EXPECT_EQ(waitForShownRows(bench.window, "listed", 1), 1);
        clickOn(bench, resultCell(0, 1));
    }

    // Types `text` over the edit row's cell of column `col` and commits it.
    void typeInto(Bench& bench, int col, const std::string& text) {
        desktop::raise(bench.window);
        const Spot cell = editCell(col);
        desktop::doubleClick(bench.window, cell.x, cell.y);
        usleep(300 * 1000);
        desktop::keys("ctrl+a");
        desktop::type(text);
        desktop::keys("Return");
        usleep(200 * 1000);
    }

    // Presses Update Item (or Delete Item, answering its question with OK)
    // and waits until the bench is done; no window may be left open.
    void saveOn(Bench& bench) {
        const size_t count = bench.program->statements().size();
        clickOn(bench, kUpdateItem);
        EXPECT_TRUE(settled(bench, count));
    }
    void deleteOn(Bench& bench) {
        const size_t count = bench.program->statements().size();
        const std::string question = windowAfterClick(bench, kDeleteItem, "delete-question");
        ASSERT_FALSE(question.empty()) << "no delete question";
        desktop::keys("space"); // the focused first button: OK
        EXPECT_TRUE(desktop::waitUntilGone(question, 5));
        EXPECT_TRUE(settled(bench, count));
    }

    // Clicks `spot` on the bench and returns the window that opens, focused.
    std::string windowAfterClick(Bench& bench, Spot spot, const std::string& name) {
        const std::set<std::string> windows = desktop::topLevelWindows();
        clickOn(bench, spot);
        const std::string opened = desktop::waitForNewWindow(windows, 10);
        if (opened.empty())
            return opened;
        desktop::focus(opened);
        usleep(300 * 1000);
        shoot(opened, name);
        return opened;
    }

    // Clicks `spot` in the conflict window and waits until it has closed and
    // the bench is done.
    void answer(Bench& bench, const std::string& window, Spot spot) {
        const size_t count = bench.program->statements().size();
        desktop::click(window, spot.x, spot.y);
        EXPECT_TRUE(desktop::waitUntilGone(window, 5)) << "the conflict window stays open";
        desktop::waitFor([&] { return bench.program->statements().size() > count; }, 3);
        EXPECT_TRUE(desktop::waitFor([&] { return bench.program->idle(); }, 15));
        usleep(300 * 1000);
    }

    // True once bench A's main window shows the notice of a change made on
    // another bench.
    bool noticeShown(Bench& bench) {
        return desktop::waitFor(
            [&] {
                desktop::raise(bench.window);
                const desktop::Picture picture =
                    desktop::Picture::read(shoot(bench.window, "notice"));
                --shotCount;
                return picture.at(kNotice.x, kNotice.y) == desktop::Rgb{255, 255, 0};
            },
            12);
    }

    // The whole table as expected: as before, with `changed` at its key
    // (none: the record at kKey gone).
    std::map<std::string, Record> expectedWith(const Record* changed) {
        std::map<std::string, Record> expected = before.byKey;
        expected.erase(kKey);
        if (changed)
            expected[changed->at(0)] = *changed;
        return expected;
    }

    std::unique_ptr<pgtest::TestDatabase> server;
    std::string database;
    Table before;
    Record record;
    int strain = -1;
    int date = -1;
    int comments = -1;
    Bench a, b;
};

// The case: B changes the strain and saves; A, which loaded the
// record before, changes only the date and saves.  A is shown the conflict
// window; saved merged, both changes are there.
TEST_P(TwoBenches, ChangesOnEachBenchAreMerged) {
    openAndLoad(a);
    openAndLoad(b);
    step("B changes the strain and saves");
    typeInto(b, strain, "strain of B");
    saveOn(b);
    Record theirs = record;
    theirs[strain] = "strain of B";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&theirs));

    step("A sees the notice, changes the date and saves");
    EXPECT_TRUE(noticeShown(a)) << "no notice of B's change on A";
    typeInto(a, date, "2008-12-21");
    const std::string window = windowAfterClick(a, kUpdateItem, "conflict");
    ASSERT_FALSE(window.empty()) << "no conflict window";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&theirs)) << "written before a choice";
    answer(a, window, ConflictSpots(desktop::windowSize(window)).write);
    Record merged = theirs;
    merged[date] = "2008-12-21";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&merged));
    shoot(a.window, "merged");
}

// Both benches change the strain: A is asked, and A's pick wins; nothing
// else changes.  Escape first goes back to editing and writes nothing.
TEST_P(TwoBenches, APickDecidesAFieldChangedOnBothBenches) {
    openAndLoad(a);
    openAndLoad(b);
    typeInto(b, strain, "strain of B");
    saveOn(b);
    Record theirs = record;
    theirs[strain] = "strain of B";

    step("A changes the strain too; Escape goes back");
    typeInto(a, strain, "strain of A");
    std::string window = windowAfterClick(a, kUpdateItem, "conflict");
    ASSERT_FALSE(window.empty()) << "no conflict window";
    desktop::keys("Escape");
    EXPECT_TRUE(desktop::waitUntilGone(window, 5));
    usleep(500 * 1000);
    EXPECT_EQ(readTable(database).byKey, expectedWith(&theirs));

    step("asked again, A picks yours and saves");
    window = windowAfterClick(a, kUpdateItem, "conflict-again");
    ASSERT_FALSE(window.empty()) << "no conflict window the second time";
    const ConflictSpots spots(desktop::windowSize(window));
    const Spot mine = spots.pickMine(strain);
    desktop::click(window, mine.x, mine.y);
    usleep(200 * 1000);
    shoot(window, "picked");
    answer(a, window, spots.write);
    Record mineWins = record;
    mineWins[strain] = "strain of A";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&mineWins));
}

// A delete against B's change deletes nothing until A says so (A goes
// back); then B deletes the record, and A's save of its edit asks, and
// saves it again as a new record.
TEST_P(TwoBenches, ADeleteAgainstAChangeAndASaveAgainstADelete) {
    openAndLoad(a);
    openAndLoad(b);
    typeInto(b, comments, "comment of B");
    saveOn(b);
    Record theirs = record;
    theirs[comments] = "comment of B";

    step("A deletes the record B changed: the window, back");
    const std::string window = windowAfterClick(a, kDeleteItem, "delete-question");
    ASSERT_FALSE(window.empty()) << "no delete question";
    const std::set<std::string> known = desktop::topLevelWindows();
    desktop::keys("space"); // the focused first button: OK
    EXPECT_TRUE(desktop::waitUntilGone(window, 5));
    const std::string conflict = desktop::waitForNewWindow(known, 10);
    ASSERT_FALSE(conflict.empty()) << "no conflict window for the delete";
    shoot(conflict, "delete-conflict");
    answer(a, conflict, ConflictSpots(desktop::windowSize(conflict)).back);
    EXPECT_EQ(readTable(database).byKey, expectedWith(&theirs)) << "deleted without a choice";

    step("B deletes it; A saves its edit");
    clickOn(b, resultCell(0, 1));
    deleteOn(b);
    EXPECT_EQ(readTable(database).byKey, expectedWith(nullptr));
    typeInto(a, strain, "strain of A");
    const std::string question = windowAfterClick(a, kUpdateItem, "deleted-question");
    ASSERT_FALSE(question.empty()) << "no question about the deleted record";
    const size_t count = a.program->statements().size();
    desktop::keys("Return"); // the default button: "Save as new"
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    EXPECT_TRUE(settled(a, count));
    Record again = record;
    again[strain] = "strain of A";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&again));
}

// B moves the record (a new position, so a new key); A's save of a comment
// is told where the record is now and, saved merged, goes there: no second
// copy at the old place.
TEST_P(TwoBenches, ASaveAgainstAMoveGoesWhereTheRecordIsNow) {
    openAndLoad(a);
    openAndLoad(b);
    typeInto(b, 3, "L9");
    saveOn(b);
    Record moved = record;
    moved[0] = "7_7_L9";
    moved[3] = "L9";
    ASSERT_EQ(readTable(database).byKey, expectedWith(&moved));

    typeInto(a, comments, "comment of A");
    const std::string window = windowAfterClick(a, kUpdateItem, "moved-conflict");
    ASSERT_FALSE(window.empty()) << "no conflict window";
    answer(a, window, ConflictSpots(desktop::windowSize(window)).write);
    Record merged = moved;
    merged[comments] = "comment of A";
    EXPECT_EQ(readTable(database).byKey, expectedWith(&merged));
}

// B moves the record's whole box to another rack through its box map; A's
// save of a comment is told where the record is now and, saved merged, goes
// there, beside the records that moved with it: nothing stays behind at the
// old place.
TEST_P(TwoBenches, ASaveAgainstAMovedBoxGoesWhereTheRecordIsNow) {
    openAndLoad(a);
    openAndLoad(b);
    step("B moves the record's box 7/7 to 99/3 through its box map");
    clickOn(b, kBoxes);
    const std::string boxes = desktop::waitForWindowTitled("^Boxes$", 10);
    ASSERT_FALSE(boxes.empty()) << "the box map did not open";
    const auto clickOnBoxes = [&](Spot spot) {
        desktop::raise(boxes);
        desktop::focus(boxes);
        clickAt(boxes, spot);
    };
    clickOnBoxes(kMoveRack);
    desktop::type("99");
    clickOnBoxes(kMoveBox);
    desktop::type("3");
    const std::set<std::string> windows = desktop::topLevelWindows();
    clickOnBoxes(kMove);
    const std::string question = desktop::waitForNewWindow(windows, 5);
    ASSERT_FALSE(question.empty()) << "no question before the move";
    desktop::focus(question);
    shoot(question, "move-question");
    desktop::keys("space"); // the focused button: move
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    ASSERT_TRUE(
        desktop::waitFor([&] { return readTable(database).byKey.count("99_3_L1") == 1; }, 15))
        << "the box did not move";
    shoot(boxes, "box-moved");
    std::map<std::string, Record> moved;
    for (const auto& [key, texts] : before.byKey) {
        Record now = texts;
        if (texts[1] == "7" && texts[2] == "7") {
            now[0] = "99_3_" + texts[3];
            now[1] = "99";
            now[2] = "3";
        }
        moved[now[0]] = now;
    }
    ASSERT_EQ(readTable(database).byKey, moved);

    step("A saves a comment on the record it loaded before the move");
    typeInto(a, comments, "comment of A");
    const std::string window = windowAfterClick(a, kUpdateItem, "box-moved-conflict");
    ASSERT_FALSE(window.empty()) << "no conflict window";
    answer(a, window, ConflictSpots(desktop::windowSize(window)).write);
    moved.at("99_3_L1")[comments] = "comment of A";
    EXPECT_EQ(readTable(database).byKey, moved);
}

INSTANTIATE_TEST_SUITE_P(Where, TwoBenches, ::testing::Values(Where::File, Where::Server),
                         [](const auto& info) {
                             return info.param == Where::File ? "File" : "Server";
                         });

} // namespace
