// The trace file named by MDBLITE_TRACE: one line per handle allocated and
// freed and per statement run, so that a test of a client can check that no
// handle is left and which statements ran, after the driver is unloaded.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

using namespace drivertest;

namespace {

// A missing or unreadable file gives an empty vector, because the first getline fails; each line
// comes back without its newline.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
        // This is set before any Connection exists in the test body, so the driver traces from the
        // first handle, and the 1 overwrites any value already in the environment.
        setenv("MDBLITE_TRACE", trace.c_str(), 1);
    }
    void TearDown() override { unsetenv("MDBLITE_TRACE"); }

    // The folder is declared first so that it is built before db and trace, whose initialisers
    // name files in it.
    TempFolder folder;
    std::string db = folder.file("stock.mdb");
    std::string trace = folder.file("trace.txt");
};

TEST_F(Trace, RecordsHandlesAndStatementsAsReceived) {
    {
        Connection connection;
        ASSERT_EQ(connection.open(db), SQL_SUCCESS);
        EXPECT_TRUE(run(connection, "SELECT MIN(Dates_ID) FROM StockTable").ok());
        EXPECT_FALSE(run(connection, "SELECT *\nFROM Missing").ok());
    }
    const std::vector<std::string> lines = readLines(trace);
    std::vector<std::string> execs;
    std::map<std::string, int> balance; // "kind id" -> allocs minus frees
    for (const std::string& line : lines) {
        if (line.rfind("exec ", 0) == 0) {
            execs.push_back(line.substr(5));
            continue;
        }
        // Any other line must be "alloc " or "free " plus a key: "alloc stmt 7" and "free stmt 7"
        // both count under "stmt 7" and net to 0.
        const auto space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string verb = line.substr(0, space);
        ASSERT_TRUE(verb == "alloc" || verb == "free") << line;
        balance[line.substr(space + 1)] += verb == "alloc" ? 1 : -1;
    }
    // The newline in the second statement appears as backslash and n, which keeps each statement
    // on one trace line.
    EXPECT_EQ(execs, (std::vector<std::string>{"SELECT MIN(Dates_ID) FROM StockTable",
                                               "SELECT *\\nFROM Missing"}));
    int statements = 0;
    for (const auto& [handle, count] : balance) {
        EXPECT_EQ(count, 0) << handle << " was not freed";
        // Each distinct statement key adds 1, because the prefix test yields a bool.
        statements += handle.rfind("stmt ", 0) == 0;
    }
    EXPECT_GE(statements, 1);
    EXPECT_EQ(lines.front().rfind("alloc env ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("free env ", 0), 0u);
}

// The statement is never freed by the test; only the close can free it, and the trace must show it
// freed once.
TEST_F(Trace, AStatementLeftOpenIsFreedByDisconnect) {
    Connection connection;
    ASSERT_EQ(connection.open(db), SQL_SUCCESS);
    SQLHSTMT forgotten = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc(), &forgotten), SQL_SUCCESS);
    std::string sql = "SELECT * FROM StockTable";
    ASSERT_EQ(SQLExecDirect(forgotten, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
              SQL_SUCCESS);
    connection.close();

    int allocated = 0, freed = 0;
    for (const std::string& line : readLines(trace)) {
        allocated += line.rfind("alloc stmt ", 0) == 0;
        freed += line.rfind("free stmt ", 0) == 0;
    }
    EXPECT_EQ(allocated, 1);
    EXPECT_EQ(freed, 1);
}

TEST_F(Trace, AFailedConnectLeavesNoHandle) {
    {
        Connection connection;
        ASSERT_EQ(connection.open(folder.file("missing.mdb")), SQL_ERROR);
    }
    std::map<std::string, int> balance;
    for (const std::string& line : readLines(trace)) {
        const auto space = line.find(' ');
        // Every line without the "alloc " prefix counts as a free, and a line without a space is
        // keyed whole, since npos + 1 wraps to 0.
        balance[line.substr(space + 1)] += line.rfind("alloc ", 0) == 0 ? 1 : -1;
    }
    // A non-empty map shows a trace was written, so the zero checks below cannot pass on an empty
    // file.
    EXPECT_FALSE(balance.empty());
    for (const auto& [handle, count] : balance)
        EXPECT_EQ(count, 0) << handle << " was not freed";
}

} // namespace
