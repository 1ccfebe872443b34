// Two processes on one database file: writers wait for each other's locks
// instead of failing, and nothing is lost.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

using namespace drivertest;

extern char** environ;

namespace {

pid_t spawnWriter(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = DRIVER_TEST_WRITER;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

using Clock = std::chrono::steady_clock;

// How long a writer may take before the test gives up on it, far beyond
// what one needs: a writer that hangs fails the test instead of the suite.
constexpr std::chrono::seconds kPatience(60);

// Kills a writer that took too long and reaps it.
void stop(pid_t pid) {
    ADD_FAILURE() << "writer " << pid << " still running after " << kPatience.count()
                  << " s: killed";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The writer's exit status; -1 when a signal ended it or it did not end in
// time (it is killed then).
int exitStatus(pid_t pid) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0)
            return -1;
        if (Clock::now() > deadline) {
            stop(pid);
            return -1;
        }
        usleep(10000);
    }
}

// Waits until `writer` has created `file`.  False when the writer ended
// without it (left to exitStatus to reap) or did not create it in time (it
// is killed then).
bool waitForFile(const std::string& file, pid_t writer) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!std::filesystem::exists(file)) {
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(writer), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == writer) {
            ADD_FAILURE() << "writer " << writer << " ended before creating " << file;
            return false;
        }
        if (Clock::now() > deadline) {
            stop(writer);
            return false;
        }
        usleep(10000);
    }
    return true;
}

TEST(Concurrency, TwoProcessesInsertingIntoOneFileLoseNothing) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {});
    pid_t first = spawnWriter({"insert", db, "P", "150"});
    pid_t second = spawnWriter({"insert", db, "Q", "150"});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);
    EXPECT_EQ(sqliteQuery(db, "SELECT Rack, count(*) FROM StockTable GROUP BY Rack ORDER BY Rack"),
              (Rows{{"P", "150"}, {"Q", "150"}}));
}

TEST(Concurrency, AWriterWaitsForAnotherProcessLock) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    const std::string ready = folder.file("ready");
    createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
    pid_t holder = spawnWriter({"hold", db, ready, "1500"});
    ASSERT_GT(holder, 0);
    if (!waitForFile(ready, holder)) {
        exitStatus(holder);
        return;
    }

    Outcome outcome = runOnce(db, "UPDATE StockTable SET Strain='after' WHERE Index_ID='1_A_1'");
    EXPECT_TRUE(outcome.ok()) << outcome.state() << " " << outcome.message();
    EXPECT_EQ(exitStatus(holder), 0);
    // The holder's change committed first, then the waiting writer's.
    EXPECT_EQ(sqliteQuery(db, "SELECT Strain, Comments FROM StockTable"),
              (Rows{{"after", "held"}}));
}

} // namespace
