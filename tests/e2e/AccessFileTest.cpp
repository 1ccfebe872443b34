// A lab arrives with its stock in a Microsoft Access file: the real program
// started on each real Access file (read in place, through a link in the
// test's folder so that the copy lands there), driven with real key presses.
// Return accepts the question with its preselected table and layout, the
// tool brings the file over, and the copy opens and lists its records;
// Escape on the question declines and leaves nothing loaded; Escape in the
// progress window stops the tool midway and leaves nothing.
// The Access file keeps its bytes and its times throughout, and the copy's
// Currency column sums exactly through pyodbc and the project's driver.
#include "Session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;

struct AccessCase {
    const char* file;
    const char* copy;
    std::size_t records;
};

void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << c.file;
}

std::string folderPart(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The names in `folder` that start with `prefix`.
std::vector<std::string> startingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(folder))
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    return names;
}

class AccessFile : public SessionTest, public ::testing::WithParamInterface<AccessCase> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        source = std::string(RACKBOOK_TESTDATA) + "/" + GetParam().file;
        struct stat info {};
        if (stat(source.c_str(), &info) != 0)
            GTEST_SKIP() << source << " is not there";
        bytes = readFile(source);
        modified = info.st_mtim;
        opened = folder + "/" + GetParam().file;
        ASSERT_EQ(symlink(source.c_str(), opened.c_str()), 0);
        copy = folder + "/" + GetParam().copy;
        // The program finds the tool on the PATH (it is not beside the
        // program in the build tree).
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        setenv("PATH", (folderPart(RACKBOOK_DB_BINARY) + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        if (!bytes.empty()) {
            setenv("PATH", oldPath.c_str(), 1);
            struct stat info {};
            ASSERT_EQ(stat(source.c_str(), &info), 0);
            EXPECT_EQ(readFile(source), bytes) << source << " was changed";
            EXPECT_EQ(info.st_mtim.tv_sec, modified.tv_sec);
            EXPECT_EQ(info.st_mtim.tv_nsec, modified.tv_nsec);
        }
        SessionTest::TearDown();
    }

    // Starts the program on the Access file and waits for its question.
    std::string startAndAsk(ProgramRun& program) {
        (void)program;
        const std::string main = desktop::waitForWindowTitled("^Rackbook, ver 1\\.12", 20);
        EXPECT_FALSE(main.empty()) << "the main window did not appear";
        question = desktop::waitForWindowTitled("^Bring an Access file over$", 20);
        EXPECT_FALSE(question.empty()) << "no question about the Access file";
        if (!question.empty()) {
            shoot(question, "asked");
            desktop::focus(question);
        }
        return main;
    }

    std::string source; // the real file, read in place
    std::string opened; // the link the program is started on
    std::string copy;   // where the copy is to land
    std::string bytes;
    timespec modified{};
    std::string oldPath;
    std::string question; // the question's window, once it was shown
};

TEST_P(AccessFile, ReturnBringsItOverAndTheCopyOpensListed) {
    ProgramRun program(RACKBOOK_BINARY, folder, {opened});
    const std::string main = startAndAsk(program);
    ASSERT_FALSE(main.empty());
    step("accept with Return");
    desktop::keys("Return");
    const std::string listing = "SELECT * from StockTable WHERE Dates_ID between #";
    ASSERT_TRUE(desktop::waitFor(
        [&] {
            const std::vector<std::string> s = program.statements();
            return std::any_of(s.begin(), s.end(),
                               [&](const std::string& t) { return t.rfind(listing, 0) == 0; }) &&
                   program.idle();
        },
        30))
        << "the copy was not listed; statements:\n"
        << joined(program.statements(), "\n") << "\nstderr:\n"
        << program.standardError();
    EXPECT_TRUE(exists(copy));
    const Table table = readTable(copy);
    EXPECT_EQ(table.records.size(), GetParam().records);
    ASSERT_FALSE(table.columns.empty());
    EXPECT_EQ(table.columns.front(), "Index_ID");
    EXPECT_NE(columnIndex(table, "Dates_ID"), -1);
    const int rows = static_cast<int>(GetParam().records);
    EXPECT_GE(waitForShownRows(main, "listed", std::min(rows, kRowsThatFit), true),
              std::min(rows, kRowsThatFit));
    // The program opened the copy as if the user had: its path on standard
    // output after the tool's summary, and its backup.
    const std::vector<std::string> lines = program.outputLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), copy), lines.end()) << program.standardOutput();
    EXPECT_NE(program.standardOutput().find("Brought "), std::string::npos);
    EXPECT_TRUE(exists(folder + "/backup/" + GetParam().copy));
    EXPECT_TRUE(startingWith(folder, "." + std::string(GetParam().copy)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, AccessFile,
    ::testing::Values(AccessCase{"DateTestDatabase.mdb", "DateTestDatabase-rackbook.mdb", 6},
                      AccessCase{"ASampleDatabase.accdb", "ASampleDatabase-rackbook.mdb", 65}),
    [](const ::testing::TestParamInfo<AccessCase>& info) {
        return info.index == 0 ? std::string("Jet4") : std::string("Ace");
    });

class AccessFileAce : public AccessFile {};

// The copy's Cost column, Access Currency, read through pyodbc and the
// project's driver: each value a Decimal, and their sum exact.
TEST_P(AccessFileAce, TheCopysCurrencySumsExactlyThroughPyodbc) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "python loads the driver into a process without AddressSanitizer; the "
                    "normal build runs this test";
#endif
    ProgramRun program(RACKBOOK_BINARY, folder, {opened});
    ASSERT_FALSE(startAndAsk(program).empty());
    desktop::keys("Return");
    ASSERT_TRUE(desktop::waitFor(
        [&] { return exists(copy) && !program.statements().empty() && program.idle(); }, 30))
        << program.standardError();
    const std::string script = folder + "/sum.py";
    std::ofstream(script) << "import decimal, pyodbc, sys\n"
                             "c = pyodbc.connect('DRIVER={Microsoft Access Driver (*.mdb)};DBQ=' "
                             "+ sys.argv[1])\n"
                             "rows = c.cursor().execute('SELECT Cost FROM StockTable').fetchall()\n"
                             "assert all(type(r[0]) is decimal.Decimal for r in rows), rows[0]\n"
                             "print(len(rows), sum(r[0] for r in rows), rows[0][0])\n";
    const std::string out =
        desktop::capture("ODBCSYSINI='" + std::string(MDBLITE_ODBCSYSINI) + "' /usr/bin/python3 '" +
                         script + "' '" + copy + "' 2>&1");
    EXPECT_EQ(out, "65 98164.5000 1995.5000\n");
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, AccessFileAce,
    ::testing::Values(AccessCase{"ASampleDatabase.accdb", "ASampleDatabase-rackbook.mdb", 65}),
    [](const ::testing::TestParamInfo<AccessCase>&) { return std::string("Ace"); });

