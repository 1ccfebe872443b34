// The box map and history windows with their real widgets on a real file,
// driven with the toolkit's own events: the box of the edit row's record,
// its tiles and what lies outside the grid; a click on a free place and
// Update Item storing a record there; a click on a taken place loading its
// record; the next free place; a grid kept; a box moved and moved back; and
// a record's history with a version restored.
#include "support/FreezerDatabase.h"
#include "support/ProgramFixture.h"

#include "GuiFixture.h"

#include "app/ApplicationState.h"
#include "app/BoxMapWindow.h"
#include "app/BrowseActions.h"
#include "app/EditActions.h"
#include "app/HistoryWindow.h"
#include "widgets/BoxGridView.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scroll.H>

#include <algorithm>

namespace {

using freezer::Record;

// Box 1/3 holds two records at grid places and one whose position "fridge door" is no place of any
// grid, so its map counts 2 of 81 places used and lists that record outside; box 1/4 gives rack 1
// a second tile.
const std::vector<Record> kRecords = {
    {"1_3_A1", "1", "3", "A1", "K12", "2003-05-17 14:30:00"},
    {"1_3_B2", "1", "3", "B2", "BL21", "2004-01-01 00:00:00"},
    {"1_3_x", "1", "3", "fridge door", "TOP10", "2005-01-01 00:00:00"},
    {"1_4_A1", "1", "4", "A1", "K12", "2006-01-01 00:00:00"},
    {"1_4_C5", "1", "4", "C5", "BL21", "2006-01-01 00:00:00"},
};

// Walks the toolkit's list of shown windows and returns the first that is a W, or nullptr when
// none is, which is how TearDown closes only windows still open.
template <typename W> W* shown() {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (auto* found = dynamic_cast<W*>(w))
            return found;
    return nullptr;
}

// The middle of the widget's box in window coordinates; integer halves round down, so x 10 and
// width 41 give 30.
gui::Point centreOf(const Fl_Widget& widget) {
    return gui::Point{widget.x() + widget.w() / 2, widget.y() + widget.h() / 2};
}

// The button of `window` labelled `label`.
Fl_Button& button(Fl_Group& window, const char* label) {
    // Looks only at the window's direct children and needs an exact label match; throwing makes a
    // missing button fail the test instead of yielding a dangling reference.
    for (int i = 0; i < window.children(); ++i)
        if (auto* b = dynamic_cast<Fl_Button*>(window.child(i));
            b && b->label() && std::string(b->label()) == label)
            return *b;
    throw std::runtime_error(std::string("no button ") + label);
}

// Each test gets a fresh file database of kRecords opened in the program, so changes made by one
// test never reach the next.
class Windows : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        db = std::make_unique<freezer::Database>(freezer::Where::File, kRecords);
        openDatabase(db->location());
        // Opening must raise no message, and stdout is drained so later checks see only what the
        // test itself causes.
        ASSERT_EQ(messages, std::vector<std::string>{});
        takeStdout();
    }
    void TearDown() override {
        // Any box map or history window still shown is closed so the next test starts with none,
        // and the toolkit is given a turn before the base fixture tears down.
        if (auto* map = shown<BoxMapWindow>())
            map->close();
        if (auto* history = shown<HistoryWindow>())
            history->close();
        Fl::check(); // the deferred deletions
        ProgramTest::TearDown();
    }

    // Loads the listed record with `key` into the edit row, as a click does.
    void load(const std::string& key) {
        // Finds the row by its first column and loads the row's texts together with its stored
        // time of day, so the edit row gets the date cut to its day and the time kept beside it; a
        // missing key is a non-fatal failure and loads nothing.
        const MyTable& table = *appState.mainTable;
        for (int r = 0; r < table.dataRowCount(); ++r)
            if (table.row(r).text(0) == key) {
                loadEditRow(table.row(r).texts(), table.row(r).storedTimeOfDay());
                return;
            }
        ADD_FAILURE() << key << " is not listed";
    }

    BoxMapWindow& openBoxMap() {
        // The window is settled before it is returned because the clicks that follow are placed by
        // widget coordinates.
        showBoxMap();
        BoxMapWindow* map = shown<BoxMapWindow>();
        if (map == nullptr)
            throw std::runtime_error("the box map did not open");
        gui::settle(map);
        return *map;
    }

    void clickPlace(BoxMapWindow& map, int row, int column) {
        // Row and column count from the top left, so with letter numbering row 0, column 2 is
        // place A3.
        gui::click(&map, gui::cellCenter(&map.gridView(), row, column));
    }

    std::unique_ptr<freezer::Database> db;
};

