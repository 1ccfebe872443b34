// Access expressions through the driver manager and the driver, as a client
// sends them: a table of everyday expressions with the results Access gives
// (read as text), the errors Access raises, the clock functions, and
// expressions over the values of a table.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace drivertest;

namespace {

struct Case {
    const char* expression;
    const char* result; // the text fetched; "<NULL>" for NULL; "!STATE" for an error
    // On a server, where it differs (see the driver's README): PostgreSQL has
    // no way for an expression to raise Access's error, evaluates only the
    // branch of IIf it takes, and some forms have no server expression.
    const char* server = nullptr;
};

// clang-format off
const Case kCases[] = {
    // Joining texts.
    {"'x' & NULL & 'y'", "xy"},
    {"NULL & NULL", "<NULL>"},
    {"'Box ' & 12 & '/' & 2.5", "Box 12/2.5"},
    {"'a' + 'b'", "ab"},
    {"'a' + NULL", "<NULL>"},
    {"'0123456789' + 'x'", "0123456789x"},
    {"'1' + 2", "3"},
    {"'x' + 2", "!22018"},
    {"1 + 2", "3"},
    {"0.1 + 0.2", "0.3"},
    {"0.1 * 3", "0.3"},
    {"7 / 2", "3.5"},
    {"6 / 3", "2"},
    {"1 / 0", "!22012"},
    {"7 \\ 2", "3"},
    {"-7 \\ 2", "-3"},
    {"7.6 \\ 2", "4"},
    {"7 Mod 3", "1"},
    {"-7 Mod 3", "-1"},
    {"5.5 Mod 2", "0"},
    {"2 ^ 10", "1024"},
    {"2 ^ -1", "0.5"},
    {"-2 ^ 2", "-4"},
    {"1 + 2 * 3", "7"},
    {"#2008-12-21# + 1", "2008-12-22 00:00:00"},
    {"#2008-12-21# - #2008-12-01#", "20"},
    {"#2008-03-01# - 1", "2008-02-29 00:00:00"},
    // Comparisons: True is 1, False 0.
    {"'\xc3\x89MILE' = '\xc3\x89mile'", "1"},
    {"'abc' < 'ABD'", "1"},
    {"'a' = 'b'", "0"},
    {"1 = 1 Xor 2 = 2", "0"},
    {"'b' Like '[A-C]'", "1"},
    {"'d' Like '[!a-c]'", "1"},
    {"'50%' Like '5[%]'", "0"},
    {"'5%' Like '5[%]'", "1"},
    {"'a_c' Like 'A_C'", "1"},
    {"'abc' Like 'a*'", "0"},
    {"'\xc3\xa9t\xc3\xa9' Like '\xc3\x89T_'", "1"},
    {"NULL Like 'a'", "<NULL>"},
    // Text functions.
    {"UCase('\xc3\xa9mile')", "\xc3\x89MILE"},
    {"LCase('\xc3\x89MILE')", "\xc3\xa9mile"},
    {"ucase(NULL)", "<NULL>"},
    {"Len('\xc3\x89mile')", "5"},
    {"Len(NULL)", "<NULL>"},
    {"Len(123)", "3"},
    {"Left('Rackbook', 4)", "Rack"},
    {"Right('Rackbook', 4)", "book"},
    {"Left('abc', 10)", "abc"},
    {"Left('abc', -1)", "!22023", "ab"},
    {"Left(NULL, 2)", "<NULL>"},
    {"Mid('Rackbook', 5)", "book"},
    {"Mid('Rackbook', 2, 3)", "ack"},
    {"Mid('abc', 9)", ""},
    {"Mid('abc', 0)", "!22023", "abc"},
    {"Mid('\xc3\x89mile', 1, 2)", "\xc3\x89m"},
    {"Trim('  a b  ')", "a b"},
    {"LTrim('  a b  ')", "a b  "},
    {"RTrim('  a b  ')", "  a b"},
    {"InStr('Rackbook', 'BOOK')", "5"},
    {"InStr('abc', 'z')", "0"},
    {"InStr(3, 'abcabc', 'a')", "4"},
    {"InStr(1, 'aBc', 'b', 0)", "0"},
    {"InStr(1, 'aBc', 'b', 1)", "2"},
    {"InStr('abc', '')", "1"},
    {"InStr(NULL, 'a')", "<NULL>"},
    {"InStrRev('a-b-c', '-')", "4"},
    {"Replace('a-b-c', '-', '+')", "a+b+c"},
    {"Replace('aAa', 'a', 'x')", "xxx"},
    {"Replace('a-b-c', '-', '', 3)", "bc"},
    {"Replace('a-b-c', '-', '+', 1, 1)", "a+b-c"},
    {"Replace(NULL, 'a', 'b')", "!22004", "<NULL>"},
    {"Space(3) & '|'", "   |"},
    {"String(3, 'xy')", "xxx"},
    {"StrReverse('abc')", "cba"},
    {"StrComp('abc', 'ABC')", "0"},
    {"StrComp('abc', 'ABC', 0)", "1"},
    {"Chr(65) & Chr(233)", "A\xc3\xa9"},
    {"Asc('A')", "65"},
    // Choices and tests.
    {"IIf(1 > 2, 'yes', 'no')", "no"},
    {"IIf(NULL, 'yes', 'no')", "no"},
    {"IIf(1 = 1, 'yes', 1 / 0)", "!22012", "yes"},
    {"Nz(NULL, 'none')", "none"},
    {"Nz(NULL)", ""},
    {"Nz('x', 'none')", "x"},
    {"IsNull(NULL)", "1"},
    {"IsNull('')", "0"},
    {"IsNumeric('12.5')", "1"},
    {"IsNumeric('12a')", "0"},
    {"IsDate('12/21/2008')", "1", "!HYC00"},
    {"IsDate('13/45/2008')", "0", "!HYC00"},
    {"Switch(1 = 2, 'a', 2 = 2, 'b')", "b"},
    {"Switch(1 = 2, 'a')", "<NULL>"},
    {"Choose(2, 'x', 'y', 'z')", "y"},
    {"Choose(4, 'x', 'y', 'z')", "<NULL>"},
    // Conversions.
    {"Val('12abc')", "12"},
    {"Val(' 1 2.5e1x')", "125"},
    {"Val('abc')", "0"},
    {"Val('&H1F')", "31", "0"},
    {"Val('-.5')", "-0.5"},
    {"Val(NULL)", "!22004", "0"},
    {"CStr(12.5)", "12.5"},
    {"CStr(1 / 3)", "0.333333333333333"},
    {"CStr(NULL)", "!22004", "<NULL>"},
    {"CInt(2.5)", "2"},
    {"CInt(3.5)", "4"},
    {"CInt(-2.5)", "-2"},
    {"CInt('12.5')", "12"},
    {"CInt(40000)", "!22003"},
    {"CInt('abc')", "!22018"},
    {"CLng(2147483647.4)", "2147483647"},
    {"CLng(2147483648)", "!22003"},
    {"CDbl('1.5')", "1.5"},
    {"CCur(1.23456)", "1.2346"},
    {"CBool('True') & CBool(0)", "10"},
    {"CDate('12/21/2008')", "2008-12-21 00:00:00"},
    {"CDate('December 21, 2008 2:30 PM')", "2008-12-21 14:30:00"},
    {"CDate('21-Dec-08')", "2008-12-21 00:00:00"},
    {"CDate(39803.5)", "2008-12-21 12:00:00"},
    {"CDate('no date')", "!22018"},
    {"CDbl(#2008-12-21 12:00#)", "39803.5"},
    // Dates.
    {"Year(#2008-12-21#)", "2008"},
    {"Month(#2008-12-21#)", "12"},
    {"Day(#2008-12-21#)", "21"},
    {"Hour(#2008-12-21 14:30:15#)", "14"},
    {"Minute(#2008-12-21 14:30:15#)", "30"},
    {"Second(#2008-12-21 14:30:15#)", "15"},
    {"Year('12/21/2008')", "2008"},
    {"Year(NULL)", "<NULL>"},
    {"Weekday(#2008-12-21#)", "1"},
    {"Weekday(#2008-12-21#, 2)", "7"},
    {"DateAdd('m', 1, #2008-01-31#)", "2008-02-29 00:00:00"},
    {"DateAdd('yyyy', 1, #2008-02-29#)", "2009-02-28 00:00:00"},
    {"DateAdd('d', -1, #2008-03-01#)", "2008-02-29 00:00:00"},
    {"DateAdd('h', 36, #2008-12-21#)", "2008-12-22 12:00:00"},
    {"DateAdd('x', 1, #2008-12-21#)", "!22023"},
    {"DateDiff('d', #2008-12-21 23:00#, #2008-12-22 01:00#)", "1"},
    {"DateDiff('yyyy', #2008-12-31#, #2009-01-01#)", "1"},
    {"DateDiff('m', #2008-01-31#, #2008-02-01#)", "1"},
    {"DateDiff('ww', #2008-12-20#, #2008-12-21#)", "1"},
    {"DateDiff('w', #2008-12-01#, #2008-12-21#)", "2"},
    {"DateDiff('h', #2008-12-21 10:59#, #2008-12-21 11:00#)", "1"},
    {"DateDiff('d', #2008-12-22#, #2008-12-21#)", "-1"},
    {"DatePart('q', #2008-12-21#)", "4"},
    {"DatePart('y', #2008-12-31#)", "366"},
    {"DatePart('ww', #2008-01-05#)", "1"},
    {"DatePart('ww', #2008-01-06#)", "2"},
    {"DateSerial(2008, 14, 1)", "2009-02-01 00:00:00"},
    {"DateSerial(2008, 3, 0)", "2008-02-29 00:00:00"},
    {"DateSerial(8, 1, 1)", "2008-01-01 00:00:00"},
    {"TimeSerial(14, 90, 0)", "1899-12-30 15:30:00"},
    {"DateValue('12/21/2008 2:30 PM')", "2008-12-21 00:00:00"},
    {"TimeValue('2:30 PM')", "1899-12-30 14:30:00"},
    {"MonthName(12) & ' ' & MonthName(1, True)", "December Jan"},
    {"WeekdayName(1)", "Sunday"},
    // Format in English (United States).
    {"Format(#2008-12-21#, 'yyyy-mm-dd')", "2008-12-21"},
    {"Format(#2008-12-21 14:05:09#, 'hh:nn:ss')", "14:05:09"},
    {"Format(#2008-12-21 14:05:09#, 'h:mm AM/PM')", "2:05 PM"},
    {"Format(#2008-12-21#, 'Short Date')", "12/21/2008"},
    {"Format(#2008-12-21#, 'Long Date')", "Sunday, December 21, 2008"},
    {"Format(#2008-12-21#, 'Medium Date')", "21-Dec-08"},
    {"Format(#2008-12-21#, 'dddd d mmmm yyyy')", "Sunday 21 December 2008"},
    {"Format(#2008-12-21 14:05:09#)", "12/21/2008 2:05:09 PM"},
    {"Format(#2008-12-21 14:05:09#, 'Short Time')", "14:05"},
    {"Format(1234.5, '#,##0')", "1,235"},
    {"Format(1234.5, '0.00')", "1234.50"},
    {"Format(1234567.891, '#,##0.00')", "1,234,567.89"},
    {"Format(3, '000')", "003"},
    {"Format(0.256, '0.0%')", "25.6%"},
    {"Format(-5, '0;(0)')", "(5)", "!HYC00"},
    {"Format(1234.5, 'Currency')", "$1,234.50"},
    {"Format(0.5, 'Percent')", "50.00%"},
    {"Format(12345, '0.00E+00')", "1.23E+04"},
    {"Format(1, 'Yes/No')", "Yes"},
    {"Format('abc')", "abc"},
    {"Format(NULL, '0')", "<NULL>"},
    // Numbers.
    {"Abs(-3)", "3"},
    {"Int(-2.5)", "-3"},
    {"Fix(-2.5)", "-2"},
    {"Round(2.5)", "2"},
    {"Round(3.5)", "4"},
    {"Round(2.675, 2)", "2.68"},
    {"Sgn(-0.5)", "-1"},
    {"Sqr(16)", "4"},
    {"Sqr(-1)", "!22023"},
};
// clang-format on

// Where the expressions run: files the tool made, files made before it made
// them case-blind, and a database on a server.
enum class Where { ToolMade, Released, Server };

class AccessExpressions : public ::testing::TestWithParam<Where> {
protected:
    void SetUp() override {
        const Rows rows = {
            stockRow("R1", "B2", "P3", "2008-12-21 14:30:00", "K12", std::string("glycerol")),
            stockRow("R1", "B2", "P4", std::nullopt, "DH5a")};
        if (GetParam() == Where::Server) {
            server = std::make_unique<StockDatabase>(Backend::Server, rows);
            db = server->location();
        } else {
            createStandardDatabase(db, rows,
                                GetParam() == Where::ToolMade ? Layout::Tool : Layout::Released);
        }
        ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db)));
    }

    // The text of `expression` as a client fetches it, or "!" and the SQLSTATE.
    std::string value(const std::string& expression) {
        Outcome outcome = run(connection, "SELECT " + expression);
        if (!outcome.ok())
            return "!" + outcome.state();
        if (outcome.rows.size() != 1 || outcome.rows[0].size() != 1)
            return "<no single value>";
        return outcome.rows[0][0].value_or("<NULL>");
    }

    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    std::unique_ptr<StockDatabase> server;
    Connection connection;
};

