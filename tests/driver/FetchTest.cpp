// Reading results: text conversion of every type, truncation into short
// buffers, NULLs, long texts read in pieces, other C types, column
// descriptions, prepared statements and parameters.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace drivertest;

namespace {

// Each test gets two rows, keyed 1_A_1 and 2_A_1: the first has a date, the strain DH5alpha and a
// 300-character comment, and the second has a NULL date and, as the tests expect, a NULL comment.
class Fetching : public ::testing::Test {
protected:
    void SetUp() override {
        createStandardDatabase(
            db, {stockRow("1", "A", "1", "2008-12-21 14:30:05", "DH5alpha", std::string(300, 'c')),
                 stockRow("2", "A", "1", std::nullopt)});
        // Opening must give plain SQL_SUCCESS; a warning also fails the fixture.
        ASSERT_EQ(connection.open(db), SQL_SUCCESS);
    }

    // Runs a query on `statement` and moves to its first row.
    void firstRow(Statement& statement, const std::string& sql) {
        // An ASSERT in a helper returns only from the helper, so a test that calls it goes on
        // after a failure here.
        ASSERT_TRUE(SQL_SUCCEEDED(statement.execute(sql))) << statement.diagnostics().at(0).message;
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    }

    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    Connection connection;
};

TEST_F(Fetching, LongTextIsCutNulTerminatedWithItsFullLength) {
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Comments FROM StockTable WHERE Index_ID='1_A_1'"),
              SQL_SUCCESS);
    // 256 bytes hold 255 characters and the terminating NUL, so the 300-character comment is cut
    // at 255 while the indicator reports its full length.
    char buffer[256];
    SQLLEN indicator = 0;
    SQLBindCol(statement.handle(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(indicator, 300);
    EXPECT_EQ(std::string(buffer), std::string(255, 'c'));
    auto diags = statement.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags[0].state, "01004");
    // Only one row has this key.
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
}

TEST_F(Fetching, NullGivesTheNullIndicatorBoundOrRead) {
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Dates_ID, Comments FROM StockTable WHERE Index_ID='2_A_1'"),
              SQL_SUCCESS);
    char buffer[256] = "untouched";
    SQLLEN indicator = 0;
    SQLBindCol(statement.handle(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    EXPECT_EQ(indicator, SQL_NULL_DATA);
    SQLLEN readIndicator = 0;
    // The unbound second column, read with SQLGetData, reports its NULL the same way.
    EXPECT_EQ(SQLGetData(statement.handle(), 2, SQL_C_CHAR, buffer, sizeof buffer, &readIndicator),
              SQL_SUCCESS);
    EXPECT_EQ(readIndicator, SQL_NULL_DATA);
}

TEST_F(Fetching, TextsOfAnyLengthAreStoredWholeAndReadInPieces) {
    std::string longText;
    // Lines are added until the text has at least 100000 characters; it holds no quote, so it can
    // sit in the literal as it is.
    for (int i = 0; longText.size() < 100000; ++i)
        longText += "line " + std::to_string(i) + " of a long comment; ";
    Outcome insert =
        run(connection, "UPDATE StockTable SET Comments='" + longText + "' WHERE Index_ID='2_A_1'");
    ASSERT_TRUE(insert.ok()) << insert.message();
    // The length is read through SQLite directly, showing the text was stored whole.
    EXPECT_EQ(sqliteQuery(db, "SELECT length(Comments) FROM StockTable WHERE Index_ID='2_A_1'"),
              (Rows{{std::to_string(longText.size())}}));

    Statement statement(connection);
    firstRow(statement, "SELECT Comments FROM StockTable WHERE Index_ID='2_A_1'");
    std::string readBack;
    char piece[1000];
    SQLLEN indicator = 0;
    SQLRETURN rc;
    int pieces = 0;
    // Each call returns at most 999 characters and a NUL, continuing where the last one stopped,
    // until SQL_NO_DATA; only the first call's indicator is checked against the full length.
    while ((rc = SQLGetData(statement.handle(), 1, SQL_C_CHAR, piece, sizeof piece, &indicator)) !=
           SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
        if (pieces == 0) {
            EXPECT_EQ(indicator, static_cast<SQLLEN>(longText.size()));
        }
        // Appending relies on each piece being NUL-terminated.
        readBack += piece;
        ++pieces;
    }
    EXPECT_EQ(readBack, longText);
    // Pieces of 999 characters, rounded up: a 1998-character text would take (1998 + 998) / 999 =
    // 2 pieces.
    EXPECT_EQ(pieces, static_cast<int>((longText.size() + 998) / 999));
}

TEST_F(Fetching, DateTimeReadsAsTextAndAsTimestamp) {
    Statement statement(connection);
    // The same column three times, so each C type is read from its own column.
    firstRow(statement, "SELECT Dates_ID, Dates_ID, Dates_ID FROM StockTable WHERE Rack='1'");
    char text[64];
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLGetData(statement.handle(), 1, SQL_C_CHAR, text, sizeof text, &indicator),
              SQL_SUCCESS);
    EXPECT_STREQ(text, "2008-12-21 14:30:05");
    SQL_TIMESTAMP_STRUCT ts{};
    ASSERT_EQ(SQLGetData(statement.handle(), 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator),
              SQL_SUCCESS);
    EXPECT_EQ(ts.year, 2008);
    EXPECT_EQ(ts.month, 12);
    EXPECT_EQ(ts.day, 21);
    EXPECT_EQ(ts.hour, 14);
    EXPECT_EQ(ts.minute, 30);
    EXPECT_EQ(ts.second, 5);
    // SQL_C_DEFAULT for a timestamp column gives a SQL_TIMESTAMP_STRUCT.
    SQL_TIMESTAMP_STRUCT byDefault{};
    ASSERT_EQ(
        SQLGetData(statement.handle(), 3, SQL_C_DEFAULT, &byDefault, sizeof byDefault, &indicator),
        SQL_SUCCESS);
    EXPECT_EQ(byDefault.day, 21);
}

TEST_F(Fetching, NumbersConvertToTheNumericCTypes) {
    ASSERT_TRUE(
        run(connection, "CREATE TABLE Numbers (Id INTEGER, Amount DOUBLE, Label TEXT)").ok());
    ASSERT_TRUE(run(connection, "INSERT INTO Numbers VALUES (42, 2.5, '17')").ok());
    Statement statement(connection);
    firstRow(statement, "SELECT Id, Id, Amount, Amount, Label, Id FROM Numbers");
    SQLINTEGER asLong = 0;
    SQLBIGINT asBig = 0;
    double asDouble = 0;
    SQLINTEGER cut = 0;
    SQLINTEGER fromText = 0;
    char asText[16];
    SQLLEN indicator = 0;
    EXPECT_EQ(SQLGetData(statement.handle(), 1, SQL_C_LONG, &asLong, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(asLong, 42);
    EXPECT_EQ(SQLGetData(statement.handle(), 2, SQL_C_SBIGINT, &asBig, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(asBig, 42);
    EXPECT_EQ(SQLGetData(statement.handle(), 3, SQL_C_DOUBLE, &asDouble, 0, &indicator),
              SQL_SUCCESS);
    EXPECT_DOUBLE_EQ(asDouble, 2.5);
    EXPECT_EQ(SQLGetData(statement.handle(), 4, SQL_C_SLONG, &cut, 0, &indicator),
              SQL_SUCCESS_WITH_INFO); // 01S07: the fraction is dropped
    EXPECT_EQ(cut, 2);
    // The text '17' converts to the integer 17.
    EXPECT_EQ(SQLGetData(statement.handle(), 5, SQL_C_LONG, &fromText, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(fromText, 17);
    EXPECT_EQ(SQLGetData(statement.handle(), 6, SQL_C_CHAR, asText, sizeof asText, &indicator),
              SQL_SUCCESS);
    EXPECT_STREQ(asText, "42");
}

TEST_F(Fetching, TextThatIsNoNumberFailsWith22018) {
    Statement statement(connection);
    // The strain DH5alpha is no number, so reading it as SQL_C_LONG fails.
    firstRow(statement, "SELECT Strain FROM StockTable WHERE Rack='1'");
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    EXPECT_EQ(SQLGetData(statement.handle(), 1, SQL_C_LONG, &value, 0, &indicator), SQL_ERROR);
    EXPECT_EQ(statement.diagnostics().at(0).state, "22018");
}

TEST_F(Fetching, ColumnsAreDescribedWithTheirSqlTypes) {
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Index_ID, Dates_ID, MIN(Dates_ID) FROM StockTable"),
              SQL_SUCCESS);
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement.handle(), &count);
    ASSERT_EQ(count, 3);
    struct Expected {
        const char* name;
        SQLSMALLINT type;
    } expected[] = {{"Index_ID", SQL_VARCHAR},
                    {"Dates_ID", SQL_TYPE_TIMESTAMP},
                    {"MIN(Dates_ID)", SQL_TYPE_TIMESTAMP}};
    for (SQLUSMALLINT c = 1; c <= 3; ++c) {
        SQLCHAR name[64];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQLDescribeCol(statement.handle(), c, name, sizeof name, &nameLength, &type,
                                 &size, &digits, &nullable),
                  SQL_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<char*>(name), expected[c - 1].name);
        EXPECT_EQ(type, expected[c - 1].type) << expected[c - 1].name;
        EXPECT_GT(size, 0u);
        // Only the key column is checked for SQL_NO_NULLS.
        if (c == 1) {
            EXPECT_EQ(nullable, SQL_NO_NULLS);
        }
    }
    SQLLEN displaySize = 0;
    EXPECT_EQ(SQLColAttribute(statement.handle(), 2, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr,
                              &displaySize),
              SQL_SUCCESS);
    // 19 is the length of "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(displaySize, 19);
    char label[64];
    SQLSMALLINT labelLength = 0;
    EXPECT_EQ(SQLColAttribute(statement.handle(), 1, SQL_DESC_LABEL, label, sizeof label,
                              &labelLength, nullptr),
              SQL_SUCCESS);
    EXPECT_STREQ(label, "Index_ID");
}

TEST_F(Fetching, PreparedStatementRunsAgainAfterClose) {
    Statement statement(connection);
    std::string sql = "SELECT Index_ID FROM StockTable ORDER BY Index_ID";
    ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
              SQL_SUCCESS);
    // The result columns are known after SQLPrepare, before any SQLExecute.
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement.handle(), &count);
    EXPECT_EQ(count, 1);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(SQLExecute(statement.handle()), SQL_SUCCESS);
        char key[32];
        SQLLEN indicator = 0;
        SQLBindCol(statement.handle(), 1, SQL_C_CHAR, key, sizeof key, &indicator);
        ASSERT_EQ(SQLFetchScroll(statement.handle(), SQL_FETCH_NEXT, 0), SQL_SUCCESS);
        EXPECT_STREQ(key, "1_A_1");
        // SQL_CLOSE closes the cursor but keeps the prepared statement, so the next round runs it
        // again without preparing.
        ASSERT_EQ(SQLFreeStmt(statement.handle(), SQL_CLOSE), SQL_SUCCESS);
    }
    // With the cursor closed there is no further result set.
    SQLSMALLINT more = SQLMoreResults(statement.handle());
    EXPECT_EQ(more, SQL_NO_DATA);
}

TEST_F(Fetching, ParametersAreBoundAsValues) {
    Statement statement(connection);
    std::string sql = "SELECT Index_ID FROM StockTable WHERE Rack = ? AND Box = ?";
    ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
              SQL_SUCCESS);
    SQLSMALLINT parameters = 0;
    ASSERT_EQ(SQLNumParams(statement.handle(), &parameters), SQL_SUCCESS);
    EXPECT_EQ(parameters, 2);
    char rack[] = "2";
    char box[] = "A";
    // One length variable serves both parameters; SQL_NTS marks each text as NUL-terminated, so a
    // buffer length of 0 is passed.
    SQLLEN nts = SQL_NTS;
    SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, rack,
                     0, &nts);
    SQLBindParameter(statement.handle(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, box,
                     0, &nts);
    // Rack 2 and Box A match only the row 2_A_1.
    ASSERT_EQ(SQLExecute(statement.handle()), SQL_SUCCESS);
    char key[32];
    SQLLEN indicator = 0;
    SQLBindCol(statement.handle(), 1, SQL_C_CHAR, key, sizeof key, &indicator);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    EXPECT_STREQ(key, "2_A_1");
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_NO_DATA);
}