TEST_F(Windows, TheBoxMapShowsTheBoxOfTheEditRowItsTilesAndWhatLiesOutside) {
    load("1_3_B2");
    BoxMapWindow& map = openBoxMap();
    EXPECT_EQ(map.shownRack(), "1");
    EXPECT_EQ(map.shownBox(), "3");
    EXPECT_EQ(map.gridText(), "Box 1/3: 9 x 9, A1 .. I9 (inferred), 2 of 81 places used");
    const BoxGridView& grid = map.gridView();
    EXPECT_EQ(grid.cellAt(0, 0).state, BoxGridView::State::Taken);
    EXPECT_EQ(grid.cellAt(0, 0).key, "1_3_A1");
    EXPECT_EQ(grid.cellAt(0, 0).label, "K12");
    EXPECT_EQ(grid.cellAt(0, 0).color, BoxGridView::valueColor("K12"));
    EXPECT_EQ(grid.cellAt(1, 1).key, "1_3_B2");
    EXPECT_EQ(grid.cellAt(0, 1).state, BoxGridView::State::Free);
    EXPECT_EQ(grid.cellAt(0, 1).position, "A2");
    // Tiles for boxes 3 and 4.
    ASSERT_EQ(map.tileButtons().size(), 2u);
    EXPECT_STREQ(map.tileButtons()[0]->label(), "Box 3\n2 of 81 places used");
    EXPECT_STREQ(map.tileButtons()[1]->label(), "Box 4\n2 of 81 places used");
    // Browser lines count from 1, so text(1) is the single outside record, its position quoted
    // before its key.
    ASSERT_EQ(map.outsideList().size(), 1);
    EXPECT_STREQ(map.outsideList().text(1), "\"fridge door\"  1_3_x");

    // A tile opens its box; a line of the list loads its record.
    gui::click(&map, centreOf(*map.tileButtons()[1]));
    EXPECT_EQ(map.shownBox(), "4");
    gui::click(&map, centreOf(*map.tileButtons()[0]));
    EXPECT_EQ(map.shownBox(), "3");
    // Setting the value alone runs no callback, so it is run by hand as a user's pick would run
    // it.
    map.outsideList().value(1);
    map.outsideList().do_callback();
    EXPECT_EQ(appState.editTable->getCell(0, 0), "1_3_x");
}

TEST_F(Windows, AFreePlaceClickedIsWhereUpdateItemStoresTheNewRecord) {
    BoxMapWindow& map = openBoxMap();
    ASSERT_EQ(map.shownBox(), "3");
    clickPlace(map, 0, 2); // A3
    EXPECT_EQ(appState.editTable->getCell(0, 0), "") << "the key stays empty: a save inserts";
    EXPECT_EQ(appState.editTable->getCell(0, 1), "1");
    EXPECT_EQ(appState.editTable->getCell(0, 2), "3");
    EXPECT_EQ(appState.editTable->getCell(0, 3), "A3");
    EXPECT_EQ(appState.editTable->getCell(0, 4), "");
    appState.editTable->setCell(0, 4, "XL1-Blue");
    // The insert builds its key from rack, box and position, which is why the stored record is
    // 1_3_A3.
    updateItem();
    ASSERT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(db->rows("SELECT Index_ID, Strain FROM StockTable WHERE [Position] = 'A3'"),
              (std::vector<std::string>{"1_3_A3 | XL1-Blue"}));
    // The map is read again through Refresh before its cell is checked for the new key.
    gui::click(&map, centreOf(button(map, "Refresh")));
    EXPECT_EQ(map.gridView().cellAt(0, 2).key, "1_3_A3");

    // A taken place loads its record as a click in the result table does.
    clickPlace(map, 0, 0);
    EXPECT_EQ(appState.editTable->getCell(0, 0), "1_3_A1");
    EXPECT_EQ(appState.editTable->getCell(0, 9), "2003-05-17");
    ASSERT_TRUE(appState.editRowLoaded.has_value());
    EXPECT_EQ(appState.editRowLoaded->timeOfDay, " 14:30:00");
}