// Escape declines: the question goes, nothing is brought over or loaded,
// no alert follows, and the program stays up.
TEST_P(AccessFileAce, EscapeDeclinesAndNothingIsLoaded) {
    ProgramRun program(RACKBOOK_BINARY, folder, {opened});
    ASSERT_FALSE(startAndAsk(program).empty());
    ASSERT_FALSE(question.empty());
    const std::set<std::string> before = desktop::topLevelWindows();
    desktop::keys("Escape");
    EXPECT_TRUE(desktop::waitUntilGone(question, 10));
    EXPECT_EQ(desktop::waitForNewWindow(before, 1.5), "") << "a window followed the refusal";
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(program.statements().empty()) << joined(program.statements(), "\n");
    EXPECT_EQ(folderEntries(folder),
              (std::vector<std::string>{"ASampleDatabase.accdb", "images", "stderr.txt",
                                        "stdout.txt", "trace.log"}));
}

// Escape in the progress window stops the tool while it writes the copy:
// nothing is left, and the program stays as it was.  So that the stop
// falls midway, the tool on the PATH is the real one held at its first
// progress line (its output goes into a pipe kept full), which passes the
// stop on to it.
TEST_P(AccessFileAce, EscapeMidwayLeavesNothing) {
    const std::string held = folder + "/bin";
    ASSERT_EQ(mkdir(held.c_str(), 0755), 0);
    const std::string wrapper = held + "/rackbook-db";
    std::ofstream(wrapper) << "#!/usr/bin/python3\n"
                              "import os, signal, subprocess, sys\n"
                              "real = '" RACKBOOK_DB_BINARY "'\n"
                              "if '--list' in sys.argv:\n"
                              "    os.execv(real, [real] + sys.argv[1:])\n"
                              "r, w = os.pipe()\n"
                              "os.set_blocking(w, False)\n"
                              "for size in (4096, 1):\n"
                              "    try:\n"
                              "        while True:\n"
                              "            os.write(w, b'x' * size)\n"
                              "    except BlockingIOError:\n"
                              "        pass\n"
                              "os.set_blocking(w, True)\n"
                              "tool = subprocess.Popen([real] + sys.argv[1:], stdout=w)\n"
                              "stopped = []\n"
                              "def stop(signum, frame):\n"
                              "    stopped.append(signum)\n"
                              "    tool.send_signal(signal.SIGTERM)\n"
                              "signal.signal(signal.SIGTERM, stop)\n"
                              "print('progress 0 65 StockTable', flush=True)\n"
                              "code = tool.wait()\n"
                              "sys.exit(143 if stopped else code)\n";
    chmod(wrapper.c_str(), 0755);
    setenv("PATH", (held + ":" + oldPath).c_str(), 1);

    ProgramRun program(RACKBOOK_BINARY, folder, {opened});
    ASSERT_FALSE(startAndAsk(program).empty());
    desktop::keys("Return");
    const std::string progress = desktop::waitForWindowTitled("^Bringing .* over$", 20);
    ASSERT_FALSE(progress.empty()) << "no progress window";
    const std::string part = "." + std::string(GetParam().copy) + ".part-";
    ASSERT_TRUE(desktop::waitFor([&] { return !startingWith(folder, part).empty(); }, 20))
        << "the tool did not start writing the copy";
    shoot(progress, "midway");
    step("stop with Escape");
    desktop::focus(progress);
    desktop::keys("Escape");
    EXPECT_TRUE(desktop::waitUntilGone(progress, 10));
    EXPECT_TRUE(desktop::waitFor([&] { return startingWith(folder, part).empty(); }, 10))
        << joined(folderEntries(folder), " ");
    EXPECT_FALSE(exists(copy));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(program.statements().empty()) << joined(program.statements(), "\n");
}

} // namespace