TEST_P(AccessExpressions, GiveAccessResults) {
    for (const Case& c : kCases)
        EXPECT_EQ(value(c.expression),
                  GetParam() == Where::Server && c.server ? c.server : c.result)
            << c.expression;
}

// The message of an error Access raises names it, without the state prefix
// that carries the SQLSTATE through SQLite.
TEST_P(AccessExpressions, ErrorsNameTheirCause) {
    Outcome outcome = run(connection, "SELECT CInt(40000)");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.state(), "22003");
    // A server words it its own way.
    const char* cause = GetParam() == Where::Server ? "out of range" : "Overflow in CInt";
    EXPECT_NE(outcome.message().find(cause), std::string::npos) << outcome.message();
    EXPECT_EQ(outcome.message().find("[22003]"), std::string::npos) << outcome.message();
    Outcome unknown = run(connection, "SELECT DLookup('a', 'b')");
    EXPECT_EQ(unknown.state(), "42000");
    EXPECT_NE(unknown.message().find("unknown function DLookup"), std::string::npos);
}

std::string localText(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Now, Date and Time give the local clock, within the second the call takes.
TEST_P(AccessExpressions, NowDateAndTimeAreLocal) {
    std::time_t before = std::time(nullptr);
    std::string now = value("Now()");
    std::string date = value("Date()");
    std::string time = value("Time()");
    std::time_t after = std::time(nullptr);
    EXPECT_TRUE(now == localText(before, "%Y-%m-%d %H:%M:%S") ||
                now == localText(after, "%Y-%m-%d %H:%M:%S"))
        << now;
    EXPECT_TRUE(date == localText(before, "%Y-%m-%d 00:00:00") ||
                date == localText(after, "%Y-%m-%d 00:00:00"))
        << date;
    EXPECT_TRUE(time == localText(before, "1899-12-30 %H:%M:%S") ||
                time == localText(after, "1899-12-30 %H:%M:%S"))
        << time;
    EXPECT_EQ(value("Year(Now()) = Year(Date())"), "1");
}

// Expressions over the columns of a table, as in a client's report query.
TEST_P(AccessExpressions, WorkOnTheValuesOfATable) {
    Outcome outcome =
        run(connection,
            "SELECT Rack & '/' & Box & '/' & Position AS Place, UCase(Strain), Len(Comments), "
            "Nz(Comments, '-'), Format(Dates_ID, 'dd.mm.yyyy'), DateDiff('d', Dates_ID, "
            "#2009-01-01#), IIf(IsNull(Dates_ID), 'no date', Year(Dates_ID)), Dates_ID + 1 "
            "FROM StockTable ORDER BY Index_ID");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rows, (Rows{{"R1/B2/P3", "K12", "8", "glycerol", "21.12.2008", "11", "2008",
                                   "2008-12-22 14:30:00"},
                                  {"R1/B2/P4", "DH5A", std::nullopt, "-", std::nullopt,
                                   std::nullopt, "no date", std::nullopt}}));
    // A select item keeps the name it was written with.
    Statement statement(connection);
    ASSERT_TRUE(
        SQL_SUCCEEDED(statement.execute("SELECT UCase(Strain), Rack & Box FROM StockTable")));
    SQLCHAR name[64];
    SQLSMALLINT length = 0;
    SQLDescribeCol(statement.handle(), 1, name, sizeof name, &length, nullptr, nullptr, nullptr,
                   nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "UCase(Strain)");
    SQLDescribeCol(statement.handle(), 2, name, sizeof name, &length, nullptr, nullptr, nullptr,
                   nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "Rack & Box");
}

