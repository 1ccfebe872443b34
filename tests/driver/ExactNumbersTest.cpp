// CURRENCY and DECIMAL(p,s) through the driver: exact through insert, sums
// and arithmetic, comparison and fetch, described as SQL_NUMERIC and
// SQL_DECIMAL with their precision and scale, read as text and as
// SQL_C_NUMERIC, and refused when a value has more digits than the column.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

class ExactNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        createStandardDatabase(db, {}, Layout::Tool);
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db)));
        // Price and Cost take the Currency and Money declarations and Amount takes DECIMAL(10,2),
        // so the tests below can set a Currency type against a Decimal one;
        // DescribedWithPrecisionAndScale expects Cost to be described exactly like Price.
        Outcome created = run(connection, "CREATE TABLE Prices (Item TEXT(20) PRIMARY KEY, "
                                          "Price CURRENCY, Amount DECIMAL(10,2), Cost MONEY)");
        ASSERT_TRUE(created.ok()) << created.message();
        // Builds one multi-row VALUES list: i = 0 gives "('i0', 0.1, 0.1, 0.1)" and each later i
        // prefixes ", ", so the keys run i0 to i9 and each exact column of every row holds 0.1.
        std::string values;
        for (int i = 0; i < 10; ++i)
            values += (i ? ", ('i" : "('i") + std::to_string(i) + "', 0.1, 0.1, 0.1)";
        Outcome inserted =
            run(connection, "INSERT INTO Prices (Item, Price, Amount, Cost) VALUES " + values);
        ASSERT_TRUE(inserted.ok()) << inserted.message();
    }

    // Runs a query and returns the first column of its only row as text, or "<NULL>" when that
    // value is NULL; any other row count comes back as "<N rows>", so a wrong count shows in the
    // failing EXPECT_EQ instead of indexing an empty result. A failed query is only a non-fatal
    // expectation, so the test carries on.
    std::string one(const std::string& sql) {
        Outcome outcome = run(connection, sql);
        EXPECT_TRUE(outcome.ok()) << sql << ": " << outcome.message();
        if (outcome.rows.size() != 1)
            return "<" + std::to_string(outcome.rows.size()) + " rows>";
        return outcome.rows[0].at(0).value_or("<NULL>");
    }

    // Members are initialised in declaration order, so the folder exists before db names a file in
    // it; they are destroyed in reverse, so the connection goes before the folder.
    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    Connection connection;
};

