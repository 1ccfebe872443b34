// Opening a database from end to end on real files through the driver
// manager and the project's driver: columns, captions, selector items, date
// range, listing, widths, the empty edit row and the backup copy.
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/DatabaseActions.h"
#include "app/EditActions.h"
#include "app/FileActions.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Five records feed every test that uses them. The doubled apostrophe in 'O''Brien' is the SQL
// escape and arrives as O'Brien. The NULL strain and comment show how NULL is read, and R3_C_5 has
// no date, so the date range leaves it out of the listing.
const std::vector<std::string> kRecords = {
    "INSERT INTO StockTable VALUES ('R2_A_3', 'R2', 'A', '3', 'del_1', '2009-01-02 00:00:00', "
    "'third')",
    "INSERT INTO StockTable VALUES ('R1_B_2', 'R1', 'B', '2', 'O''Brien', '2005-01-01 00:00:00', "
    "NULL)",
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', '2003-05-17 00:00:00', "
    "'first')",
    "INSERT INTO StockTable VALUES ('R2_A/B_4', 'R2', 'A/B', '4', NULL, '2006-06-06 12:30:00', "
    "'slash box')",
    "INSERT INTO StockTable VALUES ('R3_C_5', 'R3', 'C', '5', '100%', NULL, 'no date')",
};

// Adds nothing to ProgramTest; it groups these tests under one name and is the base of NestedOpen
// below.
class OpenSequence : public ProgramTest {};

