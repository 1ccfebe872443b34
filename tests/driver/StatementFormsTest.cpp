// The statements the inventory program sends, through the driver manager and the
// driver, on a small stock collection: selectors, date bounds, the filtered
// listing, the custom search, save (INSERT/UPDATE) and delete. Every case runs
// on a file and on a server database, with the same expected results.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;
using Strings = std::vector<std::string>;

namespace {

// Each test gets a fresh seven-row collection on the chosen backend and a driver connection opened
// to it.
class StatementForms : public ::testing::TestWithParam<Backend> {
protected:
    // SQL_SUCCEEDED also accepts success with information.
    void SetUp() override { ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location()))); }

    Strings keys(const std::string& sql) {
        Outcome outcome = run(connection, sql);
        EXPECT_TRUE(outcome.ok()) << sql << ": " << outcome.state() << " " << outcome.message();
        return firstColumn(outcome.rows);
    }

    // Keys read Rack_Box_Position; racks "10" and "2" expose text ordering, and 2_A_1 has no date.
    StockDatabase db{GetParam(),
                     {
                         stockRow("1", "A", "1", "2003-05-17 00:00:00"),
                         stockRow("1", "A", "2", "2009-01-02 00:00:00", "BL21"),
                         stockRow("3", "A", "1", "2008-12-21 00:00:00", "model"),
                         stockRow("3", "A", "2", "2009-01-02 13:30:00"),
                         stockRow("3", "B", "1", "1999-02-01 00:00:00", "Del9"),
                         stockRow("2", "A", "1", std::nullopt, "JM109", std::string("no date")),
                         stockRow("10", "A", "1", "2010-10-10 00:00:00"),
                     }};
    Connection connection;
};

TEST_P(StatementForms, SelectDistinctOrdersTheValuesOfOneColumn) {
    // Racks sort as text, so "10" comes before "2".
    EXPECT_EQ(keys("SELECT DISTINCT Rack FROM StockTable ORDER BY Rack"),
              (Strings{"1", "10", "2", "3"}));
    EXPECT_EQ(keys("SELECT DISTINCT Box FROM StockTable ORDER BY Box"), (Strings{"A", "B"}));
}

TEST_P(StatementForms, MinAndMaxOfTheDateAreChronologicalAndIgnoreNull) {
    // MIN skips the NULL date of 2_A_1.
    EXPECT_EQ(keys("SELECT MIN(Dates_ID) FROM StockTable"), (Strings{"1999-02-01 00:00:00"}));
    EXPECT_EQ(keys("SELECT MAX(Dates_ID) FROM StockTable"), (Strings{"2010-10-10 00:00:00"}));
}

TEST_P(StatementForms, FilteredListingReturnsWholeRecords) {
    Outcome outcome = run(connection, "SELECT * from StockTable WHERE Rack='3' and Box='A' and "
                                      "Dates_ID between #2003-05-17# and #2009-01-02#");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    // 3_A_2 lies on the end date but after midnight, which the date-only literal means.
    ASSERT_EQ(outcome.rows.size(), 1u);
    EXPECT_EQ(outcome.rows[0], stockRow("3", "A", "1", "2008-12-21 00:00:00", "model"));
    // A SELECT reports its row count as -1.
    EXPECT_EQ(outcome.rowCount, -1);
}

TEST_P(StatementForms, BetweenDatesIncludesBothEndsAtMidnight) {
    // 3_A_2 at 13:30 on the end date falls outside the bounds; the other three lie within them,
    // both ends included.
    const Strings expected{"1_A_1", "1_A_2", "3_A_1"};
    // The same bounds are written as ISO dates with dashes, with slashes, as month/day/year, and
    // with an explicit midnight time.
    for (const char* sql :
         {"SELECT * from StockTable WHERE Dates_ID between #2003-05-17# and #2009-01-02# "
          "ORDER BY Index_ID",
          "SELECT * from StockTable WHERE Dates_ID between #2003/05/17# and #2009/01/02# "
          "ORDER BY Index_ID",
          "SELECT * from StockTable WHERE Dates_ID between #5/17/2003# and #1/2/2009# "
          "ORDER BY Index_ID",
          "SELECT * from StockTable WHERE Dates_ID between #2003-05-17 00:00:00# and "
          "#2009-01-02 00:00:00# ORDER BY Index_ID"})
        EXPECT_EQ(keys(sql), expected) << sql;
}

TEST_P(StatementForms, OrderByDateIsChronologicalWithNullFirst) {
    // The NULL date comes first; 3_A_2 follows 1_A_2 because it is later on the same day.
    EXPECT_EQ(keys("SELECT Index_ID FROM StockTable ORDER BY Dates_ID"),
              (Strings{"2_A_1", "3_B_1", "1_A_1", "3_A_1", "1_A_2", "3_A_2", "10_A_1"}));
}

