// Result columns are described with the types Access gives them, before a
// row is fetched, whether rows come back or not, on a file and on a server
// alike; SQLColAttribute says what SQLDescribeCol says.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

struct Described {
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
};

struct TypeCase {
    const char* expression;
    SQLSMALLINT type;
    SQLULEN size; // 0: not checked (a text's length)
    SQLSMALLINT scale;
};

// clang-format off
const TypeCase kCases[] = {
    // Columns keep their declarations.
    {"Price",                       SQL_NUMERIC,        19, 4},
    {"Amount",                      SQL_DECIMAL,        10, 2},
    {"Wide",                        SQL_DECIMAL,        28, 6},
    {"Qty",                         SQL_INTEGER,        10, 0},
    // Arithmetic on Currency is Currency, on Decimal Decimal; / of Currency a Double.
    {"Price * 3",                   SQL_NUMERIC,        19, 4},
    {"Price + Qty",                 SQL_NUMERIC,        19, 4},
    {"-Price",                      SQL_NUMERIC,        19, 4},
    {"Price / 2",                   SQL_DOUBLE,         15, 0},
    {"Price * Ratio",               SQL_DOUBLE,         15, 0},
    {"Amount * Qty",                SQL_DECIMAL,        28, 2},
    {"Wide + Amount",               SQL_DECIMAL,        28, 6},
    {"CDbl('0.5') * 2",             SQL_DOUBLE,         15, 0},
    {"Small + Small",               SQL_SMALLINT,        5, 0},
    {"Qty \\ 2",                    SQL_INTEGER,        10, 0},
    {"Qty Mod 3",                   SQL_INTEGER,        10, 0},
    {"Qty ^ 2",                     SQL_DOUBLE,         15, 0},
    {"Made + 1",                    SQL_TYPE_TIMESTAMP, 19, 0},
    {"Made - Made",                 SQL_DOUBLE,         15, 0},
    // Aggregates: Sum, Min and Max keep their argument's type.
    {"Sum(Price)",                  SQL_NUMERIC,        19, 4},
    {"Avg(Price)",                  SQL_NUMERIC,        19, 4},
    {"Min(Price)",                  SQL_NUMERIC,        19, 4},
    {"Sum(Amount)",                 SQL_DECIMAL,        28, 2},
    {"Max(Wide)",                   SQL_DECIMAL,        28, 6},
    {"Sum(Qty)",                    SQL_INTEGER,        10, 0},
    {"Max(Qty)",                    SQL_INTEGER,        10, 0},
    {"Avg(Qty)",                    SQL_DOUBLE,         15, 0},
    {"Count(*)",                    SQL_INTEGER,        10, 0},
    {"Max(Made)",                   SQL_TYPE_TIMESTAMP, 19, 0},
    {"StDev(Ratio)",                SQL_DOUBLE,         15, 0},
    // Texts, conditions, choices, conversions.
    {"Item & Qty",                  SQL_VARCHAR,         0, 0},
    {"Note & ''",                   SQL_LONGVARCHAR,     0, 0},
    {"UCase(Item)",                 SQL_VARCHAR,         0, 0},
    {"Qty > 1",                     SQL_BIT,             1, 0},
    {"Item LIKE 'a%'",              SQL_BIT,             1, 0},
    {"Not Done",                    SQL_BIT,             1, 0},
    {"IIf(Qty > 1, Price, Qty)",    SQL_NUMERIC,        19, 4},
    {"IIf(Qty > 1, Ratio, Price)",  SQL_DOUBLE,         15, 0},
    {"Nz(Qty, 0)",                  SQL_INTEGER,        10, 0},
    {"CCur(Ratio)",                 SQL_NUMERIC,        19, 4},
    {"CDec(Qty)",                   SQL_DECIMAL,        28, 0},
    {"CLng(Ratio)",                 SQL_INTEGER,        10, 0},
    {"Len(Item)",                   SQL_INTEGER,        10, 0},
    {"Year(Made)",                  SQL_SMALLINT,        5, 0},
    {"(SELECT Max(Price) FROM Typed)", SQL_NUMERIC,     19, 4},
};
// clang-format on

bool isAggregateCase(const std::string& expression) {
    for (const char* name : {"Sum(", "Avg(", "Min(", "Max(", "Count(", "StDev("})
        if (expression.rfind(name, 0) == 0)
            return true;
    return false;
}

std::string statementFor(const TypeCase& c) {
    return std::string("SELECT ") + c.expression + " FROM Typed" +
           (isAggregateCase(c.expression) ? "" : " WHERE Item <> 'none'");
}

