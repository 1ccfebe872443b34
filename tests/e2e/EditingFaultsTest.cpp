// Editing as a lab does it, driven with real X events on the real program:
// what the user did not change is saved exactly as stored (a long comment,
// a time of day), typing that was never committed stays out of other
// records, a move that the database refused can be corrected and saved, and
// every change is kept in the history, where a delete can be undone.
// What happened is read back from standard output and, through the
// database tool, from the file.
#include "Session.h"
#include "StockHistory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;

// A comment as a lab writes it, longer than any fetch buffer: 463 characters.
std::string labComment() {
    const std::string sentence =
        "Frozen glycerol stock, checked by colony PCR and sequencing; ask x@lab.org first. ";
    std::string text;
    while (text.size() < 463)
        text += sentence;
    return text.substr(0, 463);
}

// Runs the database tool with `args`; its standard output (and error) in
// `out`. Returns its exit status.
int runTool(const std::vector<std::string>& args, std::string* out) {
    std::string command = RACKBOOK_DB_BINARY;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out->append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How the DELETE of the record at `key` starts as the program runs it: by
// its key, and only while the record holds every value it was loaded with.
std::string checkedDelete(const std::string& key) {
    return "DELETE FROM StockTable WHERE Index_ID='" + key + "' AND StrComp(Index_ID, ?, 0) = 0";
}

class EditingFaults : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        database = makeDemo("stock.mdb", 60, 7);
        before = readTable(database);
        ASSERT_EQ(before.records.size(), 60u);
        date = columnIndex(before, "Dates_ID");
        strain = columnIndex(before, "Strain");
        comments = columnIndex(before, "Comments");
        ASSERT_GT(date, 3);
        ASSERT_GT(strain, 3);
        ASSERT_GT(comments, date);
    }

    // Adds records (texts in column order) through the database tool.
    void addRecords(const std::vector<std::vector<std::string>>& records) {
        const std::string csv = folder + "/more.csv";
        std::ofstream out(csv);
        out << joined(before.columns, ",") << "\n";
        for (const std::vector<std::string>& record : records) {
            std::vector<std::string> quoted;
            for (const std::string& text : record)
                quoted.push_back("\"" + text + "\"");
            out << joined(quoted, ",") << "\n";
        }
        out.close();
        const std::string command = std::string(RACKBOOK_DB_BINARY) + " import-csv '" + database +
                                    "' '" + csv + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        before = readTable(database);
    }

    // Starts the program and opens the database as a user does: its path
    // typed into "Path:" and the field left with Tab.  Returns the main
    // window.
    std::string startAndOpen(ProgramRun& program) {
        const std::string main =
            desktop::waitForWindowTitled("^Rackbook, ver 1\\.12 /14\\.12\\.2008$", 20);
        EXPECT_FALSE(main.empty()) << "the main window did not appear";
        if (main.empty())
            return main;
        clickAt(main, kPathField);
        desktop::type(database);
        desktop::keys("Tab");
        EXPECT_TRUE(waitForStatements(program, 1));
        EXPECT_TRUE(desktop::waitFor(
            [&] {
                const std::vector<std::string> s = program.statements();
                return !s.empty() && s.back().rfind("SELECT * from StockTable WHERE", 0) == 0 &&
                       program.idle();
            },
            15));
        EXPECT_GE(waitForShownRows(main, "opened", 1, true), 1);
        return main;
    }

    // Lists all records again through the Strain selector (its first value,
    // then "*" again).  A listing after the open gives every column of the
    // result table the edit table's width of 70 pixels, which a click then
    // hands back to the edit row: editCell() finds the cells there.
    void listAgainAtEvenWidths(const std::string& main, ProgramRun& program) {
        for (const char* keys : {"Down Return", "Up Return"}) {
            const size_t statements = program.statements().size();
            const std::set<std::string> windows = desktop::topLevelWindows();
            clickAt(main, kStrainSelector);
            EXPECT_FALSE(desktop::waitForNewWindow(windows, 5).empty()) << "no menu";
            desktop::keys(keys);
            EXPECT_TRUE(desktop::waitFor(
                [&] { return program.statements().size() > statements && program.idle(); }, 15));
        }
        EXPECT_GE(waitForShownRows(main, "listed-again", kRowsThatFit, true), kRowsThatFit);
    }

    // Double-clicks the edit row's cell of column `col`, selects its text
    // and types `text` over it; Return commits when `commit`.
    void typeIntoCell(const std::string& main, int col, const std::string& text, bool commit) {
        const Spot cell = editCell(col);
        desktop::doubleClick(main, cell.x, cell.y);
        usleep(300 * 1000);
        desktop::keys("ctrl+a");
        desktop::type(text);
        if (commit)
            desktop::keys("Return");
        usleep(200 * 1000);
    }

    // The edit row's texts but its key, as Set as Template and Use Template
    // write them to standard output.
    std::vector<std::string> editRowThroughTemplate(const std::string& main, ProgramRun& program) {
        const size_t lines = program.outputLines().size();
        clickAt(main, kSetTemplate);
        clickAt(main, kUseTemplate);
        const size_t columns = before.columns.size();
        desktop::waitFor([&] { return program.outputLines().size() >= lines + columns; }, 5);
        const std::vector<std::string> all = program.outputLines();
        if (all.size() < lines + columns)
            return {};
        return std::vector<std::string>(all.begin() + lines + 1, all.begin() + lines + columns);
    }

    // Closes the alert that a click on `spot` brings up with Return.
    std::string alertAfterClick(const std::string& main, Spot spot, const std::string& name) {
        const std::set<std::string> windows = desktop::topLevelWindows();
        clickAt(main, spot);
        const std::string alert = desktop::waitForNewWindow(windows, 5);
        if (alert.empty())
            return alert;
        desktop::focus(alert);
        shoot(alert, name);
        desktop::keys("Return");
        EXPECT_TRUE(desktop::waitUntilGone(alert, 5));
        return alert;
    }

    std::string database;
    Table before;
    int date = -1;
    int strain = -1;
    int comments = -1;
};

