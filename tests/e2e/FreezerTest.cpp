// The work at the freezer with the real program and real X events: open the
// box map from the Boxes button, click a free place and save a record there
// with Update Item, click a taken place and find its record in the edit row,
// open the record's history and restore a version, move the whole box to
// another rack and move it back.  What happened is read back from the
// database (through the database tool), the program's standard output (the
// edit row, through Set as Template and Use Template) and screenshots.
// Two programs at once, two benches, meet at one record: a restore keeps
// the edit another bench made after the history was read.
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;
namespace fs = std::filesystem;

// In the box map window: the grid's first cell and the cells' size for a
// box of 9 x 9 (the grid's 520 x 430 less its frame, row header and column
// header, shared evenly).
constexpr int kGridCellsLeft = 240 + 1 + 30;
constexpr int kGridCellsTop = 75 + 1 + 18;
constexpr int kCellWidth = (520 - 30 - 4) / 9;
constexpr int kCellHeight = (430 - 18 - 4) / 9;

// In the history window: the first line of the list of changes, and Restore.
const Spot kFirstChange{300, 50};
const Spot kRestore{90, 530};

Spot cellOf(const std::string& position) {
    const int row = position[0] - 'A';
    const int column = std::stoi(position.substr(1)) - 1;
    return Spot{kGridCellsLeft + column * kCellWidth + kCellWidth / 2,
                kGridCellsTop + row * kCellHeight + kCellHeight / 2};
}

class Freezer : public SessionTest {
protected:
    // A click on a window that another covers, as a person makes it: the
    // window manager raises the window and gives it the keyboard first.  (A
    // click on the main window raises it over the box map, which sits at its
    // top; a window manager keeps a transient window above its owner, the
    // virtual display has none.)
    void clickOnTop(const std::string& window, Spot spot) {
        desktop::raise(window);
        desktop::focus(window);
        clickAt(window, spot);
    }

    // What Use Template writes of the edit row: its texts after the key.
    std::vector<std::string> editRowThroughTemplate(ProgramRun& program, const std::string& main,
                                                    std::size_t columns) {
        const std::size_t before = program.outputLines().size();
        clickAt(main, kSetTemplate);
        clickAt(main, kUseTemplate);
        desktop::waitFor([&] { return program.outputLines().size() >= before + columns; }, 5);
        const std::vector<std::string> lines = program.outputLines();
        if (lines.size() < before + columns)
            return {};
        return std::vector<std::string>(lines.begin() + static_cast<long>(before) + 1,
                                        lines.begin() + static_cast<long>(before + columns));
    }

    // Answers the question that opens next with its focused first button.
    bool answerQuestion(const std::set<std::string>& windowsBefore, const std::string& name) {
        const std::string question = desktop::waitForNewWindow(windowsBefore, 5);
        if (question.empty())
            return false;
        desktop::focus(question);
        shoot(question, name);
        desktop::keys("space");
        return desktop::waitUntilGone(question, 5);
    }

    // Types `text` into the Strain cell of the edit row of `main` and saves
    // with Update Item.
    void saveStrain(const std::string& main, int strain, const std::string& text) {
        const Spot cell = editCell(strain);
        desktop::raise(main);
        desktop::focus(main);
        desktop::doubleClick(main, cell.x, cell.y);
        usleep(300 * 1000);
        desktop::keys("ctrl+a");
        desktop::type(text);
        desktop::keys("Return");
        usleep(200 * 1000);
        clickAt(main, kUpdateItem);
    }
};

