// Statements the driver refuses, with the SQLSTATE and cause it reports, and
// the proof that a refused statement changed nothing: on a file and on a
// server database alike.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// One refused statement: Access-dialect SQL sent through the driver, the SQLSTATE expected, and a
// fragment the message must contain.
struct RefusedCase {
    const char* sql;
    const char* state;
    const char* causeFragment; // the message names the cause
};

// Lets the test output name the SQL of a failing case instead of printing the struct's bytes.
void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.sql;
}

class Refusals : public ::testing::TestWithParam<std::tuple<Backend, RefusedCase>> {};

// An empty fragment would match every message, hence the assertion. The table is read before and
// after through the backend directly, not the driver, so any change a refused statement made would
// show.
TEST_P(Refusals, ReportTheStateAndCauseAndChangeNothing) {
    const auto& [backend, refused] = GetParam();
    ASSERT_STRNE(refused.causeFragment, "") << "a case names the cause it expects";
    // The key cases depend on both rows existing, e.g. renaming 1_A_1 to 1_A_2 must collide with
    // the second row.
    StockDatabase db(backend, {stockRow("1", "A", "1", "2003-05-17 00:00:00"),
                               stockRow("1", "A", "2", "2004-05-17 00:00:00")});
    const char* everything = "SELECT * FROM \"StockTable\" ORDER BY \"Index_ID\"";
    const Rows before = db.query(everything);

    Outcome outcome = runOnce(db.location(), refused.sql);
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), refused.state) << outcome.message();
    EXPECT_NE(outcome.message().find(refused.causeFragment), std::string::npos)
        << outcome.message();
    EXPECT_EQ(db.query(everything), before);
}

// The UPDATE with 2007-02-29 also sets Rack, so an unchanged table proves no part of it applied;
// the insert of only Rack fails on the missing key.
const RefusedCase kRefusedCases[] = {
    RefusedCase{"SELECT * FROM StockTable WHERE Dates_ID = #2008-02-31#", "22007", "2008-02-31"},
    RefusedCase{"SELECT * FROM StockTable WHERE Dates_ID = #2008x12y21#", "22007", "2008x12y21"},
    RefusedCase{"UPDATE StockTable SET Rack='9', Dates_ID=#2007-02-29# WHERE Index_ID='1_A_1'",
                "22007", "2007-02-29"},
    RefusedCase{"SELEC * FROM StockTable", "42000", "SELEC"},
    RefusedCase{"SELECT * FROM StockTable WHERE", "42000", "the end of the statement"},
    RefusedCase{"SELECT * FROM NoSuchTable", "42S02", "NoSuchTable"},
    RefusedCase{"SELECT NoSuchColumn FROM StockTable", "42S22", "NoSuchColumn"},
    RefusedCase{"UPDATE StockTable SET NoSuchColumn='x' WHERE Index_ID='1_A_1'", "42S22",
                "NoSuchColumn"},
    RefusedCase{"INSERT INTO StockTable (Index_ID, Rack) VALUES ('1_A_1', '7')", "23000",
                "Index_ID"},
    RefusedCase{"UPDATE StockTable SET Index_ID='1_A_2' WHERE Index_ID='1_A_1'", "23000",
                "Index_ID"},
    RefusedCase{"INSERT INTO StockTable (Rack) VALUES ('7')", "23000", "Index_ID"},
    RefusedCase{"DELETE FROM StockTable WHERE Index_ID='1_A_1'; DELETE FROM StockTable", "42000",
                "one statement"},
    RefusedCase{"SELECT * FROM StockTable; DROP TABLE StockTable", "42000", "one statement"},
    // Keys are compared without regard to case: one place, one record.
    RefusedCase{"INSERT INTO StockTable (Index_ID, Rack) VALUES ('1_a_1', '7')", "23000",
                "Index_ID"}};

// Cases are named by backend and index, e.g. File_3, because their SQL cannot serve as a test
// name.
INSTANTIATE_TEST_SUITE_P(Driver, Refusals,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::ValuesIn(kRefusedCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::to_string(info.index);
                         });

TEST(Diagnostics, EndWithNoDataAfterTheLastRecord) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {});
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db)));
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT * FROM Missing"), SQL_ERROR);

    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLCHAR message[256];
    SQLSMALLINT length = 0;
    // The one failure leaves exactly one record: record 1 is 42S02 and record 2 is SQL_NO_DATA.
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement.handle(), 1, state, &native, message,
                            sizeof message, &length),
              SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(state), "42S02");
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement.handle(), 2, state, &native, message,
                            sizeof message, &length),
              SQL_NO_DATA);

    // A short message buffer gets the start of the message and its full length.
    SQLCHAR small[8];
    // An 8-byte buffer holds seven characters plus NUL, while length still reports the full
    // message length.
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement.handle(), 1, state, &native, small,
                            sizeof small, &length),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small)).size(), 7u);
    EXPECT_GT(length, 7);

    // A successful call clears the records of the one before.
    ASSERT_EQ(statement.execute("SELECT * FROM StockTable"), SQL_SUCCESS);
    // The new execute's success leaves no records from the failed one.
    EXPECT_TRUE(statement.diagnostics().empty());
}

} // namespace
