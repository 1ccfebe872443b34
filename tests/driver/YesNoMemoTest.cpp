// Yes/No and Memo columns made through the driver: a Yes/No field holds no
// NULL (NULL stores No) and reads as 0 or 1 in SQL_C_BIT; a Memo keeps text
// affinity, so '007' stays 007.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

class YesNoMemo : public ::testing::Test {
protected:
    void SetUp() override {
        createStockDatabase(db, {}, Layout::Tool);
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db)));
        Outcome created = run(connection, "CREATE TABLE Flags (Id LONG PRIMARY KEY, Done YESNO, "
                                          "Checked BIT, Note MEMO)");
        ASSERT_TRUE(created.ok()) << created.message();
    }

    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    Connection connection;
};

TEST_F(YesNoMemo, NullStoresNoAndBitsReadAsZeroOrOne) {
    for (const char* sql :
         {"INSERT INTO Flags (Id, Done, Checked) VALUES (1, NULL, TRUE)",
          "INSERT INTO Flags (Id, Done, Checked) VALUES (2, TRUE, -1)",
          "INSERT INTO Flags (Id) VALUES (3)", "INSERT INTO Flags VALUES (4, FALSE, 1, NULL)"})
        ASSERT_TRUE(run(connection, sql).ok()) << sql;
    ASSERT_TRUE(run(connection, "UPDATE Flags SET Checked = NULL WHERE Id = 4").ok());
    EXPECT_EQ(sqliteQuery(db, "SELECT Id, typeof(Done), Done FROM Flags WHERE Done IS NULL OR "
                              "Checked IS NULL"),
              Rows{});

    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Done, Checked FROM Flags ORDER BY Id")));
    SQLSMALLINT type = 0;
    SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, SQL_BIT);
    const unsigned char expected[4][2] = {{0, 1}, {1, 1}, {0, 0}, {0, 0}};
    for (const auto& row : expected) {
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
        for (SQLUSMALLINT c = 1; c <= 2; ++c) {
            unsigned char bit = 9;
            ASSERT_EQ(SQLGetData(statement.handle(), c, SQL_C_BIT, &bit, 1, nullptr), SQL_SUCCESS);
            EXPECT_EQ(bit, row[c - 1]);
        }
    }
    EXPECT_EQ(firstColumn(run(connection, "SELECT Id FROM Flags WHERE Done = TRUE").rows),
              (std::vector<std::string>{"2"}));
}

TEST_F(YesNoMemo, MemoKeepsItsText) {
    ASSERT_TRUE(run(connection, "INSERT INTO Flags (Id, Note) VALUES (1, '007')").ok());
    ASSERT_TRUE(run(connection, "INSERT INTO Flags (Id, Note) VALUES (2, '1e5')").ok());
    EXPECT_EQ(sqliteQuery(db, "SELECT typeof(Note), Note FROM Flags ORDER BY Id"),
              (Rows{{"text", "007"}, {"text", "1e5"}}));
    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Note FROM Flags")));
    SQLSMALLINT type = 0;
    SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, SQL_LONGVARCHAR);
    // A memo compares without regard to case, as every text does.
    EXPECT_EQ(run(connection, "SELECT Id FROM Flags WHERE Note = '1E5'").rows.size(), 1u);
}

} // namespace
