// The delete on real database files through the driver, with the question
// answered through the dialog seam.
#include "AlertReasons.h"
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "app/EditActions.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Input.H>

namespace {

using Texts = std::vector<std::string>;

// Four records: two plain keys, one with an apostrophe (written doubled inside the SQL literal)
// and one with a percent sign; each test below loads one of them.
const std::vector<std::string> kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', '2003-05-17 00:00:00', '')",
    "INSERT INTO StockTable VALUES ('R1_B_2', 'R1', 'B', '2', 'x', '2005-01-01 00:00:00', '')",
    "INSERT INTO StockTable VALUES ('O''Neil_1_2', 'O''Neil', '1', '2', 'y', "
    "'2006-01-01 00:00:00', '')",
    "INSERT INTO StockTable VALUES ('50%_A_3', '50%', 'A', '3', 'z', '2009-01-02 00:00:00', '')",
};

// The check of the texts of a loaded record of these columns.
const std::string kLoadedCheck =
    " AND StrComp(Index_ID, ?, 0) = 0 AND StrComp(Rack, ?, 0) = 0 AND StrComp(Box, ?, 0) = 0 AND "
    "StrComp(Position, ?, 0) = 0 AND StrComp(Strain, ?, 0) = 0";

class Delete : public EditingTest {
protected:
    // Each test opens the seven-column stock database holding these four records.
    void SetUp() override {
        ProgramTest::SetUp();
        openStock(kSevenColumns, kRecords);
    }
};

TEST_F(Delete, ANewItemCannotBeDeleted) {
    // A new item has no stored record, so the delete stops at a message: no question is asked and
    // no statement runs.
    newItem();
    deleteItem();
    EXPECT_EQ(messages, Texts{"Error!\nThis is a new item, and can not be deleted"});
    EXPECT_EQ(questions, Texts{});
    EXPECT_EQ(executedStatements(), Texts{});
    EXPECT_EQ(stockRows(path), before);
}

TEST_F(Delete, DecliningChangesNothing) {
    loadListed("R1_A_1");
    // Answer 0 picks the first button, Cancel, so the file, the edit row and the listing all stay
    // as they were.
    answer = 0; // "Cancel"
    deleteItem();
    EXPECT_EQ(questions, Texts{"You are about to delete a record:\nR1_A_1\n\nAre you sure?"});
    EXPECT_EQ(questionButtons, (std::vector<Texts>{{"Cancel", "<none>", "OK"}}));
    EXPECT_EQ(questionIcons, (std::vector<const void*>{stopIcon()}));
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(executedStatements(), Texts{});
    EXPECT_EQ(stockRows(path), before);
    EXPECT_EQ(appState.editTable->getCell(0, 0), "R1_A_1");
    EXPECT_EQ(listedKeys().size(), 4u);
}