// Every bound column of a row, of each C type the listing and other clients
// bind, filled by one fetch; a NULL date gives SQL_NULL_DATA whatever the type.
TEST_F(Fetching, BoundColumnsOfEachTypeAreFilledByEveryFetch) {
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Index_ID, Dates_ID, Dates_ID, Position, Rack, Dates_ID "
                                "FROM StockTable ORDER BY Index_ID"),
              SQL_SUCCESS);
    char key[32], dateText[32], rack[8];
    SQL_TIMESTAMP_STRUCT stamp{}, byDefault{};
    SQLINTEGER position = 0;
    SQLLEN ind[6] = {};
    SQLHSTMT h = statement.handle();
    SQLBindCol(h, 1, SQL_C_CHAR, key, sizeof key, &ind[0]);
    SQLBindCol(h, 2, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &ind[1]);
    SQLBindCol(h, 3, SQL_C_DEFAULT, &byDefault, sizeof byDefault, &ind[2]);
    SQLBindCol(h, 4, SQL_C_SLONG, &position, 0, &ind[3]);
    // Rack is bound with SQL_C_DEFAULT to a char buffer, and the test expects its text, "1" and
    // then "2".
    SQLBindCol(h, 5, SQL_C_DEFAULT, rack, sizeof rack, &ind[4]);
    SQLBindCol(h, 6, SQL_C_CHAR, dateText, sizeof dateText, &ind[5]);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(key, "1_A_1");
    // The indicator of a text is its length without the NUL: 5 for "1_A_1"; for fixed-size types
    // it is the size of the C type.
    EXPECT_EQ(ind[0], 5);
    EXPECT_EQ(stamp.year, 2008);
    EXPECT_EQ(stamp.second, 5);
    EXPECT_EQ(ind[1], static_cast<SQLLEN>(sizeof stamp));
    EXPECT_EQ(byDefault.hour, 14);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(ind[3], static_cast<SQLLEN>(sizeof position));
    EXPECT_STREQ(rack, "1");
    EXPECT_STREQ(dateText, "2008-12-21 14:30:05");
    EXPECT_EQ(ind[5], 19);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(key, "2_A_1");
    // On the row with a NULL date, all three bindings of that column give SQL_NULL_DATA whatever
    // their C type, while the key and the rack are refreshed.
    EXPECT_EQ(ind[1], SQL_NULL_DATA);
    EXPECT_EQ(ind[2], SQL_NULL_DATA);
    EXPECT_EQ(ind[5], SQL_NULL_DATA);
    EXPECT_STREQ(rack, "2");
    EXPECT_EQ(SQLFetch(h), SQL_NO_DATA);
}