// Item: a record with a comment of 463 characters and a time of day, loaded
// and saved without a change, is stored exactly as before.
TEST_F(EditingFaults, AnUnchangedSaveKeepsALongCommentAndTheTimeOfDay) {
    std::vector<std::string> record(before.columns.size());
    record[0] = "7_7_L1";
    record[1] = "7";
    record[2] = "7";
    record[3] = "L1";
    record[strain] = "A. long comment strain"; // first in the Strain selector
    record[date] = "2003-05-17 14:30:00";
    record[comments] = labComment();
    addRecords({record});
    ASSERT_EQ(before.byKey.at("7_7_L1"), record);

    ProgramRun program(RACKBOOK_BINARY, folder);
    const std::string main = startAndOpen(program);
    ASSERT_FALSE(main.empty());

    step("choose the strain of the record");
    const std::set<std::string> windows = desktop::topLevelWindows();
    clickAt(main, kStrainSelector);
    EXPECT_FALSE(desktop::waitForNewWindow(windows, 5).empty()) << "the menu did not open";
    desktop::keys("Down Return");
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return !s.empty() &&
                   s.back().find("Strain='A. long comment strain'") != std::string::npos &&
                   program.idle();
        },
        15));
    EXPECT_EQ(waitForShownRows(main, "one-record", 1), 1);

    step("load it and save it untouched");
    clickAt(main, resultCell(0, 1));
    shoot(main, "loaded");
    const size_t lines = program.outputLines().size();
    clickAt(main, kUpdateItem);
    std::vector<std::string> expected = program.outputLines();
    expected.resize(lines);
    append(expected, progressLines());
    expected.push_back(updateStatement(before, record, "7_7_L1"));
    EXPECT_TRUE(
        desktop::waitFor([&] { return program.outputLines() == expected && program.idle(); }, 15))
        << "standard output:\n"
        << program.standardOutput();
    shoot(main, "saved");

    const Table after = readTable(database);
    EXPECT_EQ(after.byKey.at("7_7_L1"), record);
    EXPECT_EQ(after.byKey.at("7_7_L1")[comments].size(), 463u);
    EXPECT_EQ(after.byKey, before.byKey) << "the save changed a record";
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
    EXPECT_EQ(program.standardError(), "");
}

