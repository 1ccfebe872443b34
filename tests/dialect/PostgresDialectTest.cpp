// Tests of translateAccessSqlForPostgres that need no server: the size of
// what it writes, and inputs that once broke it. What the server then computes is tested through
// the driver on the tests' own server (tests/driver).
#include "PostgresDialect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

mdblite::ServerNames stockNames() {
    mdblite::ServerTable table;
    table.name = "StockTable";
    table.columns = {{"Rack", mdblite::ServerType::Text, true, false, {}},
                     {"Comments", mdblite::ServerType::Text, true, false, {}},
                     {"Dates_ID", mdblite::ServerType::Date, false, false, {}}};
    mdblite::ServerNames names;
    names.tables.push_back(table);
    names.hasNoCaseCollation = true;
    return names;
}

// A chain of & names each value a bounded number of times, read left to
// right or nested to the right: a form naming both sides twice would double
// at every step.
TEST(PostgresDialect, AChainOfAmpersandsStaysNearItsWrittenLength) {
    std::string leftToRight = "Rack";
    std::string nestedRight = "Rack";
    for (int i = 0; i < 20; ++i) {
        const char* column = i % 2 ? "Comments" : "Dates_ID";
        leftToRight += std::string(" & ") + column;
        nestedRight = std::string(column) + " & (" + nestedRight + ")";
    }
    for (const std::string& chain : {leftToRight, nestedRight}) {
        const std::string access = "SELECT " + chain + " FROM StockTable";
        const mdblite::PostgresTranslation t =
            mdblite::translateAccessSqlForPostgres(access, stockNames());
        ASSERT_TRUE(t.ok) << t.message;
        EXPECT_LT(t.sql.size(), 40 * access.size()) << access;
    }
}

// A text read as a condition names the text once when it is long, so
// conditions over texts over conditions grow as written.
TEST(PostgresDialect, TextsReadAsConditionsStayNearTheirWrittenLength) {
    std::string nested = "Rack";
    for (int i = 0; i < 20; ++i)
        nested = "CStr(CBool(" + nested + "))";
    const std::string access = "SELECT * FROM StockTable WHERE " + nested + " = '1'";
    const mdblite::PostgresTranslation t =
        mdblite::translateAccessSqlForPostgres(access, stockNames());
    ASSERT_TRUE(t.ok) << t.message;
    EXPECT_LT(t.sql.size(), 40 * access.size()) << t.sql;
}

// An ORDER BY number too long for any position is written as it stands, for
// the server to refuse; reading it as a position must not overflow.
TEST(PostgresDialect, AnOrderByNumberBeyondEveryPositionIsPassedOn) {
    const mdblite::PostgresTranslation t = mdblite::translateAccessSqlForPostgres(
        "SELECT Rack FROM StockTable ORDER BY 88888888888888888888888883", stockNames());
    ASSERT_TRUE(t.ok) << t.message;
    EXPECT_NE(t.sql.find("ORDER BY 88888888888888888888888883"), std::string::npos) << t.sql;
}

} // namespace