TEST_F(Delete, ConfirmingDeletesListsAgainAndEmptiesTheEditRow) {
    loadListed("R1_A_1");
    // A start date is set beforehand so that the end of the test can show the delete leaves it
    // untouched.
    appState.startDateInput->value("2003-05-17");
    deleteItem();
    EXPECT_EQ(messages, Texts{});
    const Texts statements = executedStatements();
    // Two statements: the DELETE, then the SELECT that lists the records again.
    ASSERT_EQ(statements.size(), 2u);
    // The record is deleted only as it was loaded: every loaded value is
    // checked in the DELETE itself (texts as parameters, byte for byte).
    EXPECT_EQ(statements[0], "DELETE FROM StockTable WHERE Index_ID='R1_A_1'" + kLoadedCheck +
                                 " AND Dates_ID = #2003-05-17# AND (Comments IS NULL OR "
                                 "Comments = '')");
    EXPECT_EQ(statements[1].rfind("SELECT * from StockTable WHERE ", 0), 0u);
    EXPECT_EQ(stockRows(path).size(), before.size() - 1);
    EXPECT_EQ(listedKeys(), (Texts{"50%_A_3", "O'Neil_1_2", "R1_B_2"}));
    // All seven cells of the edit row are emptied after the delete.
    EXPECT_EQ(editRow(7), Texts(7, ""));
    // The date range is not refreshed by a delete.
    EXPECT_STREQ(appState.startDateInput->value(), "2003-05-17");
    // Nothing on standard output means no diagnostics were written, and no handle is left open.
    EXPECT_EQ(takeStdout(), "");
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(Delete, AKeyWithAnApostropheFromAnotherToolIsDeleted) {
    loadListed("O'Neil_1_2");
    deleteItem();
    EXPECT_EQ(messages, Texts{});
    // The apostrophe is doubled in the key's literal, so the quote does not end the text early.
    EXPECT_EQ(firstStatement(), "DELETE FROM StockTable WHERE Index_ID='O''Neil_1_2'" +
                                    kLoadedCheck +
                                    " AND Dates_ID = #2006-01-01# AND (Comments IS NULL OR "
                                    "Comments = '')");
    // Counting by Rack confirms the record is gone from the file, not just missing from the
    // listing.
    EXPECT_EQ(queryRows(path, "SELECT COUNT(*) FROM StockTable WHERE Rack='O''Neil'"),
              (std::vector<Row>{{"0"}}));
}

TEST_F(Delete, APercentSignShowsUnchangedInTheQuestion) {
    loadListed("50%_A_3");
    answer = 0;
    deleteItem();
    // The question shows the key with its percent sign exactly as stored.
    EXPECT_EQ(questions, Texts{"You are about to delete a record:\n50%_A_3\n\nAre you sure?"});
}

TEST_F(Delete, AKeyThatMatchesNothingStillListsAgain) {
    loadListed("R1_B_2");
    // The record is removed directly in the file after it was loaded, so the DELETE matches
    // nothing. This is not treated as an error: the listing is refreshed and the edit row emptied
    // all the same.
    sqliteExec(path, "DELETE FROM StockTable WHERE Index_ID='R1_B_2'");
    const std::vector<Row> removed = stockRows(path);
    deleteItem();
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(stockRows(path), removed);
    EXPECT_EQ(listedKeys(), (Texts{"50%_A_3", "O'Neil_1_2", "R1_A_1"}));
    EXPECT_EQ(editRow(7), Texts(7, ""));
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(Delete, AFailedConnectionDeletesNothing) {
    loadListed("R1_A_1");
    // Pointing the path input at an absent file makes the connect fail under the update fcn label.
    // Nothing reaches the database, and the edit row keeps the loaded record.
    appState.pathInput->value((folder.path() + "/absent.mdb").c_str());
    deleteItem();
    EXPECT_TRUE(testsupport::alertsSayWhy(
        messages,
        Texts{"SQLDriverConnect(connection to the database) \nError, in the "
              "update fcn"},
        "does not exist"));
    EXPECT_EQ(stockRows(path), before);
    EXPECT_EQ(appState.editTable->getCell(0, 0), "R1_A_1");
    EXPECT_EQ(liveHandles(), 0);
}

TEST_F(Delete, AFailedStatementLeavesEverythingAsItWas) {
    loadListed("R1_A_1");
    // Renaming the key column makes the DELETE fail in the driver. The alert carries the statement
    // error, and the file, the listing and the edit row stay as they were.
    sqliteExec(path, "ALTER TABLE StockTable RENAME COLUMN Index_ID TO Renamed");
    const std::vector<Row> renamed = stockRows(path);
    const Texts listed = listedKeys();
    deleteItem();
    EXPECT_TRUE(
        testsupport::alertsSayWhy(messages, Texts{"Error SQLExecDirect()\n,in the update fcn 2"}));
    EXPECT_EQ(stockRows(path), renamed);
    EXPECT_EQ(listedKeys(), listed);
    EXPECT_EQ(appState.editTable->getCell(0, 0), "R1_A_1");
    EXPECT_EQ(liveHandles(), 0);
}

} // namespace
