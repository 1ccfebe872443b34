// Bringing an Access file over, piece by piece: reading the tool's listing
// and progress lines, the preselected stock table and layout, the copy's
// name and its fallback folder, finding the tool; the tool run as a child
// process on the real Access files (read in place) and stopped; the driver's
// refusal of an Access file as the open sees it; and the question window
// with the real widgets and key presses.
#include "GuiFixture.h"
#include "StockDatabase.h"
#include "TempFolder.h"

#include "app/AccessImportWindow.h"
#include "app/Dialogs.h"
#include "db/AccessFileCheck.h"
#include "file/AccessImport.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

using namespace testsupport;

namespace {

const std::string kDates = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
const std::string kAssets = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";

bool present(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

AccessColumnInfo place(const std::string& name) {
    return {name, "Text", true, false};
}
AccessColumnInfo date(const std::string& name) {
    return {name, "Date/Time", false, true};
}
AccessColumnInfo memo(const std::string& name) {
    return {name, "Memo", false, false};
}

TEST(AccessImportData, ReadsTheToolsListing) {
    const std::vector<AccessTableInfo> tables =
        parseTableListing("table\t3\tother\tStrains 2\n"
                          "column\tText\tplace\tRack\n"
                          "column\tDate/Time\tdate\tFrozen on\n"
                          "column\tMemo\t-\tNotes\n"
                          "something else\n"
                          "table\t0\tstock\tStockTable\n");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "Strains 2");
    EXPECT_EQ(tables[0].records, 3u);
    EXPECT_FALSE(tables[0].stockLayout);
    ASSERT_EQ(tables[0].columns.size(), 3u);
    EXPECT_EQ(tables[0].columns[1].name, "Frozen on");
    EXPECT_EQ(tables[0].columns[1].type, "Date/Time");
    EXPECT_TRUE(tables[0].columns[1].isDate);
    EXPECT_FALSE(tables[0].columns[1].canPlace);
    EXPECT_TRUE(tables[0].columns[0].canPlace);
    EXPECT_FALSE(tables[0].columns[2].canPlace || tables[0].columns[2].isDate);
    EXPECT_EQ(tables[1].name, "StockTable");
    EXPECT_TRUE(tables[1].stockLayout);
    EXPECT_TRUE(tables[1].columns.empty());
}

TEST(AccessImportData, PreselectsStockTableElseTheLargest) {
    auto table = [](const std::string& name, std::uint64_t records) {
        return AccessTableInfo{name, records, false, {}};
    };
    struct Case {
        std::vector<AccessTableInfo> tables;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{table("A", 5), table("stocktable", 1), table("C", 90)}, 1},
        {{table("A", 5), table("B", 90), table("C", 90)}, 1},
        {{table("A", 0)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultStockTable(c.tables), c.chosen) << c.tables.size();
}

TEST(AccessImportData, PreselectsThePlacesByNameElseTheFirstThree) {
    struct Case {
        std::vector<AccessColumnInfo> columns;
        std::array<std::size_t, 3> places;
        std::optional<std::size_t> date;
    };
    const Case cases[] = {
        // By name, in any case and order; the Date/Time column named Date.
        {{place("ID"), date("Made"), place("position"), place("BOX"), place("Rack"), date("Date")},
         std::array<std::size_t, 3>{4, 3, 2},
         5},
        // Not all three named: the first three that can hold a place, and
        // the first Date/Time column.
        {{memo("Notes"), place("Rack"), place("Shelf"), date("Made"), place("Slot"), date("On")},
         std::array<std::size_t, 3>{1, 2, 4},
         3},
        // A column named Box that cannot hold a place does not count.
        {{place("Rack"), memo("Box"), place("Position"), place("Item")},
         std::array<std::size_t, 3>{0, 2, 3},
         std::nullopt},
        // Fewer than three columns for a place: new empty ones for the rest.
        {{place("Rack"), memo("Box"), date("Date"), place("Position")},
         std::array<std::size_t, 3>{0, 3, kNewPlaceColumn},
         2},
        {{memo("Notes")},
         std::array<std::size_t, 3>{kNewPlaceColumn, kNewPlaceColumn, kNewPlaceColumn},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const StockLayoutChoice layout = defaultLayout(AccessTableInfo{"T", 1, false, c.columns});
        EXPECT_EQ(
            (std::array<std::size_t, 3>{layout.places[0], layout.places[1], layout.places[2]}),
            c.places)
            << c.columns[0].name;
        EXPECT_EQ(layout.date, c.date) << c.columns[0].name;
    }
}

TEST(AccessImportData, NamesTheCopyBesideTheFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"/lab/Stock 2008.mdb", "/lab/Stock 2008-rackbook.mdb"},
        {"/lab/assets.accdb", "/lab/assets-rackbook.mdb"},
        {"strains.v2.mdb", "strains.v2-rackbook.mdb"},
        {"/lab.d/noext", "/lab.d/noext-rackbook.mdb"},
        {"/lab/.hidden", "/lab/.hidden-rackbook.mdb"},
    };
    for (const auto& [source, copy] : cases)
        EXPECT_EQ(copyPathFor(source), copy);
    EXPECT_EQ(folderOf("/lab/x.mdb"), "/lab");
    EXPECT_EQ(folderOf("/x.mdb"), "/");
    EXPECT_EQ(folderOf("x.mdb"), ".");
}

// Sets an environment variable for the scope, putting the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AccessImportData, FallsBackToTheUsersDataFolder) {
    const ScopedEnv home("HOME", "/home/lab");
    {
        const ScopedEnv data("XDG_DATA_HOME", "/data/lab");
        EXPECT_EQ(fallbackCopyFolder(), "/data/lab/rackbook");
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        const ScopedEnv data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(fallbackCopyFolder(), "/home/lab/.local/share/rackbook");
    }
    TempFolder folder;
    const std::string made = folder.file("a/b/rackbook");
    EXPECT_EQ(makeFolders(made), "");
    EXPECT_EQ(makeFolders(made), ""); // already there
    EXPECT_TRUE(folderWritable(made));
    writeFile(folder.file("plain"), "x");
    EXPECT_NE(makeFolders(folder.file("plain/rackbook")), "");
}

