// What a save writes back of the values the user did not change: long texts
// whole (a comment of 463 characters, a memo of 64 000) and a stored time of
// day with a date the user left alone, read back from the file.  And how
// the program reads values longer than its fetch buffers, with either kind
// of reading a driver may allow.
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/EditActions.h"
#include "db/DbConnection.h"
#include "db/ResultColumns.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <map>

namespace {

using Texts = std::vector<std::string>;

// A comment as a lab writes it: longer than any fetch buffer of 256 bytes.
std::string labComment(size_t length) {
    const std::string sentence = "Frozen stock, checked by colony PCR; ask x@lab.org first. ";
    std::string text;
    while (text.size() < length)
        text += sentence;
    text.resize(length);
    return text;
}

const std::string kComment = labComment(463);
const std::string kMemo = labComment(64000);

class StoredValues : public EditingTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        openStock(kSevenColumns,
                  {"INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', "
                   "'2003-05-17 14:30:00', '" +
                       kComment + "')",
                   "INSERT INTO StockTable VALUES ('R1_A_2', 'R1', 'A', '2', 'BL21', "
                   "'2009-01-01 00:00:00', '" +
                       kMemo + "')",
                   "INSERT INTO StockTable VALUES ('R2_B_3', 'R2', 'B', '3', 'MG1655', "
                   "'2007-07-07 23:59:59', NULL)"});
    }

    Row stored(const std::string& key) const {
        const std::vector<Row> rows =
            queryRows(path, "SELECT * FROM StockTable WHERE Index_ID='" + key + "'");
        return rows.empty() ? Row{} : rows[0];
    }
};

TEST_F(StoredValues, LongTextsArriveWholeInTheListingAndTheEditRow) {
    const std::vector<std::vector<std::string>> rows = listedRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0][6] == kComment) << rows[0][6].size() << " characters";
    EXPECT_TRUE(rows[1][6] == kMemo) << rows[1][6].size() << " characters";
    EXPECT_EQ(rows[0][5], "2003-05-17"); // the listing shows the date alone
    loadListed("R1_A_2");
    EXPECT_TRUE(appState.editTable->getCell(0, 6) == kMemo);
    EXPECT_EQ(appState.editTable->getCell(0, 5), "2009-01-01");
}

// The save of an untouched record writes back exactly what is stored.
TEST_F(StoredValues, AnUnchangedSaveKeepsTheCommentAndTheTimeOfDay) {
    const Row original = stored("R1_A_1");
    loadListed("R1_A_1");
    updateItem();
    EXPECT_EQ(messages, Texts{});
    const std::string out = takeStdout();
    EXPECT_NE(out.find(", Dates_ID=#2003-05-17 14:30:00#, Comments='" + kComment +
                       "' WHERE Index_ID='R1_A_1'\n"),
              std::string::npos)
        << out.substr(0, 400);
    EXPECT_EQ(stored("R1_A_1")[5], "2003-05-17 14:30:00");
    EXPECT_EQ(stored("R1_A_1")[6].size(), kComment.size());
    EXPECT_TRUE(stored("R1_A_1") == original);
    EXPECT_TRUE(stockRows(path) == before);

    // Saved once more, the record is still as it was.
    updateItem();
    EXPECT_EQ(messages, Texts{});
    EXPECT_TRUE(stockRows(path) == before);
}

TEST_F(StoredValues, AMemoOf64000CharactersSurvivesTheChangeOfAnotherCell) {
    loadListed("R1_A_2");
    appState.editTable->setCell(0, 4, "BL21 (DE3)");
    updateItem();
    EXPECT_EQ(messages, Texts{});
    Row expected = before[1];
    expected[4] = "BL21 (DE3)";
    EXPECT_EQ(stored("R1_A_2")[6].size(), 64000u);
    EXPECT_TRUE(stored("R1_A_2") == expected);
}

const std::map<std::string, std::string> kStoredDates = {
    {"R1_A_1", "2003-05-17 14:30:00"},
    {"R1_A_2", "2009-01-01 00:00:00"},
    {"R2_B_3", "2007-07-07 23:59:59"},
};

