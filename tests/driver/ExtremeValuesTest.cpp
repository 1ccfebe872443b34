// Currency and Decimal at the ends of their ranges, on a file and on a
// server: kept whole through insert, update, sums, ORDER BY and an index; one
// step past either end is an overflow (22003) that changes nothing. Deep
// expressions as report tools write them (a hundred & or + operands, IIf
// nested twenty deep) run; past the translator's limit the error names it.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace drivertest;

namespace {

// The Currency ends are the signed 64-bit integer limits read with four digits after the point.
const char* const kCurrencyMax = "922337203685477.5807";
const char* const kCurrencyMin = "-922337203685477.5808";
// Twenty-eight nines fill DECIMAL(28,0) and, after a point, NUMERIC(28,28); kTinyStep is the
// smallest positive value of that scale.
const char* const kWholeMax = "9999999999999999999999999999";
const char* const kTinyMax = "0.9999999999999999999999999999";
const char* const kTinyStep = "0.0000000000000000000000000001";

// Each test runs once for each backend in allBackends(), on a fresh database holding three rows:
// max and min at the ends of all three ranges, and step at the smallest values above zero, with an
// index on each exact column.
class ExtremeValues : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        database = std::make_unique<StockDatabase>(GetParam(), Rows{});
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(database->location())));
        for (const std::string& sql :
             {std::string("CREATE TABLE Ends (Item TEXT(10) PRIMARY KEY, Price CURRENCY, "
                          "Whole DECIMAL(28,0), Tiny NUMERIC(28,28))"),
              std::string("CREATE INDEX EndsPrice ON Ends (Price)"),
              std::string("CREATE INDEX EndsWhole ON Ends (Whole)"),
              std::string("CREATE INDEX EndsTiny ON Ends (Tiny)"),
              "INSERT INTO Ends VALUES ('max', " + std::string(kCurrencyMax) + ", " + kWholeMax +
                  ", " + kTinyMax + ")",
              "INSERT INTO Ends VALUES ('min', " + std::string(kCurrencyMin) + ", -" + kWholeMax +
                  ", -" + kTinyMax + ")",
              "INSERT INTO Ends VALUES ('step', CCur('0.0001'), 1, " + std::string(kTinyStep) +
                  ")"}) {
            const Outcome outcome = run(connection, sql);
            ASSERT_TRUE(outcome.ok()) << sql << ": " << outcome.message();
        }
    }

    // Returns the rows of a query; a failure is a non-fatal expectation, so the test goes on with
    // whatever rows the outcome holds.
    Rows rows(const std::string& sql) {
        const Outcome outcome = run(connection, sql);
        EXPECT_TRUE(outcome.ok()) << sql << ": " << outcome.message();
        return outcome.rows;
    }

    // Made in SetUp because the backend is known only through GetParam(); being declared first, it
    // is destroyed after the connection.
    std::unique_ptr<StockDatabase> database;
    Connection connection;
};

TEST_P(ExtremeValues, TheEndsOfTheRangesAreKeptWhole) {
    EXPECT_EQ(
        rows("SELECT Item, Price, Whole, Tiny FROM Ends ORDER BY Price"),
        (Rows{{"min", kCurrencyMin, "-" + std::string(kWholeMax), "-" + std::string(kTinyMax)},
              {"step", "0.0001", "1", kTinyStep},
              {"max", kCurrencyMax, kWholeMax, kTinyMax}}));
    // Ordered and compared numerically, through the indexes too.
    EXPECT_EQ(firstColumn(rows("SELECT Item FROM Ends ORDER BY Whole DESC")),
              (std::vector<std::string>{"max", "step", "min"}));
    EXPECT_EQ(firstColumn(rows("SELECT Item FROM Ends ORDER BY Tiny")),
              (std::vector<std::string>{"min", "step", "max"}));
    // Only max has a Price above 922337203685477, through its fraction .5807.
    EXPECT_EQ(firstColumn(rows("SELECT Item FROM Ends WHERE Price > 922337203685477 ORDER BY "
                               "Item")),
              (std::vector<std::string>{"max"}));
    // Only step lies strictly between 0 and two steps of scale 28.
    EXPECT_EQ(firstColumn(rows("SELECT Item FROM Ends WHERE Tiny < 0.0000000000000000000000000002 "
                               "AND Tiny > 0")),
              (std::vector<std::string>{"step"}));
    EXPECT_EQ(firstColumn(rows("SELECT Item FROM Ends WHERE Whole = " + std::string(kWholeMax))),
              (std::vector<std::string>{"max"}));
    // Sums and the other aggregates are exact.
    EXPECT_EQ(rows("SELECT Sum(Price), Sum(Whole), Sum(Tiny), Min(Price), Max(Whole), Max(Tiny) "
                   "FROM Ends"),
              (Rows{{"0.0000", "1", kTinyStep, kCurrencyMin, kWholeMax, kTinyMax}}));
    // Updates within the range.
    EXPECT_TRUE(
        run(connection, "UPDATE Ends SET Price = Price - CCur('0.0001'), Whole = Whole - 1, "
                        "Tiny = Tiny - " +
                            std::string(kTinyStep) + " WHERE Item = 'max'")
            .ok());
    // Each end moved down by one unit of its scale.
    EXPECT_EQ(rows("SELECT Price, Whole, Tiny FROM Ends WHERE Item = 'max'"),
              (Rows{{"922337203685477.5806", "9999999999999999999999999998",
                     "0.9999999999999999999999999998"}}));
}