// Bindings may change between fetches of one result: the next fetch fills
// what is bound then, and an unbound column is left alone.
TEST_F(Fetching, BindingsChangedBetweenFetchesApplyFromTheNextFetch) {
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Index_ID, Rack FROM StockTable ORDER BY Index_ID"),
              SQL_SUCCESS);
    SQLHSTMT h = statement.handle();
    char first[32] = "", second[32] = "";
    SQLINTEGER rack = 0;
    SQLLEN ind1 = 0, ind2 = 0, ind3 = 0;
    SQLBindCol(h, 1, SQL_C_CHAR, first, sizeof first, &ind1);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(first, "1_A_1");
    // Rebinding column 1 sends the next fetch to second, so first keeps the row it had; Rack is
    // now bound as well and its text "2" is read as 2.
    SQLBindCol(h, 1, SQL_C_CHAR, second, sizeof second, &ind2);
    SQLBindCol(h, 2, SQL_C_SLONG, &rack, 0, &ind3);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(first, "1_A_1");
    EXPECT_STREQ(second, "2_A_1");
    EXPECT_EQ(rack, 2);

    ASSERT_EQ(SQLFreeStmt(h, SQL_CLOSE), SQL_SUCCESS);
    // SQL_UNBIND drops every column binding, so the fetch after the next execute writes no buffer.
    ASSERT_EQ(SQLFreeStmt(h, SQL_UNBIND), SQL_SUCCESS);
    ASSERT_EQ(statement.execute("SELECT Index_ID, Rack FROM StockTable ORDER BY Index_ID"),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(second, "2_A_1") << "an unbound buffer is not written";
    // Binding again between fetches takes effect at once: the second row goes into first.
    SQLBindCol(h, 1, SQL_C_CHAR, first, sizeof first, &ind1);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(first, "2_A_1");
}