TEST_F(OpenSequence, LoadsEveryWidgetFromTheDatabase) {
    const std::string path = makeDatabase("stock.mdb", kSevenColumns, kRecords);
    openDatabase(path);

    // A good open raises no alert and prints the opened path with a newline on standard output.
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(takeStdout(), path + "\n");

    const std::vector<std::string> names = {"Index_ID", "Rack",     "Box",     "Position",
                                            "Strain",   "Dates_ID", "Comments"};
    EXPECT_EQ(appState.columnNames, names);
    EXPECT_EQ(appState.columnCount, 7);
    EXPECT_EQ(menuItems(*appState.searchFieldChoice), names);
    // The search field lists every column name, but no item is chosen until the user picks one
    // (-1).
    EXPECT_EQ(appState.searchFieldChoice->value(), -1);

    // Only the four columns between Index_ID and Dates_ID get a selector, so selectors 4 to 7 read
    // None and stay inactive. Index_ID, column 0, never takes one.
    const char* captions[] = {"Rack", "Box", "Position", "Strain", "None", "None", "None", "None"};
    for (int k = 0; k < kSelectorCount; ++k) {
        EXPECT_STREQ(appState.selectorCaptions[k]->value(), captions[k]) << k;
        EXPECT_EQ(appState.selectors[k]->active() != 0, k < 4) << k;
    }
    using Items = std::vector<std::string>;
    // Each selector holds "*" first, then the DISTINCT values in the database's ORDER BY order.
    // "A/B" stays one item.
    EXPECT_EQ(menuItems(*appState.selectors[0]), (Items{"*", "R1", "R2", "R3"}));
    EXPECT_EQ(menuItems(*appState.selectors[1]), (Items{"*", "A", "A/B", "B", "C"}));
    EXPECT_EQ(menuItems(*appState.selectors[2]), (Items{"*", "1", "2", "3", "4", "5"}));
    // In the order the database gives, which compares text without regard to case.
    EXPECT_EQ(menuItems(*appState.selectors[3]), (Items{"*", "100%", "del_1", "K12", "O'Brien"}));
    // After an open, every active selector rests on item 0, the "*".
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(appState.selectors[k]->value(), 0) << k;

    // The range comes from MIN and MAX of Dates_ID with the time cut off. The NULL date of R3_C_5
    // does not count.
    EXPECT_STREQ(appState.startDateInput->value(), "2003-05-17");
    EXPECT_STREQ(appState.endDateInput->value(), "2009-01-02");
    // Each date fits its field whole (Fl_Input_ keeps 3 pixels either side).
    for (Fl_Input* field : {appState.startDateInput, appState.endDateInput}) {
        // fl_width measures with the current font, so the field's font is set first. The limit
        // takes off the box borders and the 3 pixels on each side.
        fl_font(field->textfont(), field->textsize());
        EXPECT_LE(fl_width(field->value()), field->w() - Fl::box_dw(field->box()) - 6);
    }

    // Every record with a date is listed; NULL reads as the empty text and a
    // date as its first 10 characters.
    EXPECT_EQ(listedKeys(), (Items{"R1_A_1", "R1_B_2", "R2_A/B_4", "R2_A_3"}));
    // Only two rows are checked cell by cell: the one with a NULL strain and the one with a NULL
    // comment. The keys above cover the rest.
    for (const auto& row : listedRows()) {
        if (row[0] == "R2_A/B_4") {
            EXPECT_EQ(row, (Items{"R2_A/B_4", "R2", "A/B", "4", "", "2006-06-06", "slash box"}));
        } else if (row[0] == "R1_B_2") {
            EXPECT_EQ(row, (Items{"R1_B_2", "R1", "B", "2", "O'Brien", "2005-01-01", ""}));
        }
    }
    MyTable& table = *appState.mainTable;
    // Four rows, because the undated R3_C_5 fails the BETWEEN of the listing.
    EXPECT_EQ(table.rows(), 4);
    for (int r = 0; r < table.rows(); ++r)
        EXPECT_EQ(table.row_height(r), 19) << r;
    ASSERT_EQ(table.cols(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_GE(table.col_width(c), 3 + 8 * static_cast<int>(names[c].size())) << c;

    // The edit row is empty, one cell per column, 70 pixels each.
    SingleInput& edit = *appState.editTable;
    EXPECT_EQ(edit.rows(), 1);
    EXPECT_EQ(edit.cols(), 7);
    EXPECT_EQ(editRow(7), Items(7, ""));
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(edit.col_width(c), 70) << c;

    // Opening copies the file byte for byte into the backup folder beside it.
    EXPECT_EQ(readFile(folder.path() + "/backup/stock.mdb"), readFile(path));
    // Every ODBC handle the open allocated has been freed again.
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(OpenSequence, StatementsRunInTheirOrder) {
    const std::string path = makeDatabase("stock.mdb", kSevenColumns, kRecords);
    openDatabase(path);
    // There is one DISTINCT per active selector in column order, then MIN and MAX, then the
    // listing. The listing takes the two dates as # literals in the form the range fields show.
    const std::vector<std::string> expected = {
        "SELECT DISTINCT Rack FROM StockTable ORDER BY Rack",
        "SELECT DISTINCT Box FROM StockTable ORDER BY Box",
        "SELECT DISTINCT Position FROM StockTable ORDER BY Position",
        "SELECT DISTINCT Strain FROM StockTable ORDER BY Strain",
        "SELECT MIN(Dates_ID) FROM StockTable",
        "SELECT MAX(Dates_ID) FROM StockTable",
        "SELECT * from StockTable WHERE Dates_ID between #2003-05-17# and #2009-01-02#",
    };
    EXPECT_EQ(executedStatements(), expected);

    // Three connections, one after the other, each released before the next
    // one opens: column discovery, selector population, the listing.
    using Events = std::vector<std::string>;
    // Each connection allocates environment, connection and statement, and frees them in reverse
    // order.
    const Events open = {"alloc env", "alloc dbc", "alloc stmt"};
    const Events release = {"free stmt", "free dbc", "free env"};
    Events events;
    auto connection = [&](const Events& statements) {
        events.insert(events.end(), open.begin(), open.end());
        for (const std::string& statement : statements)
            events.push_back("exec " + statement);
        events.insert(events.end(), release.begin(), release.end());
    };
    // Column discovery executes no statement that the trace records, so its connection is built
    // empty.
    connection({});
    // The selector connection runs every statement except the listing.
    connection(Events(expected.begin(), expected.end() - 1));
    connection({expected.back()});
    EXPECT_EQ(traceEvents(), events);
}

// kStandardColumns puts eight columns before Dates_ID, so all eight selectors take a caption. Each
// has "*" plus the single record's value.
TEST_F(OpenSequence, EightColumnsBeforeTheDateFillEverySelector) {
    const std::string path = makeDatabase(
        "full.mdb", kStandardColumns,
        {"INSERT INTO StockTable VALUES ('1_2_3', '1', '2', '3', 's', 'p', 'u', 'm', 'a', "
         "'2001-02-03 00:00:00', 'c')"});
    openDatabase(path);
    const char* captions[] = {"Rack",    "Box",     "Position", "Strain",
                              "Plasmid", "Subunit", "Mutation", "Antibiotic"};
    for (int k = 0; k < kSelectorCount; ++k) {
        EXPECT_STREQ(appState.selectorCaptions[k]->value(), captions[k]) << k;
        EXPECT_TRUE(appState.selectors[k]->active()) << k;
        EXPECT_EQ(menuItems(*appState.selectors[k]).size(), 2u) << k;
    }
    EXPECT_EQ(listedKeys(), std::vector<std::string>{"1_2_3"});
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// Dates_ID is column 1, so no column comes before it. Rack after it gets no selector, no DISTINCT
// runs, and a single record makes the range one day.
TEST_F(OpenSequence, DatesFirstSwitchesEverySelectorOff) {
    const std::string path =
        makeDatabase("dates.mdb", "Index_ID TEXT PRIMARY KEY, Dates_ID DATETIME, Rack TEXT",
                     {"INSERT INTO StockTable VALUES ('k', '2001-01-01 00:00:00', 'r')"});
    openDatabase(path);
    for (int k = 0; k < kSelectorCount; ++k) {
        EXPECT_STREQ(appState.selectorCaptions[k]->value(), "None") << k;
        EXPECT_FALSE(appState.selectors[k]->active()) << k;
    }
    EXPECT_EQ(executedStatements(), (std::vector<std::string>{
                                        "SELECT MIN(Dates_ID) FROM StockTable",
                                        "SELECT MAX(Dates_ID) FROM StockTable",
                                        "SELECT * from StockTable WHERE Dates_ID between "
                                        "#2001-01-01# and #2001-01-01#",
                                    }));
    EXPECT_EQ(listedKeys(), std::vector<std::string>{"k"});
}

// A name with a space or a reserved word is quoted in brackets in the SQL. Values with menu markup
// and an empty Box value each stay one item. The empty value sorts first.
TEST_F(OpenSequence, AwkwardValuesAndNamesStayWhole) {
    const std::string path = makeDatabase(
        "odd.mdb",
        "Index_ID TEXT PRIMARY KEY, [Cell line] TEXT, [Order] TEXT, Box TEXT, Dates_ID DATETIME",
        {"INSERT INTO StockTable VALUES ('1', 'A/B', '_x', 'R&D', '2001-01-01 00:00:00')",
         "INSERT INTO StockTable VALUES ('2', 'a|b', 'back\\slash', '', '2001-01-02 00:00:00')"});
    openDatabase(path);
    EXPECT_EQ(messages, std::vector<std::string>{});
    using Items = std::vector<std::string>;
    EXPECT_STREQ(appState.selectorCaptions[0]->value(), "Cell line");
    EXPECT_STREQ(appState.selectorCaptions[1]->value(), "Order");
    EXPECT_EQ(menuItems(*appState.selectors[0]), (Items{"*", "A/B", "a|b"}));
    EXPECT_EQ(menuItems(*appState.selectors[1]), (Items{"*", "_x", "back\\slash"}));
    EXPECT_EQ(menuItems(*appState.selectors[2]), (Items{"*", "", "R&D"}));
    EXPECT_EQ(firstStatement(), "SELECT DISTINCT [Cell line] FROM StockTable ORDER BY [Cell line]");

    // Filtering by each of them finds its record.
    appState.selectors[0]->value(1);
    appState.selectors[2]->value(2);
    checkState();
    EXPECT_EQ(listedKeys(), Items{"1"});
    // Item 0, "*", lifts the Cell line filter. "back\\slash" and the empty Box value then find
    // record 2, so an empty item matches an empty value.
    appState.selectors[0]->value(0);
    appState.selectors[1]->value(2);
    appState.selectors[2]->value(1);
    checkState();
    EXPECT_EQ(listedKeys(), Items{"2"});
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// A plain file named backup keeps the backup folder from being made. The failure is one line on
// standard error naming the backup, not an alert, and the listing still shows all four dated
// records.
TEST_F(OpenSequence, AFailedBackupIsOneLineOnStandardErrorAndLoadingGoesOn) {
    const std::string path = makeDatabase("stock.mdb", kSevenColumns, kRecords);
    std::ofstream(folder.path() + "/backup") << "a file where the folder should be";
    ::testing::internal::CaptureStderr();
    openDatabase(path);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("backup"), std::string::npos) << errors;
    EXPECT_EQ(listedKeys().size(), 4u);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// The 70-character name arrives cut to 63, and the listing still reads that column's value.
TEST_F(OpenSequence, ALongColumnNameArrivesCutTo63Characters) {
    const std::string longName(70, 'c');
    const std::string path = makeDatabase(
        "long.mdb",
        "Index_ID TEXT PRIMARY KEY, Rack TEXT, Dates_ID DATETIME, " + longName + " TEXT",
        {"INSERT INTO StockTable VALUES ('k', 'r', '2001-01-01 00:00:00', 'long')"});
    openDatabase(path);
    ASSERT_EQ(appState.columnNames.size(), 4u);
    EXPECT_EQ(appState.columnNames[3], longName.substr(0, 63));
    EXPECT_EQ(listedRows(),
              (std::vector<std::vector<std::string>>{{"k", "r", "2001-01-01", "long"}}));
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// A seven-column database is opened first so that selectors 4 to 7 already read None. The second
// table has no Dates_ID column.
TEST_F(OpenSequence, ATableWithoutDatesIdKeepsTheLaterSelectorsAndCannotBeSaved) {
    openDatabase(makeDatabase("stock.mdb", kSevenColumns, kRecords));
    messages.clear();
    const std::string path = makeDatabase(
        "nodate.mdb", "Index_ID TEXT PRIMARY KEY, Rack TEXT, Box TEXT, Position TEXT, Strain TEXT",
        {"INSERT INTO StockTable VALUES ('1_2_3', '1', '2', '3', 's')"});
    openDatabase(path);
    // Columns 1 to 4 get their selectors; the others keep what they had.
    const char* captions[] = {"Rack", "Box", "Position", "Strain", "None", "None", "None", "None"};
    for (int k = 0; k < kSelectorCount; ++k) {
        EXPECT_STREQ(appState.selectorCaptions[k]->value(), captions[k]) << k;
        EXPECT_EQ(appState.selectors[k]->active() != 0, k < 4) << k;
    }
    EXPECT_EQ(menuItems(*appState.selectors[3]), (std::vector<std::string>{"*", "s"}));
    // Two alerts appear: the MIN query fails on the missing column, and so does the listing in
    // checkState.
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages, std::vector<std::string>{"Error SQLExecDirect(), setting the MinDates\n",
                                           "Error SQLExecDirect()\nin checkState()"}));
    EXPECT_EQ(liveHandles(), 0);

    // The save refuses rather than checking the key column as a date.
    messages.clear();
    // The stored rows are taken before the save so the test can show the refusal wrote nothing.
    const std::vector<Row> before = stockRows(path);
    // Key cell empty, every other cell "x": a new item with five columns and none of them a date.
    for (int c = 0; c < 5; ++c)
        appState.editTable->setCell(0, c, c == 0 ? "" : "x");
    updateItem();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no Dates_ID column"), std::string::npos) << messages[0];
    EXPECT_EQ(stockRows(path), before);
}

// Values longer than the fetch buffer arrive whole: in the listing, in a
// selector's items and (through a click) in the edit row.
TEST_F(OpenSequence, LongValuesArriveWhole) {
    // The strain is 403 characters and the comment 300, both longer than the fetch buffer reads at
    // once.
    const std::string longText(300, 'v');
    const std::string longStrain = std::string(400, 's') + "end";
    const std::string path =
        makeDatabase("longvalue.mdb", kSevenColumns,
                     {"INSERT INTO StockTable VALUES ('k', 'r', 'b', 'p', '" + longStrain +
                      "', '2001-01-01 00:00:00', '" + longText + "')"});
    openDatabase(path);
    ASSERT_EQ(listedRows().size(), 1u);
    EXPECT_EQ(listedRows()[0],
              (std::vector<std::string>{"k", "r", "b", "p", longStrain, "2001-01-01", longText}));
    EXPECT_EQ(menuItems(*appState.selectors[3]), (std::vector<std::string>{"*", longStrain}));
    // Choosing the long strain filters by the whole value, and it still matches its record.
    appState.selectors[3]->value(1);
    checkState();
    EXPECT_EQ(listedRows().size(), 1u) << "the whole value finds its record";
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(OpenSequence, ReopenPutsEverySelectorBackOnItsFirstItem) {
    const std::string path = makeDatabase("stock.mdb", kSevenColumns, kRecords);
    openDatabase(path);
    // Changes a selector and the start date so the reopen has something to put back.
    appState.selectors[0]->value(2);
    appState.startDateInput->value("2004-01-01");
    openDatabase(path);
    // Reopening resets the selectors to "*" and the dates to the database's MIN and MAX.
    EXPECT_EQ(appState.selectors[0]->value(), 0);
    EXPECT_STREQ(appState.startDateInput->value(), "2003-05-17");
    EXPECT_EQ(listedKeys().size(), 4u);
}

// Three paths that are not databases: a missing file, a text file and the empty path. Each one
// fails all three connections, one alert per step.
TEST_F(OpenSequence, APathThatIsNoDatabaseGivesThreeAlerts) {
    const std::string missing = folder.path() + "/absent.mdb";
    const std::string notes = folder.path() + "/notes.mdb";
    std::ofstream(notes) << "these are notes, not a database\n";
    const std::vector<std::string> expected = {
        "SQLDriverConnect(connection to the database) \nError, in the set_column_names",
        "SQLDriverConnect(connection to the database) \nError, in the set_selectors",
        "SQLDriverConnect(connection to the database) \nError, in the checkState",
    };
    for (const std::string& path : {missing, notes, std::string()}) {
        messages.clear();
        ::testing::internal::CaptureStderr();
        // Standard error is captured and thrown away; only the alerts and standard output are
        // checked.
        openDatabase(path);
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(testsupport::alertsSayWhy(messages, expected, path)) << path;
        EXPECT_EQ(appState.columnNames, std::vector<std::string>{}) << path;
        EXPECT_EQ(appState.mainTable->rows(), 0) << path;
    }
    // Each attempted path is still printed, the empty one as a blank line.
    EXPECT_EQ(takeStdout(), missing + "\n" + notes + "\n\n");
    EXPECT_EQ(liveHandles(), 0);
    // The driver never creates a file, and the notes stay as they were.
    EXPECT_FALSE(std::ifstream(missing).good());
    EXPECT_EQ(readFile(notes), "these are notes, not a database\n");
}

// A mistyped path after a database was open: the edit row shows nothing of
// the earlier database's record, and Delete Item finds no key in it.
TEST_F(OpenSequence, AFailedOpenLeavesTheEditRowEmptyWithoutColumns) {
    // Loads R1_A_1 into the edit row the way a click on its listed row would.
    openDatabase(makeDatabase("stock.mdb", kSevenColumns, kRecords));
    const MyTable& table = *appState.mainTable;
    for (int r = 0; r < table.dataRowCount(); ++r) {
        const MyTable::RowView row = table.row(r);
        if (row.text(0) == "R1_A_1")
            loadEditRow(row.texts());
    }
    ASSERT_EQ(appState.editTable->getCell(0, 0), "R1_A_1");
    ::testing::internal::CaptureStderr();
    // A failed open leaves no columns, so the edit row has none and every cell the test reads
    // comes back empty.
    openDatabase(folder.path() + "/stokc.mdb");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(appState.columnCount, 0);
    EXPECT_EQ(appState.editTable->cols(), 0);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(appState.editTable->getCell(0, c), "") << c;

    messages.clear();
    // With no key in the edit row, Delete Item treats the row as new and alerts without asking
    // anything.
    deleteItem();
    EXPECT_EQ(messages,
              std::vector<std::string>{"Error!\nThis is a new item, and can not be deleted"});
    EXPECT_EQ(questions, std::vector<std::string>{});
}

// Long column names (longer than a short string keeps in place) and a Re-open
// clicked while the first open captions its selectors: the click waits until
// that open has finished, then runs.
const char* const kLongNames = "Index_ID TEXT PRIMARY KEY, RackNumberInTheColdRoom TEXT, "
                               "BoxNumberOnTheShelf TEXT, PositionInsideTheBox TEXT, "
                               "StrainDesignationText TEXT, Dates_ID DATETIME, Comments MEMO";

// Injects a user action in the middle of an open, through FLTK's check hook.
class NestedOpen : public OpenSequence {
protected:
    // Runs `request` once, from inside the first Fl::check() of the open
    // after the selector captions began to change, as a click queued
    // meanwhile would.
    void openWithRequestDuringCaptions(const std::string& path, std::function<void()> request) {
        // The request is stored before the hook is added. The hook is removed once the open
        // returns, so later event loops never run it.
        nested = std::move(request);
        Fl::add_check(onCheck, this);
        openDatabase(path);
        Fl::remove_check(onCheck, this);
        EXPECT_TRUE(fired) << "the request never came";
    }

    // Static because Fl::add_check takes a plain function. data is the fixture passed at
    // registration.
    static void onCheck(void* data) {
        auto* self = static_cast<NestedOpen*>(data);
        // The request fires once, at the first check after selector 0 shows the long caption, that
        // is, once captioning has begun.
        if (!self->fired &&
            std::string(appState.selectorCaptions[0]->value()) == "RackNumberInTheColdRoom") {
            self->fired = true;
            self->nested();
        }
        // After firing, this records what the Path field shows while an open runs and another
        // waits. The set folds the repeats.
        if (self->fired && appState.openRunning && appState.pendingOpen)
            self->pathsWhileWaiting.insert(appState.pathInput->value());
    }

    std::function<void()> nested;
    bool fired = false;
    std::set<std::string> pathsWhileWaiting;
};

TEST_F(NestedOpen, AReopenDuringLoadingRunsAfterIt) {
    const std::string path = makeDatabase(
        "long.mdb", kLongNames,
        {"INSERT INTO StockTable VALUES ('1_2_3', '1', '2', '3', 'K12', '2001-01-01 00:00:00', "
         "'x')"});
    const std::string mistyped = folder.path() + "/lnog.mdb";
    ::testing::internal::CaptureStderr();
    // The nested Re-open reads the mistyped path from the Path field, as a click after editing it
    // would.
    openWithRequestDuringCaptions(path, [&] {
        appState.pathInput->value(mistyped.c_str());
        appState.reopenButton->do_callback();
    });
    ::testing::internal::GetCapturedStderr();
    // The first open ran to its end undisturbed: every caption, every step.
    const char* captions[] = {"RackNumberInTheColdRoom", "BoxNumberOnTheShelf",
                              "PositionInsideTheBox", "StrainDesignationText", "None"};
    // Four long captions and then None at selector 4: the first open captioned everything before
    // the Re-open ran.
    for (int k = 0; k < 5; ++k)
        EXPECT_STREQ(appState.selectorCaptions[k]->value(), captions[k]) << k;
    EXPECT_EQ(executedStatements().back(),
              "SELECT * from StockTable WHERE Dates_ID between #2001-01-01# and #2001-01-01#");
    // Then the Re-open ran, on the mistyped path.
    EXPECT_EQ(takeStdout(), path + "\n" + mistyped + "\n");
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages,
        std::vector<std::string>{
            "SQLDriverConnect(connection to the database) \nError, in the set_column_names",
            "SQLDriverConnect(connection to the database) \nError, in the set_selectors",
            "SQLDriverConnect(connection to the database) \nError, in the checkState"}));
    // No open is still marked running once the queued Re-open has finished too.
    EXPECT_FALSE(appState.openRunning);
    EXPECT_EQ(liveHandles(), 0);
}

// A file chosen while another open loads: the Path field keeps naming the
// database being loaded (its later steps read it) until the chosen one's
// own open begins.
TEST_F(NestedOpen, AFileChosenDuringLoadingIsShownWhenItsOpenBegins) {
    const std::string first = makeDatabase(
        "first.mdb", kLongNames,
        {"INSERT INTO StockTable VALUES ('1_2_3', '1', '2', '3', 'K12', '2001-01-01 00:00:00', "
         "'x')"});
    const std::string second = makeDatabase("second.mdb", kSevenColumns, kRecords);
    // requestOpen is the same request that choosing a file makes, issued while the first open is
    // captioning.
    openWithRequestDuringCaptions(first, [&] { requestOpen(second, true); });
    // While the first open ran, the Path field showed only the first path.
    EXPECT_EQ(pathsWhileWaiting, std::set<std::string>{first});
    // The field changes to the chosen file only when that file's own open begins.
    EXPECT_STREQ(appState.pathInput->value(), second.c_str());
    EXPECT_EQ(takeStdout(), first + "\n" + second + "\n");
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(listedKeys().size(), 4u); // the second database's records
    EXPECT_STREQ(appState.selectorCaptions[0]->value(), "Rack");
}

} // namespace