TEST_F(Freezer, AFreePlaceATakenPlaceAHistoryAndABoxMovedAndBack) {
    const std::string database = makeDemo("stock.mdb", 60, 7);
    const Table before = readTable(database);
    const int strain = columnIndex(before, "Strain");
    // The demo fills rack 1, box 1 from A1 on, leaving a slot free now and
    // then: the first free place in grid order.
    std::set<std::string> used;
    for (const auto& record : before.records)
        if (record[1] == "1" && record[2] == "1")
            used.insert(record[3]);
    std::string free;
    for (char row = 'A'; row <= 'I' && free.empty(); ++row)
        for (int column = 1; column <= 9 && free.empty(); ++column) {
            const std::string position = row + std::to_string(column);
            if (used.count(position) == 0)
                free = position;
        }
    ASSERT_FALSE(free.empty());
    ASSERT_TRUE(used.count("A1")) << "the demo's first record is at A1";

    ProgramRun program(RACKBOOK_BINARY, folder, {database});
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(
        desktop::waitFor([&] { return !program.statements().empty() && program.idle(); }, 15));

    step("open the box map");
    clickAt(main, kBoxes);
    const std::string boxes = desktop::waitForWindowTitled("^Boxes$", 10);
    ASSERT_FALSE(boxes.empty()) << "the box map did not open";
    desktop::focus(boxes);
    usleep(300 * 1000);
    shoot(boxes, "box-map");

    step("a free place");
    const Spot freeCell = cellOf(free);
    clickOnTop(boxes, freeCell);
    const std::size_t columns = before.columns.size();
    EXPECT_EQ(editRowThroughTemplate(program, main, columns),
              (std::vector<std::string>{"1", "1", free, "", "", "", "", "", "", ""}))
        << "the edit row holds the free place";
    const Spot strainCell = editCell(strain);
    desktop::doubleClick(main, strainCell.x, strainCell.y);
    usleep(300 * 1000);
    desktop::type("E2E freezer");
    desktop::keys("Return");
    usleep(200 * 1000);
    clickAt(main, kUpdateItem);
    const std::string key = "1_1_" + free;
    ASSERT_TRUE(desktop::waitFor([&] { return readTable(database).byKey.count(key) == 1; }, 15))
        << "no record saved at " << key;
    EXPECT_EQ(readTable(database).byKey.at(key)[strain], "E2E freezer");
    clickOnTop(boxes, Spot{420, 22}); // Refresh
    usleep(300 * 1000);
    shoot(boxes, "place-taken");

    step("a taken place");
    clickOnTop(boxes, cellOf("A1"));
    const std::vector<std::string>& first = before.byKey.at("1_1_A1");
    std::vector<std::string> expected(first.begin() + 1, first.end());
    EXPECT_EQ(editRowThroughTemplate(program, main, columns), expected)
        << "the edit row holds the record at A1";

    step("a record's history");
    // The new record, changed once in the main window, then restored.
    clickOnTop(boxes, freeCell);
    usleep(200 * 1000);
    desktop::doubleClick(main, strainCell.x, strainCell.y);
    usleep(300 * 1000);
    desktop::keys("ctrl+a");
    desktop::type("E2E changed");
    desktop::keys("Return");
    usleep(200 * 1000);
    clickAt(main, kUpdateItem);
    ASSERT_TRUE(desktop::waitFor(
        [&] { return readTable(database).byKey.at(key)[strain] == "E2E changed"; }, 15));
    clickAt(main, kHistory);
    const std::string history = desktop::waitForWindowTitled("^History$", 10);
    ASSERT_FALSE(history.empty()) << "the history window did not open";
    desktop::focus(history);
    usleep(300 * 1000);
    shoot(history, "history");
    clickAt(history, kFirstChange); // the newest change, the edit
    desktop::keys("Down");          // the one before: the record as it was added
    usleep(200 * 1000);
    shoot(history, "history-version-chosen");
    std::set<std::string> windows = desktop::topLevelWindows();
    clickAt(history, kRestore);
    ASSERT_TRUE(answerQuestion(windows, "restore-question"));
    ASSERT_TRUE(desktop::waitFor(
        [&] { return readTable(database).byKey.at(key)[strain] == "E2E freezer"; }, 15))
        << "the version was not restored";
    usleep(300 * 1000);
    shoot(history, "restored");

    step("move the box");
    const Table beforeMove = readTable(database);
    clickOnTop(boxes, kMoveRack);
    desktop::type("99");
    clickOnTop(boxes, kMoveBox);
    desktop::type("1");
    windows = desktop::topLevelWindows();
    clickOnTop(boxes, kMove);
    ASSERT_TRUE(answerQuestion(windows, "move-question"));
    ASSERT_TRUE(
        desktop::waitFor([&] { return readTable(database).byKey.count("99_1_A1") == 1; }, 15))
        << "the box did not move";
    usleep(300 * 1000);
    shoot(boxes, "moved");
    const Table moved = readTable(database);
    EXPECT_EQ(moved.records.size(), beforeMove.records.size());
    for (const auto& [oldKey, record] : beforeMove.byKey) {
        if (record[1] != "1" || record[2] != "1")
            continue;
        const std::string newKey = "99_1_" + record[3];
        ASSERT_EQ(moved.byKey.count(newKey), 1u) << oldKey;
        std::vector<std::string> expectedRecord = record;
        expectedRecord[0] = newKey;
        expectedRecord[1] = "99";
        EXPECT_EQ(moved.byKey.at(newKey), expectedRecord);
        EXPECT_EQ(moved.byKey.count(oldKey), 0u);
    }

    step("move it back");
    clickOnTop(boxes, kMoveBack);
    ASSERT_TRUE(
        desktop::waitFor([&] { return readTable(database).byKey.count("1_1_A1") == 1; }, 15))
        << "the box did not move back";
    usleep(300 * 1000);
    shoot(boxes, "moved-back");
    EXPECT_EQ(readTable(database).byKey, beforeMove.byKey);
}

