// Yes/No and Memo columns made through the driver, in a file and on a server:
// a Yes/No field holds no NULL (NULL stores No) and reads as 0 or 1 in
// SQL_C_BIT; a Memo keeps its text, so '007' stays 007.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// Every test runs once per backend, each on a fresh database made with no rows.
class YesNoMemo : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // The location is a file path or a server address, depending on the backend.
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
        Outcome created = run(connection, "CREATE TABLE Flags (Id LONG PRIMARY KEY, Done YESNO, "
                                          "Checked BIT, Note MEMO)");
        ASSERT_TRUE(created.ok()) << created.message();
    }

    StockDatabase db{GetParam(), {}};
    Connection connection;
};

TEST_P(YesNoMemo, NullStoresNoAndBitsReadAsZeroOrOne) {
    // Done receives NULL, TRUE, nothing and FALSE; Checked receives TRUE, -1, nothing and 1, and
    // row 4's Checked is then set to NULL.
    for (const char* sql :
         {"INSERT INTO Flags (Id, Done, Checked) VALUES (1, NULL, TRUE)",
          "INSERT INTO Flags (Id, Done, Checked) VALUES (2, TRUE, -1)",
          "INSERT INTO Flags (Id) VALUES (3)", "INSERT INTO Flags VALUES (4, FALSE, 1, NULL)"})
        ASSERT_TRUE(run(connection, sql).ok()) << sql;
    ASSERT_TRUE(run(connection, "UPDATE Flags SET Checked = NULL WHERE Id = 4").ok());
    // The check reads the store directly, not through the driver, and must find no NULL in either
    // column.
    EXPECT_EQ(db.query("SELECT \"Id\" FROM \"Flags\" WHERE \"Done\" IS NULL OR "
                       "\"Checked\" IS NULL"),
              Rows{});

    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Done, Checked FROM Flags ORDER BY Id")));
    SQLSMALLINT type = 0;
    SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, SQL_BIT);
    // Traced row by row: NULL reads as 0, TRUE and -1 both read as 1, and omitted values read as
    // 0.
    const unsigned char expected[4][2] = {{0, 1}, {1, 1}, {0, 0}, {0, 0}};
    for (const auto& row : expected) {
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
        for (SQLUSMALLINT c = 1; c <= 2; ++c) {
            // The 9 is no bit value, so a call that writes nothing cannot pass for 0 or 1.
            unsigned char bit = 9;
            ASSERT_EQ(SQLGetData(statement.handle(), c, SQL_C_BIT, &bit, 1, nullptr), SQL_SUCCESS);
            EXPECT_EQ(bit, row[c - 1]);
        }
    }
    // Only row 2 has Done TRUE, because row 1's NULL was stored as No.
    EXPECT_EQ(firstColumn(run(connection, "SELECT Id FROM Flags WHERE Done = TRUE").rows),
              (std::vector<std::string>{"2"}));
}

TEST_P(YesNoMemo, MemoKeepsItsText) {
    // '007' and '1e5' both look like numbers, so storing them as numbers would turn them into 7
    // and 100000.
    ASSERT_TRUE(run(connection, "INSERT INTO Flags (Id, Note) VALUES (1, '007')").ok());
    ASSERT_TRUE(run(connection, "INSERT INTO Flags (Id, Note) VALUES (2, '1e5')").ok());
    EXPECT_EQ(db.query("SELECT \"Note\" FROM \"Flags\" ORDER BY \"Id\""), (Rows{{"007"}, {"1e5"}}));
    if (GetParam() == Backend::File) { // stored as texts, not as numbers
        EXPECT_EQ(db.query("SELECT typeof(Note) FROM Flags"), (Rows{{"text"}, {"text"}}));
    }
    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Note FROM Flags")));
    SQLSMALLINT type = 0;
    SQLDescribeCol(statement.handle(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
    // A Memo is described to the client as a long text, not a plain text.
    EXPECT_EQ(type, SQL_LONGVARCHAR);
    // A memo compares without regard to case, as every text does.
    EXPECT_EQ(run(connection, "SELECT Id FROM Flags WHERE Note = '1E5'").rows.size(), 1u);
}

// Each backend's name becomes part of the test names.
INSTANTIATE_TEST_SUITE_P(Driver, YesNoMemo, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

} // namespace