// A date the user changed goes in as it now reads; one typed over with the
// same date keeps the stored time.
TEST_F(StoredValues, OnlyAnUnchangedDateKeepsItsTime) {
    struct Case {
        const char* key;
        std::string typed;  // "" leaves the date cell alone
        std::string piece;  // in the UPDATE statement
        std::string result; // Dates_ID read back
    };
    const Case cases[] = {
        {"R2_B_3", "", "Dates_ID=#2007-07-07 23:59:59#", "2007-07-07 23:59:59"},
        {"R2_B_3", "2007-07-07", "Dates_ID=#2007-07-07 23:59:59#", "2007-07-07 23:59:59"},
        {"R2_B_3", "2007-07-08", "Dates_ID=#2007-07-08#", "2007-07-08 00:00:00"},
        {"R1_A_2", "", "Dates_ID=#2009-01-01#", "2009-01-01 00:00:00"},
        {"R1_A_1", "", "Dates_ID=#2003-05-17 14:30:00#", "2003-05-17 14:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " typed '" + c.typed + "'");
        sqliteExec(path, "UPDATE StockTable SET Dates_ID='" + kStoredDates.at(c.key) +
                             "' WHERE Index_ID='" + c.key + "'");
        checkState();
        loadListed(c.key);
        if (!c.typed.empty())
            appState.editTable->setCell(0, 5, c.typed);
        takeStdout();
        updateItem();
        EXPECT_EQ(messages, Texts{});
        const std::string out = takeStdout();
        EXPECT_NE(out.find(c.piece), std::string::npos) << out;
        EXPECT_EQ(stored(c.key)[5], c.result);
    }
}

// After a save that wrote a changed date, the edit row holds a record with
// no time of day: saving it again writes the date alone.
TEST_F(StoredValues, AfterAChangedDateNoTimeIsKept) {
    loadListed("R2_B_3");
    appState.editTable->setCell(0, 5, "2007-07-08");
    updateItem();
    appState.editTable->setCell(0, 5, "2007-07-07");
    takeStdout();
    updateItem();
    EXPECT_EQ(messages, Texts{});
    EXPECT_NE(takeStdout().find("Dates_ID=#2007-07-07#"), std::string::npos);
    EXPECT_EQ(stored("R2_B_3")[5], "2007-07-07 00:00:00");
}

// New Item and Use Template hold no stored record: nothing of a time of day
// loaded before reaches their inserts.
TEST_F(StoredValues, ANewItemTakesNoStoredTime) {
    loadListed("R1_A_1");
    setAsTemplate();
    takeStdout();
    useTemplate();
    appState.editTable->setCell(0, 3, "9");
    updateItem();
    EXPECT_EQ(messages, Texts{});
    EXPECT_EQ(stored("R1_A_9")[5], "2003-05-17 00:00:00");
    EXPECT_TRUE(stored("R1_A_9")[6] == kComment);
}

// Both ways of reading values give every value whole: bound buffers with
// the long values read again (the driver here allows it), and SQLGetData
// alone, as for a driver that does not.
TEST_F(StoredValues, BothReadingsGiveWholeValues) {
    OpenedConnection opened = openConnection(path, "test");
    ASSERT_TRUE(opened.connection);
    std::optional<DbConnection>& connection = opened.connection;
    EXPECT_EQ(valueReadingFor(*connection), ValueReading::BoundThenWhole);
    for (ValueReading reading : {ValueReading::BoundThenWhole, ValueReading::GetDataOnly}) {
        SCOPED_TRACE(reading == ValueReading::GetDataOnly ? "SQLGetData only" : "bound");
        SQLHSTMT statement = connection->statement();
        ASSERT_TRUE(succeeded(executeStatement(
            statement, "SELECT Index_ID, Comments, Dates_ID, '' FROM StockTable ORDER BY 1")));
        std::vector<Texts> rows;
        std::vector<bool> nulls;
        {
            ResultColumns result(statement, 4, reading);
            FetchResult fetched;
            while ((fetched = result.fetch()) == FetchResult::Row) {
                rows.push_back({result.text(0), result.text(1), result.text(2), result.text(3)});
                nulls.push_back(result.isNull(1));
            }
            EXPECT_EQ(fetched, FetchResult::End);
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        ASSERT_EQ(rows.size(), 3u);
        // Compared piece by piece: a failure should not print 64 000 characters.
        EXPECT_EQ(rows[0][1].size(), kComment.size());
        EXPECT_TRUE(rows[0][1] == kComment);
        EXPECT_EQ(rows[1][1].size(), kMemo.size());
        EXPECT_TRUE(rows[1][1] == kMemo);
        rows[0][1] = rows[1][1] = "";
        EXPECT_EQ(rows, (std::vector<Texts>{{"R1_A_1", "", "2003-05-17 14:30:00", ""},
                                            {"R1_A_2", "", "2009-01-01 00:00:00", ""},
                                            {"R2_B_3", "", "2007-07-07 23:59:59", ""}}));
        EXPECT_EQ(nulls, (std::vector<bool>{false, false, true}));
    }
    connection.reset();
    EXPECT_EQ(liveHandles(), 0);
}

TEST(TimeOfDayPart, OnlyATimeOtherThanMidnightCounts) {
    const std::pair<const char*, const char*> cases[] = {
        {"2003-05-17 14:30:00", " 14:30:00"},
        {"2003-05-17 00:00:01", " 00:00:01"},
        {"2003-05-17 00:00:00", ""},
        {"2003-05-17 00:00:00.000", ""},
        {"2003-05-17", ""},
        {"", ""},
        {"2003-05-17 12:00:00.5", " 12:00:00.5"},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(timeOfDayPart(text), time) << text;
}

} // namespace