TEST(AccessImportData, ReadsProgressLines) {
    const auto line = parseProgressLine("progress 1000 2500 Asset Items");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->done, 1000u);
    EXPECT_EQ(line->total, 2500u);
    EXPECT_EQ(line->table, "Asset Items");
    const auto last = parseProgressLine("progress 65 65");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->done, 65u);
    EXPECT_EQ(last->table, "");
    for (const char* other : {"Imported 65 records", "progress", "progress 5", "progress x 7",
                              "progress 1 -2 T", "Progress 1 2"})
        EXPECT_FALSE(parseProgressLine(other)) << other;
}

TEST(AccessImportData, BuildsTheImportsCommandLine) {
    AccessTableInfo table{"Asset Items",
                          65,
                          false,
                          {place("Asset No"), place("Make"), place("Model"), date("Acquired")}};
    StockLayoutChoice layout;
    layout.places[0] = 1;
    layout.places[1] = 2;
    layout.places[2] = 0;
    layout.date = 3;
    EXPECT_EQ(importArguments("/a.accdb", "/a-rackbook.mdb", table, layout),
              (std::vector<std::string>{
                  "import-mdb", "/a.accdb", "/a-rackbook.mdb", "--all", "--as-stock", "Asset Items",
                  "--places", "Make,Model,Asset No", "--date", "Acquired", "--progress"}));
    layout.date.reset();
    layout.places[2] = kNewPlaceColumn;
    EXPECT_EQ(importArguments("/a.accdb", "/c.mdb", table, layout),
              (std::vector<std::string>{"import-mdb", "/a.accdb", "/c.mdb", "--all", "--as-stock",
                                        "Asset Items", "--places", "Make,Model,+Position",
                                        "--progress"}));
    table.stockLayout = true;
    EXPECT_EQ(importArguments("/a.accdb", "/c.mdb", table, std::nullopt),
              (std::vector<std::string>{"import-mdb", "/a.accdb", "/c.mdb", "--all", "--as-stock",
                                        "Asset Items", "--progress"}));
}

