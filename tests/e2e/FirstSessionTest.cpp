// A newcomer's first session with the real program, driven from outside with
// real X events: open a demo database by typing its path, browse with a
// selector, sort, load a record, change it, add one, delete one, meet an
// alert and leave.  What the program did is read back from what a user or an
// administrator can see: screenshots, standard output, the database (through
// the database tool) and the driver's statement log.
//
// The session runs on a file and on a database of the tests' PostgreSQL
// server, typed as its URI with a password in it: the same statements and
// the same outcome, the password never shown and nothing copied.
//
// Screenshots of every step land in the build folder (screenshots/<test>/).
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;
using desktop::Picture;

enum class Where { File, Server };

class FirstSession : public SessionTest, public ::testing::WithParamInterface<Where> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (GetParam() == Where::File) {
            database = makeDemo("stock.mdb", 60, 7);
            typed = database;
            shown = database;
            original = readFile(database);
        } else {
            // The tool makes the table as the administrator; the program
            // logs in as a user with a password.
            server = std::make_unique<pgtest::TestDatabase>();
            database = server->uri();
            makeDemoAt(database, 60, 7);
            server->exec(std::string("GRANT ALL ON \"StockTable\" TO ") + pgtest::kPasswordRole);
            typed = passwordUri(*server, pgtest::kPasswordRolePassword);
            shown = passwordUri(*server, "***");
        }
        before = readTable(database);
        ASSERT_EQ(before.records.size(), 60u);
    }

    // What an open leaves in the program's folder: a copy of a file, nothing
    // at all for a server.
    void expectBackup() {
        if (GetParam() == Where::File) {
            EXPECT_EQ(readFile(folder + "/backup/stock.mdb"), original)
                << "the backup is not a copy of the database";
            return;
        }
        const std::vector<std::string> programsOwn = {"images", "stderr.txt", "stdout.txt",
                                                      "trace.log"};
        EXPECT_EQ(folderEntries(folder), programsOwn) << "an open of a server copied something";
    }

    std::unique_ptr<pgtest::TestDatabase> server;
    std::string database; // where the tool reads and writes it
    std::string typed;    // what the user types into "Path:"
    std::string shown;    // the program's line for it on standard output
    std::string original;
    Table before;
};

