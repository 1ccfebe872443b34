// The Windows program, rackbook.exe, under Wine on the virtual display:
// started in a Wine prefix of the test's own, it opens a database made by
// the database tool through Wine's odbc32, which hands the ODBC calls to
// this machine's unixODBC and so to the built driver (the same driver
// configuration as the Linux tests, through ODBCSYSINI).  The database's
// Unix path is typed into "Path:" as a user of Wine would (its file chooser
// gives Z:\ paths); the test lists, searches, edits and saves a record, and
// reads the change back from the file with the database tool.
//
// Screenshots of every step land in the build folder (screenshots/<test>/).
#include "Session.h"
#include "WinePrefix.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace session;

const char* const kMainTitle = "^Rackbook, ver 1\\.12 /14\\.12\\.2008$";

// The "Search for" field of the custom search.
constexpr Spot kSearchText{1060, 47};

class WineSmoke : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        database = makeDemo("stock.mdb", 40, 7);
        original = readFile(database);
        before = readTable(database);
        ASSERT_EQ(before.records.size(), 40u);
        prefix = std::make_unique<WinePrefix>();
        ASSERT_TRUE(prefix->ready()) << "wineboot could not make the Wine prefix";
    }
    void TearDown() override {
        prefix.reset();
        SessionTest::TearDown();
    }

    // Waits until the driver has run `statement` as the last of its
    // statements and the program has released its connections.
    bool waitForLast(ProgramRun& program, const std::string& statement) {
        return desktop::waitFor(
            [&] {
                const std::vector<std::string> s = program.statements();
                return !s.empty() && s.back() == statement && program.idle();
            },
            30);
    }

    std::unique_ptr<WinePrefix> prefix;
    std::string database;
    std::string original;
    Table before;
};

TEST_F(WineSmoke, OpensListsSearchesEditsAndSavesThroughWinesOdbc) {
    ProgramRun program(WINE_BINARY, folder, {RACKBOOK_EXE});
    const std::string main = desktop::waitForWindowTitled(kMainTitle, 90);
    ASSERT_FALSE(main.empty()) << "the main window did not appear; standard error:\n"
                               << program.standardError();
    shoot(main, "started");

    const int date = columnIndex(before, "Dates_ID");
    const int mutation = columnIndex(before, "Mutation");
    ASSERT_GT(date, 3);
    ASSERT_GT(mutation, 3);
    std::vector<std::string> dates;
    for (const std::vector<std::string>& record : before.records)
        dates.push_back(record[date]);
    const std::string listAll = "SELECT * from StockTable WHERE Dates_ID between #" +
                                *std::min_element(dates.begin(), dates.end()) + "# and #" +
                                *std::max_element(dates.begin(), dates.end()) + "#";

    step("type the path");
    clickAt(main, kPathField);
    desktop::type(database);
    desktop::keys("Tab");
    ASSERT_TRUE(waitForLast(program, listAll))
        << "no full listing after leaving the Path field; statements:\n"
        << joined(program.statements(), "\n");
    // Wine's fonts are not the X server's: the rows are as high, the last
    // one may show in part.
    EXPECT_GE(waitForShownRows(main, "opened", kRowsThatFit, true), kRowsThatFit);
    EXPECT_EQ(readFile(folder + "/backup/stock.mdb"), original)
        << "the backup (CopyFileExW under Wine) is not a copy of the database";

    step("search");
    // The search looks in the first column (the key) while no other is
    // chosen: the key of one record finds that record alone.
    std::vector<std::string> sought = before.records.front();
    for (const std::vector<std::string>& record : before.records) {
        if (record[0] > sought[0])
            sought = record;
    }
    clickAt(main, kSearchText);
    desktop::type(sought[0]);
    desktop::keys("Tab");
    const std::string search =
        "SELECT * from StockTable WHERE " + before.columns[0] + " LIKE '%" + sought[0] + "%'";
    ASSERT_TRUE(waitForLast(program, search)) << "statements:\n"
                                              << joined(program.statements(), "\n");
    EXPECT_EQ(waitForShownRows(main, "found", 1), 1);

    step("edit and save");
    clickAt(main, resultCell(0, 1));
    const Spot mutationCell = editCell(mutation);
    desktop::doubleClick(main, mutationCell.x, mutationCell.y);
    usleep(300 * 1000);
    desktop::keys("ctrl+a");
    desktop::type("WINE K99A");
    desktop::keys("Return");
    usleep(300 * 1000);
    shoot(main, "cell-edited");
    const size_t beforeSave = program.statements().size();
    clickAt(main, kUpdateItem);
    std::vector<std::string> changed = sought;
    changed[mutation] = "WINE K99A";
    Table after;
    EXPECT_TRUE(desktop::waitFor(
        [&] {
            after = readTable(database);
            return after.byKey[sought[0]] == changed && program.idle();
        },
        30))
        << "the file does not hold the change; statements since the save:\n"
        << joined(std::vector<std::string>(program.statements().begin() +
                                               static_cast<long>(beforeSave),
                                           program.statements().end()),
                  "\n");
    shoot(main, "saved");
    after.byKey[sought[0]] = sought;
    EXPECT_EQ(after.byKey, before.byKey) << "the save changed other records";

    step("exit");
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(30), 0) << "the program did not end with Exit";
}

} // namespace