TEST_P(ExtremeValues, OneStepPastEitherEndIsAnOverflowThatChangesNothing) {
    // Each statement goes one unit past an end: 1 does not fit NUMERIC(28,28), the sum of max and
    // step overflows Currency, twice max overflows it too, and Sum(Whole) + kWholeMax needs 29
    // digits.
    const std::string past[] = {
        "INSERT INTO Ends (Item, Price) VALUES ('x', 922337203685477.5808)",
        "INSERT INTO Ends (Item, Price) VALUES ('x', -922337203685477.5809)",
        "INSERT INTO Ends (Item, Whole) VALUES ('x', 10000000000000000000000000000)",
        "INSERT INTO Ends (Item, Whole) VALUES ('x', -10000000000000000000000000000)",
        "INSERT INTO Ends (Item, Tiny) VALUES ('x', 1)",
        "UPDATE Ends SET Price = Price + CCur('0.0001') WHERE Item = 'max'",
        "UPDATE Ends SET Price = Price - CCur('0.0001') WHERE Item = 'min'",
        "UPDATE Ends SET Whole = Whole + 1 WHERE Item = 'max'",
        "UPDATE Ends SET Tiny = Tiny - " + std::string(kTinyStep) + " WHERE Item = 'min'",
        "SELECT Sum(Price) FROM Ends WHERE Item <> 'min'",
        "SELECT Price * 2 FROM Ends WHERE Item = 'max'",
        "SELECT Sum(Whole) + " + std::string(kWholeMax) + " FROM Ends WHERE Item = 'max'",
    };
    for (const std::string& sql : past) {
        const Outcome outcome = run(connection, sql);
        EXPECT_FALSE(outcome.ok()) << sql;
        EXPECT_EQ(outcome.state(), "22003") << sql << ": " << outcome.message();
    }
    // No failed statement left a trace: there is no row x and the three rows keep their values.
    EXPECT_EQ(
        rows("SELECT Item, Price, Whole, Tiny FROM Ends ORDER BY Item"),
        (Rows{{"max", kCurrencyMax, kWholeMax, kTinyMax},
              {"min", kCurrencyMin, "-" + std::string(kWholeMax), "-" + std::string(kTinyMax)},
              {"step", "0.0001", "1", kTinyStep}}));
}

// `count` copies of `part` joined by `glue`.
std::string repeated(const std::string& part, const std::string& glue, int count) {
    // With a count of 1 or less the loop does not run and one copy comes back; repeated("a", "+",
    // 3) gives "a+a+a".
    std::string out = part;
    for (int i = 1; i < count; ++i)
        out += glue + part;
    return out;
}

// Builds depth IIf calls, each in the else branch of the one before: depth 2 gives "IIf(Whole > 1,
// 0, IIf(Whole > 2, 1, Price))". On row step Whole is 1, so no condition holds and the whole
// expression yields Price.
std::string nestedIIf(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += "IIf(Whole > " + std::to_string(i + 1) + ", " + std::to_string(i) + ", ";
    return out + "Price" + std::string(static_cast<std::size_t>(depth), ')');
}

TEST_P(ExtremeValues, DeepExpressionsRunAndPastTheLimitTheErrorNamesIt) {
    const std::string where = " FROM Ends WHERE Item = 'step'";
    // & joins the texts of the operands, so a hundred copies of Whole = 1 give a hundred ones.
    EXPECT_EQ(rows("SELECT " + repeated("Whole", " & ", 100) + where),
              (Rows{{std::string(100, '1')}}));
    EXPECT_EQ(rows("SELECT " + repeated("Whole", " + ", 100) + where), (Rows{{"100"}}));
    // 100 × 0.0001 = 0.0100, read with the Currency scale.
    EXPECT_EQ(rows("SELECT " + repeated("Price", " + ", 100) + where), (Rows{{"0.0100"}}));
    EXPECT_EQ(rows("SELECT " + nestedIIf(20) + where), (Rows{{"0.0001"}}));
    // Three hundred nested parentheses go deeper than the translator takes; the test expects state
    // 42000 and a message containing "200 deep".
    const Outcome tooDeep =
        run(connection, "SELECT " + std::string(300, '(') + "1" + std::string(300, ')') + where);
    EXPECT_EQ(tooDeep.state(), "42000");
    EXPECT_NE(tooDeep.message().find("200 deep"), std::string::npos) << tooDeep.message();
}

// Each backend's instance is named by backendName(), so a failure shows which backend it came
// from.
INSTANTIATE_TEST_SUITE_P(Backends, ExtremeValues, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