TEST_F(Windows, NextFreePlaceAndAKeptGrid) {
    BoxMapWindow& map = openBoxMap();
    // A1 is taken, so the first free place in reading order is A2, marked at row 0, column 1.
    gui::click(&map, centreOf(button(map, "Next free place in box")));
    EXPECT_EQ(map.statusText(), "Next free place: 1_3_A2");
    EXPECT_EQ(map.gridView().markedRow(), 0);
    EXPECT_EQ(map.gridView().markedColumn(), 1);

    // A 2 x 2 grid still holds A1 and B2, giving 2 of 4 used, while "fridge door" stays outside.
    map.gridInput().value("2x2");
    gui::click(&map, centreOf(button(map, "Keep for this box")));
    ASSERT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(map.gridText(), "Box 1/3: 2 x 2, A1 .. B2 (set for the box), 2 of 4 places used");
    EXPECT_EQ(map.outsideList().size(), 1);
    gui::click(&map, centreOf(button(map, "Next free place in rack")));
    EXPECT_EQ(map.statusText(), "Next free place: 1_3_A2");
    // Under 1 x 1 the only place of box 3 is A1, which is taken, so the rack search goes on to box
    // 4, where A1 is taken and A2 is free.
    map.gridInput().value("1x1");
    gui::click(&map, centreOf(button(map, "Keep for this box")));
    gui::click(&map, centreOf(button(map, "Next free place in rack")));
    EXPECT_EQ(map.shownBox(), "4") << "box 3 is full: the rack's next box";
    EXPECT_EQ(map.statusText(), "Next free place: 1_4_A2");
    EXPECT_EQ(map.gridView().markedColumn(), 1);

    // Text that does not parse as rows x columns is refused with a message, and no grid is kept.
    map.gridInput().value("9by9");
    gui::click(&map, centreOf(button(map, "Keep for the rack")));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "\"9by9\" is no grid: type rows x columns, for example 9x9."}));
}

TEST_F(Windows, ABoxMovesAfterTheQuestionAndMovesBack) {
    load("1_4_A1");
    BoxMapWindow& map = openBoxMap();
    ASSERT_EQ(map.shownBox(), "4");
    map.moveRackInput().value("2");
    map.moveBoxInput().value("7");
    // The stubbed question returns this answer; 0 cancels, so rack 2 must still be empty
    // afterwards.
    answer = 0; // Cancel
    gui::click(&map, centreOf(button(map, "Move...")));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "Move the 2 records of box 1/4 to 2/7?\nTheir keys change with their places.");
    EXPECT_EQ(db->rows("SELECT Index_ID FROM StockTable WHERE Rack = '2'"),
              std::vector<std::string>{});
    // Answer 2 moves; each key is rebuilt from the new rack and box, 1_4_A1 becoming 2_7_A1.
    answer = 2; // Move
    gui::click(&map, centreOf(button(map, "Move...")));
    ASSERT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(map.statusText(), "Moved 2 records from 1/4 to 2/7.");
    EXPECT_EQ(map.shownRack(), "2");
    EXPECT_EQ(map.shownBox(), "7");
    std::vector<std::string> moved =
        db->rows("SELECT Index_ID FROM StockTable WHERE Rack = '2' AND Box = '7'");
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"2_7_A1", "2_7_C5"}));
    ASSERT_TRUE(map.moveBackButton().active());

    // Move back needs no question and deactivates itself once used.
    gui::click(&map, centreOf(map.moveBackButton()));
    EXPECT_EQ(map.statusText(), "Moved 2 records from 2/7 to 1/4.");
    EXPECT_FALSE(map.moveBackButton().active());
    EXPECT_EQ(db->rows("SELECT Index_ID FROM StockTable WHERE Rack = '2'"),
              std::vector<std::string>{});
    EXPECT_EQ(questions.size(), 2u) << "Move back asks nothing more";
}

TEST_F(Windows, TheHistoryWindowRestoresAVersion) {
    // The change is made straight in the file, so the record's history holds its insert and this
    // update.
    ASSERT_EQ(db->run("UPDATE StockTable SET Strain = 'MG1655' WHERE Index_ID = '1_3_B2'"), 1);
    checkState();
    load("1_3_B2");
    showHistory();
    HistoryWindow* window = shown<HistoryWindow>();
    ASSERT_NE(window, nullptr);
    gui::settle(window);
    EXPECT_EQ(window->titleText(), "History of the record 1_3_B2");
    ASSERT_EQ(window->changeList().size(), 2); // newest first
    EXPECT_NE(std::string(window->changeList().text(1)).find("\tUPDATE\t1_3_B2 -> 1_3_B2"),
              std::string::npos)
        << window->changeList().text(1);
    EXPECT_NE(std::string(window->changeList().text(2)).find("\tINSERT\t- -> 1_3_B2"),
              std::string::npos);
    EXPECT_EQ(std::string(window->detailList().text(2)), "    Strain: \"BL21\" -> \"MG1655\"");

    window->changeList().value(2);
    window->changeList().do_callback();
    answer = 2;
    gui::click(window, centreOf(window->restoreButton()));
    ASSERT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("Restore the record 1_3_B2 as it was after its change at ", 0),
              0u);
    EXPECT_EQ(db->rows("SELECT Strain FROM StockTable WHERE Index_ID = '1_3_B2'"),
              (std::vector<std::string>{"BL21"}));
    EXPECT_EQ(appState.editTable->getCell(0, 4), "BL21")
        << "the edit row holds the record as restored";
    EXPECT_EQ(window->changeList().size(), 3);
    EXPECT_EQ(
        window->statusText().rfind("Restored the record 1_3_B2 as it was after its change ", 0),
        0u);
}

} // namespace