TEST(AccessImportData, FindsTheToolBesideTheProgramFirstThenOnPath) {
    TempFolder folder;
    ASSERT_EQ(makeFolders(folder.file("bin")), "");
    ASSERT_EQ(makeFolders(folder.file("path")), "");
    const std::string beside = folder.file("bin/rackbook-db");
    const std::string onPath = folder.file("path/rackbook-db");
    for (const std::string& tool : {beside, onPath}) {
        writeFile(tool, "#!/bin/sh\n");
        chmod(tool.c_str(), 0755);
    }
    const ScopedEnv path("PATH", ("/nonexistent:" + folder.file("path")).c_str());
    EXPECT_EQ(findDatabaseTool(folder.file("bin/rackbook")), beside);
    EXPECT_EQ(findDatabaseTool(folder.file("elsewhere/rackbook")), onPath);
    chmod(onPath.c_str(), 0644); // not executable: not a tool
    EXPECT_EQ(findDatabaseTool(folder.file("elsewhere/rackbook")), "");
}

// The real tool on the real files, read in place.
class AccessImportTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!present(kDates) || !present(kAssets))
            GTEST_SKIP() << "the real Access files are not there (" << RACKBOOK_TESTDATA << ")";
    }
    TempFolder folder_;
};

TEST_F(AccessImportTool, ListsTheRealFilesTables) {
    std::string listing;
    ToolOutcome outcome =
        runToolAndWait(RACKBOOK_DB_BINARY, {"import-mdb", kAssets, "--list"}, listing);
    ASSERT_TRUE(outcome.succeeded) << outcome.message;
    const std::vector<AccessTableInfo> tables = parseTableListing(listing);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "Asset Items");
    EXPECT_EQ(tables[0].records, 65u);
    ASSERT_EQ(tables[0].columns.size(), 13u);
    const StockLayoutChoice layout = defaultLayout(tables[0]);
    // No Rack, Box, Position: the first three columns; Acquired the date.
    EXPECT_EQ(importArguments(kAssets, "c.mdb", tables[0], layout),
              (std::vector<std::string>{"import-mdb", kAssets, "c.mdb", "--all", "--as-stock",
                                        "Asset Items", "--places", "Asset No,Asset Category,Make",
                                        "--date", "Acquired", "--progress"}));

    // A file that is not Access: the tool's own message, without its name.
    const std::string notes = folder_.file("notes.mdb");
    writeFile(notes, "Rack,Box,Position\n");
    outcome = runToolAndWait(RACKBOOK_DB_BINARY, {"import-mdb", notes, "--list"}, listing);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message.rfind(notes + ": is not a Microsoft Access file", 0), 0u)
        << outcome.message;
    outcome = runToolAndWait(folder_.file("no-such-tool"), {"--help"}, listing);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.message.find("cannot start"), std::string::npos) << outcome.message;
}

TEST_F(AccessImportTool, AnImportReportsItsProgressAndLeavesTheCopy) {
    std::string listing;
    ASSERT_TRUE(
        runToolAndWait(RACKBOOK_DB_BINARY, {"import-mdb", kAssets, "--list"}, listing).succeeded);
    const AccessTableInfo table = parseTableListing(listing).at(0);
    const std::string copy = folder_.file("assets-rackbook.mdb");
    ImportRun run(RACKBOOK_DB_BINARY, importArguments(kAssets, copy, table, defaultLayout(table)));
    std::vector<ImportProgress> seen;
    while (!run.finished())
        if (auto step = run.poll(1000))
            seen.push_back(*step);
    ASSERT_TRUE(run.outcome().succeeded) << run.outcome().message;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().done, 65u);
    EXPECT_EQ(seen.back().total, 65u);
    EXPECT_NE(run.output().find("Brought 1 table with 65 records"), std::string::npos);
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"assets-rackbook.mdb"});
    EXPECT_EQ(queryRows(copy, "SELECT count(*) FROM StockTable"), (std::vector<TextRow>{{"65"}}));
}

