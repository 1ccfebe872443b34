// The earlier backup under the worst the next copy can meet: the process
// killed in the middle of the copy, and no room on the disk for it.  Each
// copy runs in a child process that the test kills or limits; afterwards
// the earlier backup must be whole, under its own name.
#include "file/Backup.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Bytes that differ from one position to the next, as a database's do.
std::string databaseBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The size of the copy in progress: the one file of the backup folder
// whose name starts with "<name>." (the temporary name), or -1.
long temporarySize(const TempFolder& folder, const std::string& name) {
    for (const std::string& entry : folder.entries("backup")) {
        if (entry.rfind(name + ".", 0) == 0) {
            struct stat status {};
            if (stat((folder.path() + "/backup/" + entry).c_str(), &status) == 0)
                return static_cast<long>(status.st_size);
        }
    }
    return -1;
}

std::vector<std::string> datedCopies(const TempFolder& folder) {
    std::vector<std::string> dated;
    for (const std::string& entry : folder.entries("backup")) {
        if (isDatedBackupOf(entry, "stock.mdb", nullptr))
            dated.push_back(entry);
    }
    return dated;
}

// The exit status of a child that makes one backup: 0 done, 1 failed.
pid_t backupInChild(const std::string& database, long fileSizeLimit = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (fileSizeLimit >= 0) {
            signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        _exit(makeBackup(database).empty() ? 0 : 1);
    }
    return pid;
}

class BackupFaults : public ::testing::Test {
protected:
    void SetUp() override {
        database = folder.path() + "/stock.mdb";
        backup = folder.path() + "/backup/stock.mdb";
        writeFile(database, good);
        ASSERT_EQ(makeBackup(database), "");
        ASSERT_EQ(readFile(backup), good);
    }

    TempFolder folder;
    std::string database;
    std::string backup;
    const std::string good = databaseBytes(300 * 1024, 1);
    const std::string next = databaseBytes(300 * 1024, 2);
};

// The next copy reads the database through a pipe that the test feeds, so
// that the kill provably comes when part of it is written and the rest is
// not.
TEST_F(BackupFaults, AKillInTheMiddleOfTheCopyLeavesTheEarlierBackupWhole) {
    ASSERT_EQ(std::remove(database.c_str()), 0);
    ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);
    const pid_t child = backupInChild(database);
    ASSERT_GT(child, 0);
    const int pipe = open(database.c_str(), O_WRONLY); // waits for the child to open it
    ASSERT_GE(pipe, 0);
    const size_t half = next.size() / 2;
    ASSERT_EQ(write(pipe, next.data(), half), static_cast<ssize_t>(half));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temporarySize(folder, "stock.mdb") < static_cast<long>(half) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(temporarySize(folder, "stock.mdb"), static_cast<long>(half))
        << "the copy did not get half way";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(pipe);

    EXPECT_TRUE(readFile(backup) == good) << "the earlier backup is not whole";
    EXPECT_EQ(datedCopies(folder), std::vector<std::string>{});

    // The next open that gets its copy done keeps the earlier backup under
    // its date and makes the new one the backup.
    ASSERT_EQ(std::remove(database.c_str()), 0);
    writeFile(database, next);
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_TRUE(readFile(backup) == next);
    const std::vector<std::string> dated = datedCopies(folder);
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_TRUE(readFile(folder.path() + "/backup/" + dated[0]) == good);
}

// No room for the next copy (a file size limit below the database's size):
// the copy fails half way, and the earlier backup is all there is.
TEST_F(BackupFaults, NoRoomForTheNextCopyLeavesTheEarlierBackupWhole) {
    writeFile(database, next);
    const pid_t child = backupInChild(database, static_cast<long>(next.size() / 2));
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the copy should have failed";
    EXPECT_TRUE(readFile(backup) == good) << "the earlier backup is not whole";
    EXPECT_EQ(folder.entries("backup"), std::vector<std::string>{"stock.mdb"});
}

} // namespace
