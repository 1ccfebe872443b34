// Connection and statement attributes: manual commit with SQLEndTran, the
// forward-only one-row cursor, row limits and refused attribute values; on a
// file and on a server database alike.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

class Attributes : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { ASSERT_EQ(connection.open(db.location()), SQL_SUCCESS); }

    SQLRETURN setAutocommit(SQLULEN value) {
        return SQLSetConnectAttr(connection.dbc(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
    }

    std::string count() { return *db.query("SELECT count(*) FROM \"StockTable\"")[0][0]; }

    StockDatabase db{GetParam(),
                     {stockRow("1", "A", "1", "2003-05-17 00:00:00"),
                      stockRow("1", "A", "2", "2004-05-17 00:00:00"),
                      stockRow("1", "A", "3", "2005-05-17 00:00:00")}};
    Connection connection;
};

TEST_P(Attributes, ManualCommitKeepsChangesUntilEndTran) {
    ASSERT_EQ(setAutocommit(SQL_AUTOCOMMIT_OFF), SQL_SUCCESS);
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_1'").ok());
    EXPECT_EQ(count(), "3"); // another reader does not see the open transaction
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection.dbc(), SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(count(), "3");

    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_1'").ok());
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection.dbc(), SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(count(), "2");

    // Switching autocommit back on commits what is open.
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_2'").ok());
    ASSERT_EQ(setAutocommit(SQL_AUTOCOMMIT_ON), SQL_SUCCESS);
    EXPECT_EQ(count(), "1");
}

TEST_P(Attributes, DisconnectDropsAnUncommittedTransaction) {
    ASSERT_EQ(setAutocommit(SQL_AUTOCOMMIT_OFF), SQL_SUCCESS);
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable").ok());
    connection.close();
    EXPECT_EQ(count(), "3");
    // Nor does the next connection of this process find anything of it.
    EXPECT_EQ(runOnce(db.location(), "SELECT count(*) FROM StockTable").rows, (Rows{{"3"}}));
}

TEST_P(Attributes, InvalidAutocommitValueIsRefusedWithHY024) {
    EXPECT_EQ(setAutocommit(7), SQL_ERROR);
    EXPECT_EQ(connection.diagnostics().at(0).state, "HY024");
}

TEST_P(Attributes, CursorStaysForwardOnlyWithOneRowPerFetch) {
    Statement statement(connection);
    EXPECT_EQ(SQLSetStmtAttr(statement.handle(), SQL_ATTR_ROW_ARRAY_SIZE,
                             reinterpret_cast<SQLPOINTER>(10), 0),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(statement.diagnostics().at(0).state, "01S02");
    SQLULEN size = 0;
    ASSERT_EQ(SQLGetStmtAttr(statement.handle(), SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(size, 1u);
    ASSERT_EQ(statement.execute("SELECT Index_ID FROM StockTable"), SQL_SUCCESS);
    EXPECT_EQ(SQLFetchScroll(statement.handle(), SQL_FETCH_FIRST, 0), SQL_ERROR);
}

TEST_P(Attributes, MaxRowsLimitsTheRowsFetched) {
    Statement statement(connection);
    ASSERT_EQ(
        SQLSetStmtAttr(statement.handle(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(2), 0),
        SQL_SUCCESS);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement.handle(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    ASSERT_EQ(statement.execute("SELECT Index_ID FROM StockTable"), SQL_SUCCESS);
    int rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        ++rows;
        EXPECT_EQ(fetched, 1u);
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(fetched, 0u);
}

TEST_P(Attributes, AFailedStatementInATransactionUndoesOnlyItself) {
    ASSERT_EQ(setAutocommit(SQL_AUTOCOMMIT_OFF), SQL_SUCCESS);
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_1'").ok());
    Outcome duplicate =
        run(connection, "INSERT INTO StockTable (Index_ID, Rack) VALUES ('1_A_2', 'x')");
    EXPECT_EQ(duplicate.state(), "23000") << duplicate.message();
    // The transaction goes on: the delete before and the statement after count.
    ASSERT_TRUE(run(connection, "DELETE FROM StockTable WHERE Index_ID='1_A_3'").ok());
    ASSERT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection.dbc(), SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(db.query("SELECT \"Index_ID\" FROM \"StockTable\""), (Rows{{"1_A_2"}}));
}

INSTANTIATE_TEST_SUITE_P(Driver, Attributes, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

} // namespace