// Sums and means of Currency are Currency, read with its four digits after the
// point; a Sum of DECIMAL(10,2) keeps its scale.
TEST_F(ExactNumbers, TenTimesOneTenthIsExactlyOne) {
    EXPECT_EQ(one("SELECT Sum(Price) FROM Prices"), "1.0000");
    EXPECT_EQ(one("SELECT Sum(Amount) FROM Prices"), "1.00");
    // A comparison yields its truth as a number, so "1" means the exact sum equals 1.
    EXPECT_EQ(one("SELECT Sum(Price) = 1 FROM Prices"), "1");
    EXPECT_EQ(one("SELECT Avg(Price) FROM Prices"), "0.1000");
    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Sum(Cost) FROM Prices")));
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    // Adding 0.1 ten times as binary doubles gives 0.9999999999999999, so an exact EXPECT_EQ with
    // 1.0 holds only if the sum stays exact and is turned into a double once, at fetch.
    double sum = 0;
    ASSERT_EQ(SQLGetData(statement.handle(), 1, SQL_C_DOUBLE, &sum, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(sum, 1.0);
}

TEST_F(ExactNumbers, ArithmeticAndComparisonAreExact) {
    EXPECT_EQ(one("SELECT Count(*) FROM Prices WHERE Price = 0.1"), "10");
    EXPECT_EQ(one("SELECT Count(*) FROM Prices WHERE Price * 3 = 0.3"), "10");
    EXPECT_EQ(one("SELECT Count(*) FROM Prices WHERE Price + 0.2 = 0.3"), "10");
    EXPECT_EQ(one("SELECT Price * 3 FROM Prices WHERE Item = 'i0'"), "0.3000");
    // The test expects this difference with a literal to read as "-0.2", without the four digits
    // the product above is shown with.
    EXPECT_EQ(one("SELECT Price - 0.3 FROM Prices WHERE Item = 'i0'"), "-0.2");
    // A Decimal keeps 28 digits, as Access's does: a third of 0.1 is cut there.
    EXPECT_EQ(one("SELECT Amount / 3 * 3 FROM Prices WHERE Item = 'i0'"),
              "0.0999999999999999999999999999");
    // 0.1 / 4 = 0.025 is exact, so multiplying back by 4 loses nothing, unlike the division by 3
    // above.
    EXPECT_EQ(one("SELECT Amount / 4 * 4 FROM Prices WHERE Item = 'i0'"), "0.10000000");
    // Moves i0 from 0.1 to 0.3, so afterwards only i0 matches 0.3 and the sum is 0.3 + 9 × 0.1 =
    // 1.2.
    ASSERT_TRUE(run(connection, "UPDATE Prices SET Price = Price + 0.2 WHERE Item = 'i0'").ok());
    EXPECT_EQ(one("SELECT Item FROM Prices WHERE Price = 0.3"), "i0");
    EXPECT_EQ(one("SELECT Sum(Price) FROM Prices"), "1.2000");
}

TEST_F(ExactNumbers, TextsCarryTheColumnsScale) {
    // Cost is left out of this row and stays NULL; it is not read here.
    ASSERT_TRUE(run(connection, "INSERT INTO Prices (Item, Price, Amount) VALUES ('big', "
                                "12345678.5, -1234.5)")
                    .ok());
    Outcome outcome = run(connection, "SELECT Price, Amount FROM Prices WHERE Item IN ('i0', "
                                      "'big') ORDER BY Price");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    // Each text is padded to its column's scale: 12345678.5 in the Currency column becomes
    // "12345678.5000" and -1234.5 in DECIMAL(10,2) becomes "-1234.50".
    EXPECT_EQ(outcome.rows, (Rows{{"0.1000", "0.10"}, {"12345678.5000", "-1234.50"}}));
}

TEST_F(ExactNumbers, DescribedWithPrecisionAndScale) {
    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(statement.execute("SELECT Price, Amount, Cost FROM Prices")));
    struct Expected {
        SQLSMALLINT type;
        SQLULEN size;
        SQLSMALLINT scale;
    };
    // Currency and Money both give a precision of 19 and a scale of 4; the Decimal keeps the 10
    // and 2 from its declaration.
    const Expected expected[] = {{SQL_NUMERIC, 19, 4}, {SQL_DECIMAL, 10, 2}, {SQL_NUMERIC, 19, 4}};
    for (SQLUSMALLINT c = 1; c <= 3; ++c) {
        SQLCHAR name[32];
        SQLSMALLINT length = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQLDescribeCol(statement.handle(), c, name, sizeof name, &length, &type, &size,
                                 &scale, &nullable),
                  SQL_SUCCESS);
        EXPECT_EQ(type, expected[c - 1].type) << c;
        EXPECT_EQ(size, expected[c - 1].size) << c;
        EXPECT_EQ(scale, expected[c - 1].scale) << c;
        SQLLEN precision = 0;
        // The return code is not checked; the test only expects SQL_DESC_PRECISION to equal the
        // column size that SQLDescribeCol gave.
        SQLColAttribute(statement.handle(), c, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision);
        EXPECT_EQ(precision, static_cast<SQLLEN>(expected[c - 1].size)) << c;
    }
    Statement columns(connection);
    // Only the table name is given, so catalog, schema and column name are unrestricted and every
    // column of Prices is listed.
    ASSERT_EQ(SQLColumns(columns.handle(), nullptr, 0, nullptr, 0,
                         reinterpret_cast<SQLCHAR*>(const_cast<char*>("Prices")), SQL_NTS, nullptr,
                         0),
              SQL_SUCCESS);
    std::vector<std::vector<long>> described;
    while (SQLFetch(columns.handle()) == SQL_SUCCESS) {
        SQLINTEGER type = 0, size = 0, digits = 0;
        // Columns 5, 7 and 9 of the SQLColumns result are DATA_TYPE, COLUMN_SIZE and
        // DECIMAL_DIGITS.
        SQLGetData(columns.handle(), 5, SQL_C_SLONG, &type, 0, nullptr);
        SQLGetData(columns.handle(), 7, SQL_C_SLONG, &size, 0, nullptr);
        SQLGetData(columns.handle(), 9, SQL_C_SLONG, &digits, 0, nullptr);
        described.push_back({type, size, digits});
    }
    // The four rows are Item, Price, Amount and Cost in table order, so index 1 is Price and index
    // 2 is Amount.
    ASSERT_EQ(described.size(), 4u);
    EXPECT_EQ(described[1], (std::vector<long>{SQL_NUMERIC, 19, 4}));
    EXPECT_EQ(described[2], (std::vector<long>{SQL_DECIMAL, 10, 2}));
}