// A long chain of & over columns (NULL among them) and an aggregate, left to
// right and nested to the right: each value joins once, and the statement
// the server gets stays near the chain's length (a form naming each side
// twice would double at every &).
TEST_P(AccessExpressions, ALongChainOfAmpersandsJoinsEachValueOnce) {
    std::string chain = "Rack";
    std::string expected = "R1";
    for (int i = 0; i < 12; ++i) {
        chain += i % 2 ? " & Comments" : " & '-' & Dates_ID";
        expected += i % 2 ? "" : "-";
    }
    Outcome outcome = run(connection, "SELECT " + chain +
                                          " & '|' & Max(Strain) AS Joined FROM "
                                          "StockTable WHERE Index_ID = 'R1_B2_P4' GROUP BY Rack, "
                                          "Comments, Dates_ID");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rows, (Rows{{expected + "|DH5a"}}));
    std::string nested = "Comments";
    std::string nestedToText = "'z'";
    for (int i = 0; i < 12; ++i) {
        const char* column = i % 2 ? "Comments" : "Dates_ID";
        nested = std::string(column) + " & (" + nested + ")";
        nestedToText = std::string(column) + " & ('-' & " + nestedToText + ")";
    }
    Outcome allNull = run(connection, "SELECT " + nested + ", " + nestedToText +
                                          " FROM StockTable WHERE Index_ID = 'R1_B2_P4'");
    ASSERT_TRUE(allNull.ok()) << allNull.message();
    EXPECT_EQ(allNull.rows, (Rows{{std::nullopt, std::string(12, '-') + "z"}}));
}