// SQLDescribeCol of column 1, with SQLColAttribute's fields checked against it.
Described describe(SQLHSTMT statement, const std::string& what) {
    Described d;
    SQLCHAR name[256];
    SQLSMALLINT nameLength = 0;
    EXPECT_EQ(SQLDescribeCol(statement, 1, name, sizeof name, &nameLength, &d.type, &d.size,
                             &d.scale, &d.nullable),
              SQL_SUCCESS)
        << what;
    SQLLEN concise = 0, precision = 0, scale = 0, length = 0, display = 0, unsignedness = 0,
           nullable = 0;
    SQLCHAR typeName[64] = {};
    SQLSMALLINT typeNameLength = 0;
    SQLColAttribute(statement, 1, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise);
    SQLColAttribute(statement, 1, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision);
    SQLColAttribute(statement, 1, SQL_DESC_SCALE, nullptr, 0, nullptr, &scale);
    SQLColAttribute(statement, 1, SQL_DESC_LENGTH, nullptr, 0, nullptr, &length);
    SQLColAttribute(statement, 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    SQLColAttribute(statement, 1, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &unsignedness);
    SQLColAttribute(statement, 1, SQL_DESC_NULLABLE, nullptr, 0, nullptr, &nullable);
    SQLColAttribute(statement, 1, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                    nullptr);
    EXPECT_EQ(concise, d.type) << what;
    EXPECT_EQ(nullable, d.nullable) << what;
    EXPECT_GT(typeNameLength, 0) << what;
    EXPECT_GT(display, 0) << what;
    const bool number = d.type == SQL_NUMERIC || d.type == SQL_DECIMAL || d.type == SQL_INTEGER ||
                        d.type == SQL_SMALLINT || d.type == SQL_DOUBLE;
    EXPECT_EQ(unsignedness, number ? SQL_FALSE : SQL_TRUE) << what;
    if (d.type == SQL_NUMERIC || d.type == SQL_DECIMAL) {
        EXPECT_EQ(static_cast<SQLULEN>(precision), d.size) << what;
        EXPECT_EQ(scale, d.scale) << what;
        EXPECT_EQ(display, static_cast<SQLLEN>(d.size) + 2) << what; // sign and point
    } else if (d.type == SQL_VARCHAR || d.type == SQL_LONGVARCHAR) {
        EXPECT_EQ(static_cast<SQLULEN>(length), d.size) << what;
    }
    return d;
}

void expectCase(const Described& d, const TypeCase& c, const std::string& when) {
    const std::string what = std::string(c.expression) + " (" + when + ")";
    EXPECT_EQ(d.type, c.type) << what;
    if (c.size) {
        EXPECT_EQ(d.size, c.size) << what;
    }
    EXPECT_EQ(d.scale, c.scale) << what;
}

class ResultTypes : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        database = std::make_unique<StockDatabase>(GetParam(), Rows{});
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(database->location())));
        const Outcome made =
            run(connection, "CREATE TABLE Typed (Item TEXT(20) PRIMARY KEY, Price CURRENCY, "
                            "Amount DECIMAL(10,2), Wide NUMERIC(28,6), Qty LONG, Small SHORT, "
                            "Ratio DOUBLE, Made DATETIME, Done YESNO, Note MEMO)");
        ASSERT_TRUE(made.ok()) << made.message();
    }

    void fill() {
        const Outcome filled =
            run(connection, "INSERT INTO Typed VALUES ('a', 1.5, 2.25, 3.125, 4, 5, 0.5, "
                            "#2020-01-02#, True, 'memo'), ('b', 100, -1, 1234567890.123456, 6, 7, "
                            "2.5, #2021-03-04 05:06:07#, False, NULL)");
        ASSERT_TRUE(filled.ok()) << filled.message();
    }

    std::unique_ptr<StockDatabase> database;
    Connection connection;
};

TEST_P(ResultTypes, DescribedBeforeFetchingWithAndWithoutRows) {
    for (int withRows = 0; withRows < 2; ++withRows) {
        if (withRows)
            fill();
        for (const TypeCase& c : kCases) {
            const std::string sql = statementFor(c);
            {
                Statement prepared(connection);
                ASSERT_EQ(SQLPrepare(prepared.handle(),
                                     reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                     static_cast<SQLINTEGER>(sql.size())),
                          SQL_SUCCESS)
                    << sql;
                expectCase(describe(prepared.handle(), sql), c,
                           withRows ? "prepared, rows" : "prepared, no rows");
            }
            Statement executed(connection);
            ASSERT_TRUE(SQL_SUCCEEDED(executed.execute(sql))) << sql;
            expectCase(describe(executed.handle(), sql), c,
                       withRows ? "executed, rows" : "executed, no rows");
            if (withRows) {
                // The value fetched fits the description.
                SQLCHAR value[256];
                SQLLEN length = 0;
                ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(executed.handle()))) << sql;
                ASSERT_TRUE(SQL_SUCCEEDED(
                    SQLGetData(executed.handle(), 1, SQL_C_CHAR, value, sizeof value, &length)))
                    << sql;
            }
        }
    }
}

// A parameter's type is what the client bound.
TEST_P(ResultTypes, AParameterHasTheTypeTheClientBound) {
    fill();
    struct Bound {
        const char* sql;
        SQLSMALLINT boundType;
        SQLSMALLINT described;
        SQLSMALLINT scale;
    };
    const Bound cases[] = {
        {"SELECT Price + ? FROM Typed", SQL_INTEGER, SQL_NUMERIC, 4},
        {"SELECT Price + ? FROM Typed", SQL_DOUBLE, SQL_DOUBLE, 0},
        {"SELECT Qty + ? FROM Typed", SQL_INTEGER, SQL_INTEGER, 0},
        {"SELECT IIf(Qty > 1, ?, Qty) FROM Typed", SQL_DOUBLE, SQL_DOUBLE, 0},
    };
    for (const Bound& c : cases) {
        Statement statement(connection);
        ASSERT_EQ(SQLPrepare(statement.handle(),
                             reinterpret_cast<SQLCHAR*>(const_cast<char*>(c.sql)), SQL_NTS),
                  SQL_SUCCESS);
        SQLINTEGER value = 2;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, c.boundType,
                                   10, 0, &value, 0, &indicator),
                  SQL_SUCCESS);
        Described before = describe(statement.handle(), c.sql);
        EXPECT_EQ(before.type, c.described) << c.sql << " bound as " << c.boundType;
        EXPECT_EQ(before.scale, c.scale) << c.sql;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(statement.handle()))) << c.sql;
        Described after = describe(statement.handle(), c.sql);
        EXPECT_EQ(after.type, c.described) << c.sql << " bound as " << c.boundType;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ResultTypes, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