// SQLGetTypeInfo offers the exact types with what CREATE TABLE takes.
TEST_F(ExactNumbers, ListedAmongTheTypes) {
    std::vector<std::vector<std::string>> listed;
    // Asking for SQL_NUMERIC is expected to give two rows, CURRENCY and NUMERIC, and SQL_DECIMAL
    // one row, so three rows are collected in all.
    for (SQLSMALLINT type : {SQL_NUMERIC, SQL_DECIMAL}) {
        Statement statement(connection);
        ASSERT_EQ(SQLGetTypeInfo(statement.handle(), type), SQL_SUCCESS);
        while (SQLFetch(statement.handle()) == SQL_SUCCESS) {
            char name[64] = "", size[16] = "", params[64] = "";
            SQLLEN indicator = 0;
            // Columns 1, 3 and 6 are TYPE_NAME, COLUMN_SIZE and CREATE_PARAMS; the indicator is
            // shared, so only the last read, CREATE_PARAMS, decides the "<NULL>" test.
            SQLGetData(statement.handle(), 1, SQL_C_CHAR, name, sizeof name, &indicator);
            SQLGetData(statement.handle(), 3, SQL_C_CHAR, size, sizeof size, &indicator);
            SQLGetData(statement.handle(), 6, SQL_C_CHAR, params, sizeof params, &indicator);
            listed.push_back({name, size, indicator == SQL_NULL_DATA ? "<NULL>" : params});
        }
    }
    EXPECT_EQ(listed,
              (std::vector<std::vector<std::string>>{{"CURRENCY", "19", "<NULL>"},
                                                     {"NUMERIC", "28", "precision,scale"},
                                                     {"DECIMAL", "28", "precision,scale"}}));
}

TEST_F(ExactNumbers, FetchedAsSqlNumeric) {
    ASSERT_TRUE(
        run(connection, "INSERT INTO Prices (Item, Price, Amount) VALUES ('n', -2.5, 99999999.99)")
            .ok());
    Statement statement(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(
        statement.execute("SELECT Price, Amount FROM Prices WHERE Item IN ('i0', 'n') "
                          "ORDER BY Item")));
    struct Expected {
        int sign;
        int scale;
        unsigned long long digits;
    };
    // Rows arrive in Item order, i0 before n. In SQL_NUMERIC_STRUCT a sign of 1 is positive and 0
    // negative, and the digits are the value scaled by 10^scale: -2.5 at scale 4 is 25000 with
    // sign 0, and 99999999.99 at scale 2 is 9999999999, too big for 32 bits.
    const Expected expected[2][2] = {{{1, 4, 1000}, {1, 2, 10}},
                                     {{0, 4, 25000}, {1, 2, 9999999999}}};
    for (const auto& row : expected) {
        ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
        for (SQLUSMALLINT c = 1; c <= 2; ++c) {
            SQL_NUMERIC_STRUCT numeric{};
            SQLLEN indicator = 0;
            ASSERT_EQ(SQLGetData(statement.handle(), c, SQL_C_NUMERIC, &numeric, sizeof numeric,
                                 &indicator),
                      SQL_SUCCESS);
            unsigned long long digits = 0;
            // val holds the unscaled value little-endian; reading bytes 7 down to 0 rebuilds its
            // low 64 bits, e.g. val[0] = 0xE8, val[1] = 0x03 gives 1000. Every expected value fits
            // there, so the higher bytes are not read.
            for (int i = 7; i >= 0; --i)
                digits = (digits << 8) | numeric.val[i];
            EXPECT_EQ(numeric.sign, row[c - 1].sign);
            EXPECT_EQ(numeric.scale, row[c - 1].scale);
            EXPECT_EQ(digits, row[c - 1].digits);
        }
    }
}

TEST_F(ExactNumbers, BoundAsSqlNumeric) {
    Statement statement(connection);
    std::string sql = "INSERT INTO Prices (Item, Price) VALUES ('p', ?)";
    ASSERT_EQ(SQLPrepare(statement.handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
              SQL_SUCCESS);
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = 15;
    numeric.scale = 4;
    numeric.sign = 1;
    numeric.val[0] = 0xE8; // 1000 = 0x03E8: 0.1000
    numeric.val[1] = 0x03;
    // The indicator gives the length of the bound struct.
    SQLLEN indicator = sizeof numeric;
    // Column size 15 and decimal digits 4 match the precision and scale set in the struct.
    ASSERT_EQ(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_NUMERIC,
                               15, 4, &numeric, sizeof numeric, &indicator),
              SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(statement.handle())));
    EXPECT_EQ(one("SELECT Price FROM Prices WHERE Item = 'p'"), "0.1000");
    // The ten rows from SetUp plus the bound 0.1 make eleven rows equal to 0.1.
    EXPECT_EQ(one("SELECT Count(*) FROM Prices WHERE Price = 0.1"), "11");
}

