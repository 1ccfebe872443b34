// The result table's compact store against the database it lists: every
// listed text is the stored value (NULL as empty, a date cut to its day with
// its time of day kept aside), a sort by any column orders whole records as
// their texts compare byte by byte, and a record picked after a sort is
// saved back exactly, odd values and all.
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/EditActions.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <algorithm>
#include <map>

namespace {

using Texts = std::vector<std::string>;

const std::string kLongText = [] {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i)
        text += "line " + std::to_string(i) + " of a long note; ";
    return text;
}();

// Odd values in every kind of column: empty texts, NULLs, a long memo,
// non-ASCII letters, an '@' the toolkit would take as a symbol, dates with
// and without a time of day (every record within the date range, so that
// the open lists them all).
const Texts kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', '', '2003-05-17 14:30:00', NULL)",
    "INSERT INTO StockTable VALUES ('R1_A_2', 'R1', 'A', '2', 'Ma\xc3\xa7\xc3\xa3 \xe4\xb8\xad', "
    "'2009-01-01 00:00:00', '" +
        kLongText + "')",
    "INSERT INTO StockTable VALUES ('R1_B_1', 'R1', 'B', '1', NULL, '1999-12-31 23:59:59', "
    "'@home')",
    "INSERT INTO StockTable VALUES ('R2_A_1', 'R2', 'A', '1', 'zeta', '2010-06-30 00:00:00', '')",
    "INSERT INTO StockTable VALUES ('R0_C_9', 'R0', 'C', '9', '\xc3\x89tude', "
    "'2001-02-28 00:00:01', 'x')",
};

// A stored row as the table shows it: NULL empty, the date its first ten
// characters.
Texts shown(Texts stored) {
    for (std::string& text : stored)
        if (text == testsupport::kNull)
            text.clear();
    stored[5] = stored[5].substr(0, std::min<size_t>(stored[5].size(), 10));
    return stored;
}

class CompactRows : public EditingTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        openStock(kSevenColumns, kRecords);
        for (const Row& row : before)
            expected[row[0]] = shown(row);
    }

    // Each listed row is one stored record, whole, and every record is
    // listed once.
    void expectEveryRecordWhole() const {
        const std::vector<Texts> rows = listedRows();
        ASSERT_EQ(rows.size(), expected.size());
        std::map<std::string, int> seen;
        for (const Texts& row : rows) {
            ASSERT_FALSE(row.empty());
            ++seen[row[0]];
            ASSERT_EQ(expected.count(row[0]), 1u) << row[0];
            EXPECT_TRUE(row == expected.at(row[0])) << row[0];
        }
        EXPECT_EQ(seen.size(), expected.size());
    }

    std::map<std::string, Texts> expected; // by key
};

TEST_F(CompactRows, ShowExactlyWhatTheDatabaseHolds) {
    EXPECT_EQ(messages, Texts{});
    expectEveryRecordWhole();
    const MyTable& table = *appState.mainTable;
    std::map<std::string, std::string> times;
    for (int r = 0; r < table.dataRowCount(); ++r)
        times[std::string(table.row(r).text(0))] = std::string(table.row(r).storedTimeOfDay());
    EXPECT_EQ(times, (std::map<std::string, std::string>{{"R0_C_9", " 00:00:01"},
                                                         {"R1_A_1", " 14:30:00"},
                                                         {"R1_A_2", ""},
                                                         {"R1_B_1", " 23:59:59"},
                                                         {"R2_A_1", ""}}));
}

TEST_F(CompactRows, SortByAnyColumnAsTheBytesCompare) {
    MyTable& table = *appState.mainTable;
    for (int column = 0; column < 7; ++column) {
        for (int descending : {0, 1}) {
            SCOPED_TRACE("column " + std::to_string(column) + (descending ? " down" : " up"));
            ASSERT_TRUE(table.sortByColumn(column, descending));
            expectEveryRecordWhole();
            Texts order;
            for (int r = 0; r < table.dataRowCount(); ++r)
                order.emplace_back(table.cellText(r, column));
            Texts sorted = order;
            // std::string compares as unsigned bytes, as strcmp does.
            std::sort(sorted.begin(), sorted.end());
            if (descending == 1)
                std::reverse(sorted.begin(), sorted.end());
            EXPECT_EQ(order, sorted);
            EXPECT_EQ(table.sortColumn(), column);
        }
    }
}

// Picked from a sorted listing, a record with a long memo, non-ASCII text
// and a kept time of day goes back into the database exactly; the listing
// after the save shows the change.
TEST_F(CompactRows, ARecordPickedAfterASortIsSavedBackExactly) {
    MyTable& table = *appState.mainTable;
    ASSERT_TRUE(table.sortByColumn(4, 1));
    for (const char* key : {"R1_A_2", "R1_A_1"}) {
        SCOPED_TRACE(key);
        const std::string where = " WHERE Index_ID='" + std::string(key) + "'";
        Row want = queryRows(path, "SELECT * FROM StockTable" + where).at(0);
        loadListed(key);
        EXPECT_EQ(editRow(7), expected.at(key));
        const std::string strain = "Stra\xc3\x9f"
                                   "e " +
                                   std::string(key);
        appState.editTable->setCell(0, 4, strain);
        updateItem();
        EXPECT_EQ(messages, Texts{});
        want[4] = strain;
        if (want[6] == testsupport::kNull)
            want[6] = ""; // the edit row shows NULL as empty, and saves it so
        EXPECT_TRUE(queryRows(path, "SELECT * FROM StockTable" + where).at(0) == want);
        expected[key][4] = want[4];
        expectEveryRecordWhole();
    }
}

} // namespace