// An aggregate over the rows, and Access's First and Last.
TEST_P(AccessExpressions, AggregatesGiveAccessResults) {
    Outcome outcome = run(connection, "SELECT Count(*), Count(Dates_ID), First(Strain), "
                                      "Last(Strain), Min(Strain), Max(Dates_ID) FROM StockTable");
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rows, (Rows{{"2", "1", "K12", "DH5a", "DH5a", "2008-12-21 14:30:00"}}));
    Outcome spread = run(connection, "SELECT StDev(Len(Index_ID)), Var(Len(Strain)), "
                                     "VarP(Len(Strain)), StDevP(Len(Strain)) FROM StockTable");
    ASSERT_TRUE(spread.ok()) << spread.message();
    EXPECT_EQ(spread.rows, (Rows{{"0", "0.5", "0.25", "0.5"}}));
    Outcome single = run(connection, "SELECT StDev(3), VarP(3)");
    ASSERT_TRUE(single.ok()) << single.message();
    EXPECT_EQ(single.rows, (Rows{{std::nullopt, "0"}}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AccessExpressions,
                         ::testing::Values(Where::ToolMade, Where::Released, Where::Server),
                         [](const auto& info) {
                             return info.param == Where::ToolMade   ? std::string("ToolMade")
                                    : info.param == Where::Released ? std::string("Released")
                                                                    : std::string("Server");
                         });

} // namespace