// stop() ends the child with SIGTERM (upon which the tool removes its
// unfinished copy: tests/tool) and waits for it; so does an ImportRun that
// goes out of scope.
TEST_F(AccessImportTool, StoppingEndsTheChildWithSigterm) {
    const std::string mark = folder_.file("terminated");
    const std::string script =
        "trap 'echo > \"" + mark + "\"; exit 3' TERM; echo progress 1 2 T; sleep 30 & wait";
    const auto started = std::chrono::steady_clock::now();
    {
        ImportRun run("/bin/sh", {"-c", script});
        std::optional<ImportProgress> step;
        while (!step && !run.finished())
            step = run.poll(1000);
        ASSERT_TRUE(step);
        EXPECT_EQ(step->table, "T");
        run.stop();
        EXPECT_TRUE(run.finished());
        EXPECT_FALSE(run.outcome().succeeded);
        EXPECT_TRUE(present(mark));
    }
    std::remove(mark.c_str());
    {
        ImportRun run("/bin/sh", {"-c", script});
        while (!run.poll(1000) && !run.finished()) {
        }
    }
    EXPECT_TRUE(present(mark));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(AccessImportTool, TheDriverRefusesOnlyAnAccessFile) {
    const std::string stock = folder_.file("stock.mdb");
    createStandardDatabase(stock, {stockRow("1", "A", "1", "2008-01-01 00:00:00")});
    EXPECT_TRUE(driverRefusesAsAccessFile(kDates));
    EXPECT_TRUE(driverRefusesAsAccessFile(kAssets));
    EXPECT_FALSE(driverRefusesAsAccessFile(stock));
    writeFile(folder_.file("notes.mdb"), "Rack,Box,Position\n");
    EXPECT_FALSE(driverRefusesAsAccessFile(folder_.file("notes.mdb")));
}

// The question window with the real widgets.
class ImportQuestion : public WindowsTest {
protected:
    std::vector<AccessTableInfo> tables() {
        return {{"Notes", 2, false, {place("Title"), memo("Text")}},
                {"Strains",
                 120,
                 false,
                 {place("Strain"), place("Box"), date("Frozen"), place("Rack"), place("Position"),
                  date("Date"), memo("Comments")}},
                {"Old", 7, true, {place("Index_ID"), place("A"), place("B"), place("C")}}};
    }
};

TEST_F(ImportQuestion, SaysWhatItFoundAndPreselectsTheLargestTableAndItsLayout) {
    showMain();
    ImportQuestionWindow window("/lab/stock@2008.mdb", "/lab/stock@2008-rackbook.mdb", tables());
    EXPECT_EQ(std::string(window.foundText().label()),
              "stock@@2008.mdb is a Microsoft Access file with 3 tables and 129 records.\n"
              "Rackbook keeps its records in a database of its own. Bring the file over, every "
              "table, into\n/lab/stock@@2008-rackbook.mdb?\nThe Access file itself is only read.");
    EXPECT_EQ(window.tableChoice().size() - 1, 3); // the menu's end marker
    EXPECT_STREQ(window.tableChoice().text(), "Strains (120 records)");
    EXPECT_STREQ(window.placeChoice(0).text(), "Rack");
    EXPECT_STREQ(window.placeChoice(1).text(), "Box");
    EXPECT_STREQ(window.placeChoice(2).text(), "Position");
    EXPECT_STREQ(window.dateChoice().text(), "Date");
    const std::optional<ImportAnswer> answer = window.currentAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->table, 1u);
    ASSERT_TRUE(answer->layout);
    EXPECT_EQ(answer->layout->places[0], 3u);
    EXPECT_EQ(answer->layout->places[1], 1u);
    EXPECT_EQ(answer->layout->places[2], 4u);
    EXPECT_EQ(answer->layout->date, 5u);

    // A table laid out as StockTable already needs no choices.
    window.tableChoice().value(2);
    window.tableChoice().do_callback();
    EXPECT_FALSE(window.placeChoice(0).active());
    EXPECT_FALSE(window.dateChoice().active());
    ASSERT_TRUE(window.currentAnswer());
    EXPECT_FALSE(window.currentAnswer()->layout);
    // One with fewer than three place columns gets new empty ones; one
    // column chosen for two places cannot be accepted.
    window.tableChoice().value(0);
    window.tableChoice().do_callback();
    EXPECT_TRUE(window.placeChoice(0).active());
    EXPECT_STREQ(window.placeChoice(0).text(), "Title");
    EXPECT_STREQ(window.placeChoice(1).text(), "(a new empty column Box)");
    EXPECT_STREQ(window.placeChoice(2).text(), "(a new empty column Position)");
    EXPECT_STREQ(window.dateChoice().text(), "(none: an empty date)");
    ASSERT_TRUE(window.currentAnswer());
    EXPECT_EQ(window.currentAnswer()->layout->places[2], kNewPlaceColumn);
    window.placeChoice(1).value(0);
    EXPECT_FALSE(window.currentAnswer());
}