// Item: text typed into a cell and never committed does not travel: not
// into the record clicked next, not into the row of New Item, not into the
// database opened next.
TEST_F(EditingFaults, TypingThatWasNeverCommittedStaysOutOfOtherRecords) {
    ProgramRun program(RACKBOOK_BINARY, folder);
    const std::string main = startAndOpen(program);
    ASSERT_FALSE(main.empty());
    const std::vector<std::string> first = before.records[0];
    const std::vector<std::string> second = before.records[1];
    listAgainAtEvenWidths(main, program);

    step("type into the first record, click the second, save");
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, strain, "ZZZ typed", false);
    shoot(main, "typed");
    clickAt(main, resultCell(1, 1));
    shoot(main, "second-loaded");
    const size_t lines = program.outputLines().size();
    clickAt(main, kUpdateItem);
    std::vector<std::string> expected = program.outputLines();
    expected.resize(lines);
    append(expected, progressLines());
    expected.push_back(updateStatement(before, second, second[0]));
    EXPECT_TRUE(
        desktop::waitFor([&] { return program.outputLines() == expected && program.idle(); }, 15))
        << "standard output:\n"
        << program.standardOutput();
    EXPECT_EQ(readTable(database).byKey, before.byKey) << "a record took the typed text";

    step("type, then New Item");
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, strain, "ZZZ typed", false);
    clickAt(main, kNewItem);
    EXPECT_EQ(editRowThroughTemplate(main, program),
              std::vector<std::string>(before.columns.size() - 1, ""));

    step("type, then Re-open");
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, strain, "ZZZ typed", false);
    const size_t statements = program.statements().size();
    clickAt(main, kReopen);
    ASSERT_TRUE(desktop::waitFor(
        [&] { return program.statements().size() > statements + 2 && program.idle(); }, 15));
    usleep(300 * 1000);
    EXPECT_EQ(editRowThroughTemplate(main, program),
              std::vector<std::string>(before.columns.size() - 1, ""));
    shoot(main, "reopened");

    EXPECT_EQ(readTable(database).byKey, before.byKey);

    step("typing committed with Return stays in its row");
    listAgainAtEvenWidths(main, program);
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, strain, "ZZZ typed", true);
    std::vector<std::string> committed(first.begin() + 1, first.end());
    committed[strain - 1] = "ZZZ typed";
    EXPECT_EQ(editRowThroughTemplate(main, program), committed);
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
}

// Item: moving a record and giving it a date the database refuses leaves
// the record where it is; corrected, the move is saved, and the record can
// be deleted at its new place.
TEST_F(EditingFaults, ARefusedMoveCanBeCorrectedAndSaved) {
    ProgramRun program(RACKBOOK_BINARY, folder);
    const std::string main = startAndOpen(program);
    ASSERT_FALSE(main.empty());
    const std::vector<std::string> record = before.records[0];
    const std::string moved = record[1] + "_" + record[2] + "_Z9";
    ASSERT_EQ(before.byKey.count(moved), 0u) << "the place must be free";
    listAgainAtEvenWidths(main, program);

    step("move it with a date that is no day");
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, 3, "Z9", true);
    typeIntoCell(main, date, "2008-02-31", true);
    shoot(main, "moved");
    EXPECT_FALSE(alertAfterClick(main, kUpdateItem, "refused").empty()) << "no alert";
    EXPECT_EQ(readTable(database).byKey, before.byKey);

    step("correct the date and save again");
    typeIntoCell(main, date, "2008-02-28", true);
    const size_t lines = program.outputLines().size();
    clickAt(main, kUpdateItem);
    std::vector<std::string> changed = record;
    changed[0] = moved;
    changed[3] = "Z9";
    changed[date] = "2008-02-28";
    std::vector<std::string> expected = program.outputLines();
    expected.resize(lines);
    append(expected, progressLines());
    expected.push_back(updateStatement(before, changed, record[0]));
    EXPECT_TRUE(
        desktop::waitFor([&] { return program.outputLines() == expected && program.idle(); }, 15))
        << "standard output:\n"
        << program.standardOutput();
    shoot(main, "saved");
    Table after = readTable(database);
    EXPECT_EQ(after.byKey.count(record[0]), 0u);
    ASSERT_EQ(after.byKey.count(moved), 1u) << "the record was not moved";
    EXPECT_EQ(after.byKey.at(moved), changed);
    after.byKey.erase(moved);
    Table others = before;
    others.byKey.erase(record[0]);
    EXPECT_EQ(after.byKey, others.byKey) << "the save changed another record";

    step("delete it at its new place");
    const std::set<std::string> windows = desktop::topLevelWindows();
    clickAt(main, kDeleteItem);
    const std::string question = desktop::waitForNewWindow(windows, 5);
    ASSERT_FALSE(question.empty()) << "no delete question";
    desktop::focus(question);
    shoot(question, "delete-question");
    desktop::keys("space");
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return std::any_of(s.begin(), s.end(),
                               [&](const std::string& statement) {
                                   return statement.rfind(checkedDelete(moved), 0) == 0;
                               }) &&
                   program.idle();
        },
        15));
    EXPECT_EQ(readTable(database).byKey, others.byKey);
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
}