TEST_P(FirstSession, OpenBrowseEditAddDeleteAndLeave) {
    ProgramRun program(RACKBOOK_BINARY, folder);
    const std::string main =
        desktop::waitForWindowTitled("^Rackbook, ver 1\\.12 /14\\.12\\.2008$", 20);
    ASSERT_FALSE(main.empty()) << "the main window did not appear";
    shoot(main, "started");

    const int date = columnIndex(before, "Dates_ID");
    const int strain = columnIndex(before, "Strain");
    const int mutation = columnIndex(before, "Mutation");
    ASSERT_EQ(before.columns.size(), 11u);
    ASSERT_GT(date, 3);
    ASSERT_GT(strain, 3);
    ASSERT_GT(mutation, 3);
    std::vector<std::string> dates;
    std::set<std::string> strains;
    for (const std::vector<std::string>& record : before.records) {
        dates.push_back(record[date]);
        strains.insert(record[strain]);
    }
    const std::string firstDate = *std::min_element(dates.begin(), dates.end());
    const std::string lastDate = *std::max_element(dates.begin(), dates.end());
    const std::string listAll = "SELECT * from StockTable WHERE Dates_ID between #" + firstDate +
                                "# and #" + lastDate + "#";
    std::vector<std::string> expectedOutput;

    step("type the path");
    // Type the path into "Path:" and leave the field with Tab: the database
    // opens, is backed up and listed in full.
    clickAt(main, kPathField);
    desktop::type(typed);
    desktop::keys("Tab");
    ASSERT_TRUE(waitForStatements(program, 1));
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return std::count(s.begin(), s.end(), listAll) == 1 && program.idle();
        },
        15))
        << "no full listing after leaving the Path field; statements:\n"
        << joined(program.statements(), "\n");
    expectedOutput.push_back(shown);
    EXPECT_EQ(program.outputLines(), expectedOutput);
    expectBackup();
    EXPECT_GE(waitForShownRows(main, "opened", kRowsThatFit, true), kRowsThatFit);

    step("re-open");
    // Re-open loads it again.
    const size_t openedStatements = program.statements().size();
    clickAt(main, kReopen);
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return s.size() >= 2 * openedStatements && s.back() == listAll && program.idle();
        },
        15));
    expectedOutput.push_back(shown);
    EXPECT_EQ(program.outputLines(), expectedOutput);
    EXPECT_EQ(program.statements().size(), 2 * openedStatements)
        << "Re-open runs the statements of an open once more";
    EXPECT_GE(waitForShownRows(main, "reopened", kRowsThatFit, true), kRowsThatFit);

    step("selector");
    // Choose the first value of the Strain selector with the keyboard: the
    // menu opens on "*", one step down is the first value in sorted order.
    const std::string chosen = *strains.begin();
    std::vector<std::vector<std::string>> ofStrain;
    for (const std::vector<std::string>& record : before.records) {
        if (record[strain] == chosen)
            ofStrain.push_back(record);
    }
    ASSERT_GE(ofStrain.size(), 2u) << "the demo data should give the sort something to do";
    ASSERT_LT(static_cast<int>(ofStrain.size()), kRowsThatFit);
    const std::set<std::string> windowsBefore = desktop::topLevelWindows();
    clickAt(main, kStrainSelector);
    const std::string menu = desktop::waitForNewWindow(windowsBefore, 5);
    EXPECT_FALSE(menu.empty()) << "the selector's menu did not open";
    shoot("root", "selector-menu");
    desktop::keys("Down Return");
    const std::string listStrain = "SELECT * from StockTable WHERE Strain='" + chosen +
                                   "' and Dates_ID between #" + firstDate + "# and #" + lastDate +
                                   "#";
    ASSERT_TRUE(desktop::waitFor(
        [&] { return program.statements().back() == listStrain && program.idle(); }, 15))
        << "last statement: " << program.statements().back();
    EXPECT_EQ(waitForShownRows(main, "filtered", static_cast<int>(ofStrain.size())),
              static_cast<int>(ofStrain.size()))
        << "the listing should shrink to the records of " << chosen;

    step("sort");
    // Two clicks on the Index_ID header sort descending: the first row is
    // then the record with the greatest key.
    clickAt(main, resultHeader(0));
    usleep(400 * 1000);
    clickAt(main, resultHeader(0));
    usleep(300 * 1000);
    shoot(main, "sorted-descending");
    std::vector<std::string> greatest = ofStrain.front();
    for (const std::vector<std::string>& record : ofStrain) {
        if (record[0] > greatest[0])
            greatest = record;
    }

    step("load a record");
    // Click the first record: the edit row holds it.  The edit row is seen
    // through the template, whose texts the program writes out.
    clickAt(main, resultCell(0, 1));
    shoot(main, "record-loaded");
    clickAt(main, kSetTemplate);
    clickAt(main, kUseTemplate);
    expectedOutput.push_back("");
    expectedOutput.insert(expectedOutput.end(), greatest.begin() + 1, greatest.end());
    EXPECT_TRUE(desktop::waitFor([&] { return program.outputLines() == expectedOutput; }, 5))
        << "standard output:\n"
        << program.standardOutput();

    step("update");
    // Load it again, change its Mutation in place and save it.
    clickAt(main, resultCell(0, 1));
    const Spot mutationCell = editCell(mutation);
    desktop::doubleClick(main, mutationCell.x, mutationCell.y);
    usleep(300 * 1000);
    desktop::keys("ctrl+a");
    desktop::type("E2E K99A");
    desktop::keys("Return");
    usleep(200 * 1000);
    shoot(main, "cell-edited");
    clickAt(main, kUpdateItem);
    std::vector<std::string> changed = greatest;
    changed[mutation] = "E2E K99A";
    append(expectedOutput, progressLines());
    expectedOutput.push_back(updateStatement(before, changed, greatest[0]));
    EXPECT_TRUE(desktop::waitFor(
        [&] { return program.outputLines() == expectedOutput && program.idle(); }, 15))
        << "standard output:\n"
        << program.standardOutput();
    EXPECT_EQ(program.statements().back(), listStrain) << "the save lists again";
    shoot(main, "updated");
    Table afterUpdate = readTable(database);
    EXPECT_EQ(afterUpdate.byKey[greatest[0]], changed);
    afterUpdate.byKey[greatest[0]] = greatest;
    EXPECT_EQ(afterUpdate.byKey, before.byKey) << "the update changed other records";

    step("new item");
    // New Item, then fill a free place cell by cell (Tab goes to the next
    // column), a strain and a date, and save.
    clickAt(main, kNewItem);
    const Spot rackCell = editCell(1);
    desktop::doubleClick(main, rackCell.x, rackCell.y);
    usleep(300 * 1000);
    desktop::type("9");
    desktop::keys("Tab");
    desktop::type("9");
    desktop::keys("Tab");
    desktop::type("Z9");
    desktop::keys("Tab");
    desktop::type("E2E strain");
    desktop::keys("Return");
    usleep(200 * 1000);
    const Spot dateCell = editCell(date);
    desktop::doubleClick(main, dateCell.x, dateCell.y);
    usleep(300 * 1000);
    desktop::type("2008-12-24");
    desktop::keys("Return");
    usleep(200 * 1000);
    shoot(main, "new-item-filled");
    ASSERT_EQ(before.byKey.count("9_9_Z9"), 0u) << "the place must be free";
    clickAt(main, kUpdateItem);
    std::vector<std::string> added(before.columns.size());
    added[0] = "9_9_Z9";
    added[1] = "9";
    added[2] = "9";
    added[3] = "Z9";
    added[4] = "E2E strain";
    added[date] = "2008-12-24";
    append(expectedOutput, progressLines());
    expectedOutput.push_back(insertStatement(before, added));
    EXPECT_TRUE(desktop::waitFor(
        [&] { return program.outputLines() == expectedOutput && program.idle(); }, 15))
        << "standard output:\n"
        << program.standardOutput();
    // The save reads the date range again: the new record is the latest.
    const std::string listStrainToNewDate = "SELECT * from StockTable WHERE Strain='" + chosen +
                                            "' and Dates_ID between #" + firstDate +
                                            "# and #2008-12-24#";
    EXPECT_EQ(program.statements().back(), listStrainToNewDate);
    shoot(main, "inserted");
    const Table afterInsert = readTable(database);
    EXPECT_EQ(afterInsert.records.size(), 61u);
    ASSERT_EQ(afterInsert.byKey.count("9_9_Z9"), 1u) << "the new record is not in the database";
    EXPECT_EQ(afterInsert.byKey.at("9_9_Z9"), added);

    step("delete declined");
    // Load the first listed record and press Delete Item: Escape declines
    // the question and nothing is deleted.
    clickAt(main, resultCell(0, 1));
    std::set<std::string> windowsNow = desktop::topLevelWindows();
    clickAt(main, kDeleteItem);
    std::string question = desktop::waitForNewWindow(windowsNow, 5);
    ASSERT_FALSE(question.empty()) << "no delete question";
    desktop::focus(question); // the window manager's part: a new window gets the keyboard
    shoot(question, "delete-question");
    const size_t statementsBeforeDelete = program.statements().size();
    desktop::keys("Escape");
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    usleep(300 * 1000);
    EXPECT_EQ(program.statements().size(), statementsBeforeDelete);
    EXPECT_EQ(readTable(database).records.size(), 61u);

    step("delete");
    // Asked again, the focused first button is "OK": Space answers it.
    windowsNow = desktop::topLevelWindows();
    clickAt(main, kDeleteItem);
    question = desktop::waitForNewWindow(windowsNow, 5);
    ASSERT_FALSE(question.empty()) << "no delete question the second time";
    desktop::focus(question);
    shoot(question, "delete-question-again");
    desktop::keys("space");
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return s.size() >= statementsBeforeDelete + 2 && s.back() == listStrainToNewDate &&
                   program.idle();
        },
        15));
    const std::vector<std::string> afterDeleteStatements = program.statements();
    const std::string deleteStatement = afterDeleteStatements[statementsBeforeDelete];
    const std::string deletePrefix = "DELETE FROM StockTable WHERE Index_ID='";
    ASSERT_EQ(deleteStatement.rfind(deletePrefix, 0), 0u) << deleteStatement;
    // The key, then the check that the record is still as it was loaded.
    const size_t keyEnd = deleteStatement.find("' AND StrComp(Index_ID, ?, 0) = 0");
    ASSERT_NE(keyEnd, std::string::npos) << deleteStatement;
    const std::string deletedKey =
        deleteStatement.substr(deletePrefix.size(), keyEnd - deletePrefix.size());
    EXPECT_TRUE(std::any_of(ofStrain.begin(), ofStrain.end(),
                            [&](const auto& record) { return record[0] == deletedKey; }))
        << "deleted " << deletedKey << ", which was not listed";
    const Table afterDelete = readTable(database);
    EXPECT_EQ(afterDelete.records.size(), 60u);
    EXPECT_EQ(afterDelete.byKey.count(deletedKey), 0u);
    EXPECT_EQ(waitForShownRows(main, "deleted", static_cast<int>(ofStrain.size()) - 1),
              static_cast<int>(ofStrain.size()) - 1);

    step("alert");
    // The edit row is empty now: Delete Item says so in an alert, which
    // Return closes; nothing reaches the database.
    windowsNow = desktop::topLevelWindows();
    clickAt(main, kDeleteItem);
    const std::string alert = desktop::waitForNewWindow(windowsNow, 5);
    ASSERT_FALSE(alert.empty()) << "no alert for deleting a new item";
    desktop::focus(alert);
    shoot(alert, "alert");
    desktop::keys("Return");
    EXPECT_TRUE(desktop::waitUntilGone(alert, 5)) << "Return did not close the alert";
    usleep(300 * 1000);
    EXPECT_EQ(program.statements(), afterDeleteStatements);
    shoot(main, "alert-closed");

    step("exit");
    // Exit ends the program with status 0.
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
    EXPECT_EQ(program.outputLines(), expectedOutput);
    EXPECT_EQ(program.standardError(), "");
    expectBackup();
    if (GetParam() == Where::Server) {
        EXPECT_EQ(readFile(folder + "/trace.log").find(pgtest::kPasswordRolePassword),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Where, FirstSession, ::testing::Values(Where::File, Where::Server),
                         [](const ::testing::TestParamInfo<Where>& info) {
                             return info.param == Where::File ? "OnAFile" : "OnAServer";
                         });

} // namespace
