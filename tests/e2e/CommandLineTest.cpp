// The database named on the command line, with the real program: it opens
// at start-up as if typed into "Path:" and Re-open pressed, the toolkit's
// options still win, and without one nothing is opened.
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace session;

class CommandLine : public SessionTest {};

TEST_F(CommandLine, TheDatabaseOpensAtStartUp) {
    const std::string database = makeDemo("stock.mdb", 40, 3);
    const Table table = readTable(database);
    ProgramRun program(RACKBOOK_BINARY, folder, {"-title", "Lab stock", database});
    const std::string main = desktop::waitForWindowTitled("^Lab stock$", 20);
    ASSERT_FALSE(main.empty()) << "no window titled as the option says";
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return !s.empty() && s.back().rfind("SELECT * from StockTable WHERE", 0) == 0 &&
                   program.idle();
        },
        15))
        << "nothing was listed";
    EXPECT_EQ(program.outputLines(), std::vector<std::string>{database});
    EXPECT_EQ(readFile(folder + "/backup/stock.mdb"), readFile(database));
    EXPECT_GE(waitForShownRows(main, "opened", kRowsThatFit, true), kRowsThatFit);

    // As if typed into "Path:": Re-open opens the same database again.
    const size_t opened = program.statements().size();
    clickAt(main, kReopen);
    ASSERT_TRUE(desktop::waitFor(
        [&] { return program.statements().size() == 2 * opened && program.idle(); }, 15));
    EXPECT_EQ(program.outputLines(), (std::vector<std::string>{database, database}));
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
    EXPECT_EQ(program.standardError(), "");
    EXPECT_EQ(table.records.size(), 40u);
}

// A server address is passed on as it stands (the open then fails with
// the connection's alerts, as for any path that is no database).
TEST_F(CommandLine, AnyTextIsTakenAsTheDatabase) {
    const std::string address = "postgresql://lab@localhost/stock";
    ProgramRun program(RACKBOOK_BINARY, folder, {address});
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    EXPECT_TRUE(desktop::waitFor(
        [&] { return program.outputLines() == std::vector<std::string>{address}; }, 15))
        << program.standardOutput();
}

// A server's URI with a password, given on the command line, opens its
// database; the password is shown nowhere and nothing is copied.
TEST_F(CommandLine, AServerAddressOpensItsDatabase) {
    const pgtest::TestDatabase server;
    makeDemoAt(server.uri(), 40, 3);
    server.exec(std::string("GRANT ALL ON \"StockTable\" TO ") + pgtest::kPasswordRole);
    const Table table = readTable(server.uri());
    ASSERT_EQ(table.records.size(), 40u);
    ProgramRun program(RACKBOOK_BINARY, folder,
                       {passwordUri(server, pgtest::kPasswordRolePassword)});
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return !s.empty() && s.back().rfind("SELECT * from StockTable WHERE", 0) == 0 &&
                   program.idle();
        },
        15))
        << "nothing was listed";
    EXPECT_EQ(program.outputLines(), std::vector<std::string>{passwordUri(server, "***")});
    EXPECT_GE(waitForShownRows(main, "opened", kRowsThatFit, true), kRowsThatFit);
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
    EXPECT_EQ(program.standardError(), "");
    EXPECT_EQ(folderEntries(folder),
              (std::vector<std::string>{"images", "stderr.txt", "stdout.txt", "trace.log"}));
}

TEST_F(CommandLine, WithoutADatabaseNothingOpens) {
    ProgramRun program(RACKBOOK_BINARY, folder, {"-geometry", "1139x736+5+5"});
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    usleep(1000 * 1000);
    EXPECT_EQ(program.standardOutput(), "");
    EXPECT_EQ(program.statements(), std::vector<std::string>{});
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
}

// A wrong command line gets the usage on standard error; the program starts
// all the same and opens nothing.
TEST_F(CommandLine, AWrongCommandLineShowsTheUsage) {
    const std::string database = makeDemo("stock.mdb", 5, 3);
    ProgramRun program(RACKBOOK_BINARY, folder, {database, "second.mdb"});
    const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
    ASSERT_FALSE(main.empty());
    usleep(1000 * 1000);
    EXPECT_EQ(program.standardError().rfind("usage: rackbook [toolkit options] [DATABASE]\n", 0),
              0u)
        << program.standardError();
    EXPECT_EQ(program.standardOutput(), "");
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
}

} // namespace