// Two benches at one record: bench B reads the record's history while bench
// A goes on editing it; B's restore of an older version then refuses and
// keeps A's later edit, and only B's second try, on the history as it is
// now, restores.
TEST_F(Freezer, ARestoreKeepsTheEditAnotherBenchMadeAfterTheHistoryWasRead) {
    const std::string database = makeDemo("stock.mdb", 60, 7);
    const int strain = columnIndex(readTable(database), "Strain");
    const std::string key = "1_1_A1"; // the first record listed
    const auto strainIs = [&](const std::string& text) {
        return desktop::waitFor([&] { return readTable(database).byKey.at(key)[strain] == text; },
                                15);
    };

    ProgramRun benchA(RACKBOOK_BINARY, folder, {"-title", "Bench A", database});
    const std::string mainA = desktop::waitForWindowTitled("^Bench A$", 20);
    ASSERT_FALSE(mainA.empty());
    ASSERT_TRUE(
        desktop::waitFor([&] { return benchA.idle() && !benchA.statements().empty(); }, 15));
    const std::string folderB = folder + "/bench-b";
    fs::create_directories(folderB + "/images");
    fs::copy_file(folder + "/images/rackbook.ico", folderB + "/images/rackbook.ico");
    ProgramRun benchB(RACKBOOK_BINARY, folderB,
                      {"-title", "Bench B", "-geometry", "1139x736+460+260", database});
    const std::string mainB = desktop::waitForWindowTitled("^Bench B$", 20);
    ASSERT_FALSE(mainB.empty());
    ASSERT_TRUE(
        desktop::waitFor([&] { return benchB.idle() && !benchB.statements().empty(); }, 15));

    step("bench A changes the record twice");
    clickOnTop(mainA, resultCell(0, 1));
    saveStrain(mainA, strain, "E2E first");
    ASSERT_TRUE(strainIs("E2E first"));
    saveStrain(mainA, strain, "E2E second");
    ASSERT_TRUE(strainIs("E2E second"));

    step("bench B reads its history and chooses the first change");
    clickOnTop(mainB, resultCell(0, 1));
    clickOnTop(mainB, kHistory);
    const std::string history = desktop::waitForWindowTitled("^History$", 10);
    ASSERT_FALSE(history.empty()) << "the history window did not open";
    desktop::focus(history);
    usleep(300 * 1000);
    clickAt(history, kFirstChange); // the newest change: to "E2E second"
    desktop::keys("Down");          // the one before: to "E2E first"
    usleep(200 * 1000);
    shoot(history, "bench-b-history");

    step("bench A changes it again");
    saveStrain(mainA, strain, "E2E third");
    ASSERT_TRUE(strainIs("E2E third"));

    step("bench B's restore refuses");
    std::set<std::string> windows = desktop::topLevelWindows();
    clickOnTop(history, kRestore);
    ASSERT_TRUE(answerQuestion(windows, "restore-question"));
    const std::string alert = desktop::waitForNewWindow(windows, 10);
    ASSERT_FALSE(alert.empty()) << "no alert said that the record changed meanwhile";
    desktop::focus(alert);
    shoot(alert, "changed-meanwhile");
    desktop::keys("Return");
    EXPECT_TRUE(desktop::waitUntilGone(alert, 5));
    EXPECT_EQ(readTable(database).byKey.at(key)[strain], "E2E third")
        << "bench A's later edit was overwritten";

    step("bench B restores on the history as it is now");
    usleep(300 * 1000);
    clickOnTop(history, kFirstChange); // to "E2E third"
    desktop::keys("Down");             // to "E2E second"
    desktop::keys("Down");             // to "E2E first"
    usleep(200 * 1000);
    shoot(history, "bench-b-history-again");
    windows = desktop::topLevelWindows();
    clickAt(history, kRestore);
    ASSERT_TRUE(answerQuestion(windows, "restore-question-again"));
    EXPECT_TRUE(strainIs("E2E first")) << "the version was not restored";
}

} // namespace