// SQL_ATTR_ROW_BIND_OFFSET_PTR moves every bound buffer and indicator by the
// offset it points to at the time of each fetch.
TEST_F(Fetching, RowBindOffsetMovesBoundBuffersAtEachFetch) {
    // One record per row, laid out as the two bound buffers with their indicators; the offset is
    // added to every bound address.
    struct Record {
        char key[32];
        SQLLEN keyIndicator;
        SQL_TIMESTAMP_STRUCT date;
        SQLLEN dateIndicator;
    } records[2] = {};
    Statement statement(connection);
    SQLHSTMT h = statement.handle();
    SQLLEN offset = 0;
    // Only a pointer to offset is given, so the driver reads its current value at each fetch.
    ASSERT_EQ(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0), SQL_SUCCESS);
    ASSERT_EQ(statement.execute("SELECT Index_ID, Dates_ID FROM StockTable ORDER BY Index_ID"),
              SQL_SUCCESS);
    SQLBindCol(h, 1, SQL_C_CHAR, records[0].key, sizeof records[0].key, &records[0].keyIndicator);
    SQLBindCol(h, 2, SQL_C_TYPE_TIMESTAMP, &records[0].date, sizeof records[0].date,
               &records[0].dateIndicator);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    // The first fetch, at offset 0, filled records[0]; with the offset set to one Record, the
    // second fetch writes into records[1] through the same bindings.
    offset = sizeof(Record);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS);
    EXPECT_STREQ(records[0].key, "1_A_1");
    EXPECT_EQ(records[0].keyIndicator, 5);
    EXPECT_EQ(records[0].date.day, 21);
    EXPECT_STREQ(records[1].key, "2_A_1");
    EXPECT_EQ(records[1].keyIndicator, 5);
    EXPECT_EQ(records[1].dateIndicator, SQL_NULL_DATA);
}