// Return accepts what is chosen; Escape declines.  The keys reach the
// window while ask() waits, as a user's would.
TEST_F(ImportQuestion, ReturnAcceptsAndEscapeDeclines) {
    showMain();
    struct Case {
        int key;
        const char* text;
        bool accepted;
    };
    for (const Case& c : {Case{FL_Enter, "\r", true}, Case{FL_Escape, "\033", false}}) {
        ImportQuestionWindow window("/lab/a.mdb", "/lab/a-rackbook.mdb", tables());
        struct Press {
            ImportQuestionWindow* window;
            Case c;
        } press{&window, c};
        Fl::add_timeout(
            0.2,
            [](void* data) {
                auto* p = static_cast<Press*>(data);
                gui::settle(p->window);
                gui::key(p->window, p->c.key, p->c.text);
            },
            &press);
        const std::optional<ImportAnswer> answer = window.ask(*appState.mainWindow);
        EXPECT_EQ(answer.has_value(), c.accepted) << c.text;
        if (answer) {
            EXPECT_EQ(answer->table, 1u);
        }
    }
}

// The whole window step on the real Access file, with the questions
// answered through the dialog seam and the question window by a Return key:
// a copy that exists already is opened as it is, or replaced whole.
class BringOver : public ImportQuestion {
protected:
    void SetUp() override {
        if (!present(kAssets))
            GTEST_SKIP() << kAssets << " is not there";
        ImportQuestion::SetUp();
        link_ = folder_.file("ASampleDatabase.accdb");
        ASSERT_EQ(symlink(kAssets.c_str(), link_.c_str()), 0);
        copy_ = folder_.file("ASampleDatabase-rackbook.mdb");
        writeFile(copy_, "an earlier copy");
    }
    void TearDown() override {
        setDialogSeam(DialogSeam{});
        ImportQuestion::TearDown();
    }
    // Answers the copy question with `answer` and the question window, if it
    // comes, with Return.
    std::optional<std::string> bringOver(int answer) {
        setDialogSeam(DialogSeam{
            [this](const std::string& text) { alerts_.push_back(text); },
            [this, answer](const std::string& text, const char*, const char*, const char*) {
                asked_.push_back(text);
                return answer;
            }});
        Fl::add_timeout(0.2, pressReturnInQuestion);
        std::optional<std::string> opened = bringAccessFileOver(link_);
        Fl::remove_timeout(pressReturnInQuestion);
        return opened;
    }
    static void pressReturnInQuestion(void*) {
        for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
            if (auto* question = dynamic_cast<ImportQuestionWindow*>(w)) {
                gui::settle(question);
                gui::key(question, FL_Enter, "\r");
                return;
            }
        Fl::repeat_timeout(0.1, pressReturnInQuestion);
    }

    TempFolder folder_;
    const ScopedEnv path_{
        "PATH",
        (std::string(RACKBOOK_DB_BINARY).substr(0, std::string(RACKBOOK_DB_BINARY).rfind('/')) +
         ":/usr/bin:/bin")
            .c_str()};
    std::string link_;
    std::string copy_;
    std::vector<std::string> asked_;
    std::vector<std::string> alerts_;
};

TEST_F(BringOver, AnExistingCopyIsOpenedAsItIsOrReplacedWhole) {
    showMain();
    EXPECT_EQ(bringOver(1), copy_); // "Open it"
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind(copy_ + " already exists: an earlier copy of "
                                      "ASampleDatabase.accdb, perhaps.\n",
                              0),
              0u)
        << asked_[0];
    EXPECT_EQ(readFile(copy_), "an earlier copy");

    EXPECT_EQ(bringOver(2), copy_); // "Replace it"
    EXPECT_TRUE(alerts_.empty()) << alerts_.front();
    EXPECT_EQ(queryRows(copy_, "SELECT count(*) FROM StockTable"), (std::vector<TextRow>{{"65"}}));
    EXPECT_EQ(folder_.entries(),
              (std::vector<std::string>{"ASampleDatabase-rackbook.mdb", "ASampleDatabase.accdb"}));
}

TEST_F(BringOver, TheToolsOwnMessageIsShownWhenItFails) {
    showMain();
    std::remove(copy_.c_str());
    std::remove(link_.c_str());
    writeFile(link_, readFile(kAssets).substr(0, 4096));
    EXPECT_FALSE(bringOver(1));
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].rfind("The Access file cannot be read:\n" + link_ + ": is damaged", 0), 0u)
        << alerts_[0];
    EXPECT_EQ(folder_.entries(), std::vector<std::string>{"ASampleDatabase.accdb"});
}

} // namespace