TEST_P(StatementForms, LikeFindsASubstringIgnoringCase) {
    // '%del%' matches "model" and "Del9".
    EXPECT_EQ(keys("SELECT * from StockTable WHERE Strain LIKE '%del%' ORDER BY Index_ID"),
              (Strings{"3_A_1", "3_B_1"}));
    // _ stands for exactly one character, so 'B_21' matches "BL21".
    EXPECT_EQ(keys("SELECT * from StockTable WHERE Strain LIKE 'B_21'"), (Strings{"1_A_2"}));
    EXPECT_EQ(keys("SELECT * from StockTable WHERE Strain LIKE '%zzz%'"), Strings{});
}

TEST_P(StatementForms, InsertStoresTheRecordAndCountsOneRow) {
    // Each form is run twice, with and without a trailing semicolon.
    for (const char* end : {")", ");"}) {
        // The row is removed first so the second pass does not collide with the key written by the
        // first.
        db.exec("DELETE FROM \"StockTable\" WHERE \"Index_ID\"='R1_B2_P3'");
        Outcome outcome = run(
            connection,
            std::string("INSERT INTO StockTable (Index_ID, Rack, Box, Position, Strain, Plasmid, "
                        "Subunit, Mutation, Antibiotic, Dates_ID, Comments) VALUES ('R1_B2_P3', "
                        "'R1', 'B2', 'P3', 'XL1', 'pET', 'beta', 'none', 'Kan', #1900-04-24#, ''") +
                end);
        ASSERT_TRUE(outcome.ok()) << outcome.message();
        EXPECT_EQ(outcome.rowCount, 1);
        Outcome back = run(connection, "SELECT * FROM StockTable WHERE Index_ID='R1_B2_P3'");
        ASSERT_EQ(back.rows.size(), 1u);
        // The date-only literal reads back at midnight, and the empty Comments stays an empty
        // string.
        EXPECT_EQ(back.rows[0], (Row{"R1_B2_P3", "R1", "B2", "P3", "XL1", "pET", "beta", "none",
                                     "Kan", "1900-04-24 00:00:00", ""}));
    }
}

TEST_P(StatementForms, UpdateRewritesTheRecordUnderANewKey) {
    Outcome outcome =
        run(connection, "UPDATE StockTable SET Index_ID='R1_B2_P3', Rack='R1', Box='B2', "
                        "Position='P3', Strain='XL1', Plasmid='pET', Subunit='beta', "
                        "Mutation='none', Antibiotic='Kan', Dates_ID=#2008-12-21#, Comments='' "
                        "WHERE Index_ID='3_B_1'");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rowCount, 1);
    // Only the rewritten record has Rack 'R1'.
    EXPECT_EQ(db.query("SELECT \"Index_ID\", \"Dates_ID\" FROM \"StockTable\" WHERE "
                       "\"Rack\"='R1'"),
              (Rows{{"R1_B2_P3", "2008-12-21 00:00:00"}}));
    EXPECT_TRUE(db.query("SELECT * FROM \"StockTable\" WHERE \"Index_ID\"='3_B_1'").empty());

    // An update that matches nothing still succeeds and counts 0 rows.
    Outcome none = run(connection, "UPDATE StockTable SET Rack='9' WHERE Index_ID='nothing'");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.rowCount, 0);
}

TEST_P(StatementForms, DeleteRemovesOnlyTheNamedRecord) {
    Outcome outcome = run(connection, "DELETE FROM StockTable WHERE Index_ID='3_A_1'");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rowCount, 1);
    // One of the seven rows is gone, leaving 6.
    EXPECT_EQ(db.query("SELECT count(*) FROM \"StockTable\""), (Rows{{"6"}}));
    EXPECT_TRUE(db.query("SELECT * FROM \"StockTable\" WHERE \"Index_ID\"='3_A_1'").empty());
}

TEST_P(StatementForms, EachStatementIsCommittedWhenItReturns) {
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_1'").ok());
    // Still connected: another reader of the database already sees the change.
    EXPECT_EQ(db.query("SELECT count(*) FROM \"StockTable\""), (Rows{{"6"}}));
}

TEST_P(StatementForms, BracketedNamesAreColumnNames) {
    EXPECT_EQ(keys("SELECT [Index_ID] FROM [StockTable] WHERE [Rack]='10'"), (Strings{"10_A_1"}));
}

// One instance runs per backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Driver, StatementForms, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

} // namespace