// Failures of bound columns, reported by each fetch they concern.
TEST_F(Fetching, BoundColumnsReportTheirFailures) {
    ASSERT_TRUE(run(connection, "CREATE TABLE Numbers (Id INTEGER)").ok());
    ASSERT_TRUE(run(connection, "INSERT INTO Numbers VALUES (100000)").ok());
    struct Case {
        const char* name;
        const char* sql;
        SQLUSMALLINT column;
        SQLSMALLINT cType;
        bool indicator;
        const char* state;
    } cases[] = {
        {"text that is no number", "SELECT Strain FROM StockTable", 1, SQL_C_SLONG, true, "22018"},
        {"number out of range", "SELECT Id FROM Numbers", 1, SQL_C_SSHORT, true, "22003"},
        {"NULL without indicator", "SELECT Dates_ID FROM StockTable WHERE Index_ID = '2_A_1'", 1,
         SQL_C_CHAR, false, "22002"},
        {"column beyond the result", "SELECT Index_ID FROM StockTable", 2, SQL_C_CHAR, true,
         "07009"},
    };
    // A new statement for each case, so the bindings and diagnostics of one case do not reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement statement(connection);
        ASSERT_EQ(statement.execute(c.sql), SQL_SUCCESS);
        char buffer[64];
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLBindCol(statement.handle(), c.column, c.cType, buffer, sizeof buffer,
                             c.indicator ? &indicator : nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(SQLFetch(statement.handle()), SQL_ERROR);
        auto diags = statement.diagnostics();
        ASSERT_FALSE(diags.empty());
        EXPECT_EQ(diags[0].state, c.state);
    }
}

} // namespace
