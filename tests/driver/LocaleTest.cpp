// The driver reads and writes numbers and dates alike whatever locale its
// client set: the same statements, run in a process that set de_DE.UTF-8 (a
// decimal comma) and in one that kept C, give the same texts and numbers, on
// a file and on a server.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

using namespace drivertest;

namespace {

// What the client reads of each statement: every value as text, and the
// first column of the first row as a double and as SQL_C_NUMERIC's digits.
std::string readEverything(const std::string& location) {
    std::string out;
    Connection connection;
    if (!SQL_SUCCEEDED(connection.open(location)))
        return "no connection";
    const char* const statements[] = {
        "CREATE TABLE Measures (Item TEXT(10) PRIMARY KEY, Price CURRENCY, Amount DECIMAL(20,6), "
        "Ratio DOUBLE, Made DATETIME)",
        "INSERT INTO Measures VALUES ('a', 1234.5678, 12345678901234.123456, 0.25, "
        "#2008-12-21 14:30:00#)",
        "SELECT Price, Amount, Ratio, Made FROM Measures",
        "SELECT Price * 3, Amount / 4, Ratio + 1.5, CDbl('2.5'), Val('3.75'), CStr(0.125) FROM "
        "Measures",
        "SELECT Format(1234.5, 'Standard'), Format(0.5, 'Percent'), Round(2.675, 2), "
        "CCur('1.23456') FROM Measures",
        "SELECT Made + 0.5, DateAdd('d', 1.5, Made), CDate('12/21/2008 2:30 PM') FROM Measures",
    };
    for (const char* sql : statements) {
        Outcome outcome = run(connection, sql);
        out += std::string(sql).substr(0, 20) + " -> " + outcome.state();
        for (const Row& row : outcome.rows)
            for (const Cell& cell : row)
                out += " [" + cell.value_or("NULL") + "]";
        out += "\n";
    }
    // A double bound as a parameter, and a value fetched as a double.
    Statement statement(connection);
    SQLDOUBLE bound = 2.75;
    SQLLEN indicator = 0;
    SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                     &bound, 0, &indicator);
    const std::string withParameter = "SELECT Ratio + ?, Ratio * 3 FROM Measures";
    if (SQL_SUCCEEDED(statement.execute(withParameter)) &&
        SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        SQLDOUBLE value = 0;
        char text[64] = {};
        SQLLEN length = 0;
        SQLGetData(statement.handle(), 1, SQL_C_DOUBLE, &value, 0, nullptr);
        SQLGetData(statement.handle(), 2, SQL_C_CHAR, text, sizeof text, &length);
        out += "parameter: " + std::to_string(static_cast<long long>(value * 1000)) + " [" + text +
               "]\n";
    } else {
        out += "parameter failed\n";
    }
    return out;
}

// Runs readEverything in a child process that set `locale` first.
std::string inChild(const std::string& location, const char* locale, bool& localeSet) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result;
        if (!std::setlocale(LC_ALL, locale))
            result = "locale missing";
        else
            result = readEverything(location);
        const char* at = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t written = write(pipeEnds[1], at, left);
            if (written <= 0)
                break;
            at += written;
            left -= static_cast<std::size_t>(written);
        }
        close(pipeEnds[1]);
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    localeSet = result != "locale missing";
    return result;
}

class Locale : public ::testing::TestWithParam<Backend> {};

TEST_P(Locale, ADecimalCommaLocaleChangesNothing) {
    StockDatabase german(GetParam(), {});
    StockDatabase plain(GetParam(), {});
    bool germanSet = false, plainSet = false;
    const std::string withComma = inChild(german.location(), "de_DE.UTF-8", germanSet);
    const std::string withPoint = inChild(plain.location(), "C", plainSet);
    ASSERT_TRUE(germanSet) << "the locale de_DE.UTF-8 is missing: scripts/install-deps.sh makes it";
    ASSERT_TRUE(plainSet);
    EXPECT_EQ(withComma, withPoint);
    // What the C locale reads is right, too.
    EXPECT_NE(withPoint.find("[1234.5678] [12345678901234.123456] [0.25] [2008-12-21 14:30:00]"),
              std::string::npos)
        << withPoint;
    EXPECT_NE(withPoint.find("[3703.7034]"), std::string::npos) << withPoint;
    EXPECT_NE(withPoint.find("parameter: 3000 [0.75]"), std::string::npos) << withPoint;
    EXPECT_NE(withPoint.find("[1,234.50] [50.00%] [2.68] [1.2346]"), std::string::npos)
        << withPoint;
    // Every statement succeeded (no SQLSTATE after its arrow).
    for (std::size_t at = withPoint.find("-> "); at != std::string::npos;
         at = withPoint.find("-> ", at + 1)) {
        const char next = at + 3 < withPoint.size() ? withPoint[at + 3] : '\n';
        EXPECT_TRUE(next == ' ' || next == '\n') << withPoint.substr(at, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Locale, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
