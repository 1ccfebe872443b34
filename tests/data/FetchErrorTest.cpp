// A fetch that fails part way through a result: the rows read so far stay
// where the user sees them, and an alert says that the list is incomplete,
// shown after the connection was released.
//
// The fault is real: StockTable becomes a view whose condition cannot be
// computed for one record (abs() of the smallest integer overflows), so the
// database delivers the records before it and then fails.  The listing scans
// in record order; the Rack selector's query, which sorts case-blind, walks a
// case-blind index on Rack.
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/DatabaseActions.h"
#include "widgets/MyTable.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

namespace {

using Texts = std::vector<std::string>;

const char* const kColumns = "Index_ID TEXT PRIMARY KEY, Rack TEXT, Box TEXT, Position TEXT, "
                             "Dates_ID DATETIME, Comments MEMO";

const std::vector<std::string> kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', '2001-01-01 00:00:00', 'one')",
    "INSERT INTO StockTable VALUES ('R2_A_2', 'R2', 'A', '2', '2002-01-01 00:00:00', 'two')",
    "INSERT INTO StockTable VALUES ('R3_A_3', 'R3', 'A', '3', '2003-01-01 00:00:00', 'three')",
    "INSERT INTO StockTable VALUES ('R4_A_4', 'R4', 'A', '4', '2004-01-01 00:00:00', 'four')",
};

class FetchError : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        path = makeDatabase("stock.mdb", kColumns, kRecords);
        openDatabase(path);
        ASSERT_EQ(messages, Texts{});
        ASSERT_EQ(listedKeys().size(), 4u);
        sqliteExec(path,
                   "ALTER TABLE StockTable RENAME TO Stock;"
                   "ALTER TABLE Stock ADD COLUMN Bad INTEGER NOT NULL DEFAULT 0;"
                   "UPDATE Stock SET Bad = -9223372036854775807 - 1 WHERE Index_ID = 'R3_A_3';"
                   "CREATE INDEX StockRack ON Stock (Rack COLLATE NOCASE);"
                   "CREATE VIEW StockTable AS SELECT Index_ID, Rack, Box, Position, Dates_ID, "
                   "Comments FROM Stock WHERE abs(Bad) >= 0");
        takeStdout();
        markTrace();
    }

    void TearDown() override {
        for (size_t i = 0; i < handlesDuringMessage.size(); ++i)
            EXPECT_EQ(handlesDuringMessage[i], 0) << messages[i];
        ProgramTest::TearDown();
    }

    std::string path;
};

TEST_F(FetchError, TheListingKeepsItsRowsAndSaysItIsIncomplete) {
    checkState();
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages, Texts{"Error SQLFetch()\nin checkState()\nThe list is incomplete: it "
                        "shows only the records\nread before the error"}));
    EXPECT_EQ(listedKeys(), (Texts{"R1_A_1", "R2_A_2"}));
    EXPECT_EQ(appState.mainTable->rows(), 2);
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(FetchError, TheSearchKeepsItsRowsAndSaysItIsIncomplete) {
    appState.searchFieldChoice->value(5); // Comments
    appState.searchInput->value("o");
    EXPECT_EQ(search_cb(), -1);
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages, Texts{"Error SQLFetch()\nin search_cb()\nThe list is incomplete: it "
                        "shows only the records\nread before the error"}));
    EXPECT_EQ(listedKeys(), (Texts{"R1_A_1", "R2_A_2"}));
    EXPECT_EQ(appState.mainTable->rows(), 2);
    EXPECT_EQ(liveHandles(), 0);
}

// The Rack selector offers the values read before the error, "*" chosen,
// and the population ends there: the later selectors and the date range
// stay as they were.
TEST_F(FetchError, ASelectorKeepsTheValuesReadAndSaysItsListIsIncomplete) {
    const Texts boxItems = menuItems(*appState.selectors[1]);
    appState.startDateInput->value("2002-02-02");
    set_selectors(path);
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages, Texts{"Error SQLFetch()\nin SELECT DISTINCT\nThe list of Rack values is "
                        "incomplete: it offers only\nthe values read before the error"}));
    const Texts items = menuItems(*appState.selectors[0]);
    const Texts all = {"*", "R1", "R2", "R3", "R4"};
    ASSERT_GE(items.size(), 2u);
    EXPECT_LT(items.size(), all.size());
    EXPECT_TRUE(std::equal(items.begin(), items.end(), all.begin())) << "not the first values";
    EXPECT_EQ(appState.selectors[0]->value(), 0);
    EXPECT_EQ(menuItems(*appState.selectors[1]), boxItems);
    EXPECT_STREQ(appState.startDateInput->value(), "2002-02-02");
    EXPECT_EQ(executedStatements(), Texts{"SELECT DISTINCT Rack FROM StockTable ORDER BY Rack"});
    EXPECT_EQ(liveHandles(), 0);
}

} // namespace