// Item: an edit, a move and a delete made in the window are kept in the
// database's history with the user who made them; restore brings the
// deleted record back, and the next listing shows it.
TEST_F(EditingFaults, EveryChangeIsKeptAndADeleteCanBeUndone) {
    ProgramRun program(RACKBOOK_BINARY, folder);
    const std::string main = startAndOpen(program);
    ASSERT_FALSE(main.empty());
    const std::vector<std::string> record = before.records[0];
    const std::string moved = record[1] + "_" + record[2] + "_Z8";
    ASSERT_EQ(before.byKey.count(moved), 0u) << "the place must be free";
    listAgainAtEvenWidths(main, program);
    auto saveAndWait = [&](Spot button, const std::string& statementStart) {
        const size_t statements = program.statements().size();
        clickAt(main, button);
        return desktop::waitFor(
            [&] {
                const std::vector<std::string> s = program.statements();
                return std::find_if(s.begin() + static_cast<long>(statements), s.end(),
                                    [&](const std::string& statement) {
                                        return statement.rfind(statementStart, 0) == 0;
                                    }) != s.end() &&
                       program.idle();
            },
            15);
    };

    step("edit its strain");
    clickAt(main, resultCell(0, 1));
    typeIntoCell(main, strain, "A. kept strain", true);
    ASSERT_TRUE(saveAndWait(kUpdateItem, "UPDATE StockTable SET"));

    step("move it");
    typeIntoCell(main, 3, "Z8", true);
    ASSERT_TRUE(saveAndWait(kUpdateItem, "UPDATE StockTable SET"));
    ASSERT_EQ(readTable(database).byKey.count(moved), 1u) << "the record was not moved";

    step("delete it");
    const std::set<std::string> windows = desktop::topLevelWindows();
    clickAt(main, kDeleteItem);
    const std::string question = desktop::waitForNewWindow(windows, 5);
    ASSERT_FALSE(question.empty()) << "no delete question";
    desktop::focus(question);
    desktop::keys("space");
    EXPECT_TRUE(desktop::waitUntilGone(question, 5));
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return std::any_of(s.begin(), s.end(),
                               [&](const std::string& statement) {
                                   return statement.rfind(checkedDelete(moved), 0) == 0;
                               }) &&
                   program.idle();
        },
        15));
    ASSERT_EQ(readTable(database).byKey.count(moved), 0u);

    step("the history shows the three changes with the user");
    std::string listing;
    ASSERT_EQ(runTool({"history", database, moved}, &listing), 0) << listing;
    const std::string who = "  " + mdblite::history::currentWho() + "  ";
    const std::vector<std::string> changes = {
        who + "DELETE  " + moved + " -> -\n",
        who + "UPDATE  " + record[0] + " -> " + moved + "\n    Index_ID: \"" + record[0] +
            "\" -> \"" + moved + "\"\n    Position: \"" + record[3] + "\" -> \"Z8\"\n",
        who + "UPDATE  " + record[0] + " -> " + record[0] + "\n    Strain: \"" + record[strain] +
            "\" -> \"A. kept strain\"\n"};
    size_t at = 0;
    for (const std::string& change : changes) {
        const size_t found = listing.find(change, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order:\n"
                                            << change << "\nin:\n"
                                            << listing;
        at = found == std::string::npos ? at : found;
    }

    step("restore the deleted record; the next listing shows it");
    std::string restored;
    ASSERT_EQ(runTool({"restore", database, moved}, &restored), 0) << restored;
    EXPECT_NE(restored.find("(it had been deleted)"), std::string::npos) << restored;
    const size_t statements = program.statements().size();
    clickAt(main, kReopen);
    ASSERT_TRUE(desktop::waitFor(
        [&] { return program.statements().size() > statements + 2 && program.idle(); }, 15));
    const std::set<std::string> menus = desktop::topLevelWindows();
    clickAt(main, kStrainSelector);
    EXPECT_FALSE(desktop::waitForNewWindow(menus, 5).empty()) << "the menu did not open";
    desktop::keys("Down Return");
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return !s.empty() && s.back().find("Strain='A. kept strain'") != std::string::npos &&
                   program.idle();
        },
        15))
        << "the restored record's strain is not the first to choose";
    EXPECT_EQ(waitForShownRows(main, "restored-listed", 1), 1);
    std::vector<std::string> expected = record;
    expected[0] = moved;
    expected[3] = "Z8";
    expected[strain] = "A. kept strain";
    EXPECT_EQ(readTable(database).byKey.at(moved), expected);
    clickAt(main, kExit);
    EXPECT_EQ(program.waitForExit(10), 0);
}

} // namespace