// A value with more digits than the column holds is refused, and nothing is
// written.
TEST_F(ExactNumbers, TooManyDigitsAreRefused) {
    // DECIMAL(10,2) leaves 10 - 2 = 8 digits before the point, so 123456789 and -100000000 with
    // nine digits are refused; 922337203685478 is past the Currency maximum of
    // 922337203685477.5807.
    for (const char* sql : {"INSERT INTO Prices (Item, Amount) VALUES ('x', 123456789)",
                            "INSERT INTO Prices (Item, Price) VALUES ('x', 922337203685478)",
                            "UPDATE Prices SET Amount = -100000000 WHERE Item = 'i1'"}) {
        Outcome outcome = run(connection, sql);
        EXPECT_FALSE(outcome.ok()) << sql;
        EXPECT_EQ(outcome.state(), "22003") << sql << ": " << outcome.message();
    }
    // The refused statements wrote nothing: still ten rows, and i1 keeps its 0.10.
    EXPECT_EQ(one("SELECT Count(*) FROM Prices"), "10");
    EXPECT_EQ(one("SELECT Amount FROM Prices WHERE Item = 'i1'"), "0.10");
    // 99999999.99 uses all 8 + 2 digits and still fits.
    EXPECT_TRUE(
        run(connection, "INSERT INTO Prices (Item, Amount) VALUES ('y', 99999999.99)").ok());
}

// A file made before Currency and Decimal had forms of their own keeps them as
// plain SQLite numbers under the declarations CURRENCY and DECIMAL(p,s): it
// opens, every value reads as it was written, sums stay exact, and new values
// go in as such numbers.
TEST_F(ExactNumbers, AFileMadeBeforeKeepsItsValues) {
    // Written through SQLite itself and not through the driver, so the values are stored as
    // whatever SQLite makes of these literals, with an index on Price as well.
    sqliteExec(db, "CREATE TABLE Earlier (Item TEXT(20) PRIMARY KEY, Price CURRENCY, "
                   "Amount DECIMAL(10,2)); INSERT INTO Earlier VALUES ('a', 0.1, 0.1), "
                   "('b', 12345678901.2345, 99999999.99), ('c', -7, -0.5), ('d', NULL, NULL); "
                   "CREATE INDEX EarlierPrice ON Earlier (Price)");
    // The NULL row sorts first, and the rest go by numeric value.
    EXPECT_EQ(run(connection, "SELECT Item, Price, Amount FROM Earlier ORDER BY Price").rows,
              (Rows{{"d", std::nullopt, std::nullopt},
                    {"c", "-7.0000", "-0.50"},
                    {"a", "0.1000", "0.10"},
                    {"b", "12345678901.2345", "99999999.99"}}));
    // 0.1 + 12345678901.2345 - 7 = 12345678894.3345, with the NULL left out.
    EXPECT_EQ(one("SELECT Sum(Price) FROM Earlier"), "12345678894.3345");
    // 0.1 + 99999999.99 - 0.5 = 99999999.59.
    EXPECT_EQ(one("SELECT Sum(Amount) FROM Earlier"), "99999999.59");
    ASSERT_TRUE(run(connection, "UPDATE Earlier SET Price = Price * 3 WHERE Item = 'a'").ok());
    ASSERT_TRUE(run(connection, "INSERT INTO Earlier VALUES ('e', 0.2, 0.2)").ok());
    // Row a now matches Price = 0.3 and the new row e matches Amount = 0.2.
    EXPECT_EQ(one("SELECT Count(*) FROM Earlier WHERE Price = 0.3 OR Amount = 0.2"), "2");
    // Read straight from SQLite: the older columns go on storing reals even when the driver writes
    // them.
    EXPECT_EQ(sqliteQuery(db, "SELECT typeof(Price), Price FROM Earlier WHERE Item IN ('a', 'e') "
                              "ORDER BY Item"),
              (Rows{{"real", "0.3"}, {"real", "0.2"}}));
    // A column added now takes the exact form.
    ASSERT_TRUE(run(connection, "ALTER TABLE Earlier ADD COLUMN Cost CURRENCY").ok());
    ASSERT_TRUE(run(connection, "UPDATE Earlier SET Cost = Price * 2 WHERE Item = 'e'").ok());
    EXPECT_EQ(one("SELECT Cost FROM Earlier WHERE Item = 'e'"), "0.4000");
    // The added Currency column stores 0.4 as the integer 4000, the value times 10^4.
    EXPECT_EQ(sqliteQuery(db, "SELECT typeof(Cost), Cost FROM Earlier WHERE Item = 'e'"),
              (Rows{{"integer", "4000"}}));
}

} // namespace
