// Where the backup of a database goes, and the copy itself on real files.
#include "file/Backup.h"

#include "TempFolder.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

struct PathCase {
    std::string database;
    std::string folder;
    std::string backupFile;
};

TEST(BackupPaths, SplitAtTheLastSlash) {
    const PathCase cases[] = {
        {"/data/stock.mdb", "/data/backup", "/data/backup/stock.mdb"},
        {"C:/data/stock.mdb", "C:/data/backup", "C:/data/backup/stock.mdb"},
        {"stock.mdb", "backup", "backup/stock.mdb"},
        {"a/b/c d.mdb", "a/b/backup", "a/b/backup/c d.mdb"},
        {"/stock.mdb", "/backup", "/backup/stock.mdb"},
        {"", "backup", "backup/"},
    };
    for (const PathCase& c : cases) {
        const BackupPaths paths = backupPathsFor(c.database);
        EXPECT_EQ(paths.folder, c.folder) << c.database;
        EXPECT_EQ(paths.backupFile, c.backupFile) << c.database;
    }
}

TEST(MakeBackup, CreatesTheFolderAndCopiesTheFile) {
    TempFolder folder;
    const std::string database = folder.path() + "/stock.mdb";
    std::ofstream(database, std::ios::binary) << std::string("first\0copy", 10);
    EXPECT_EQ(makeBackup(database), "");
    EXPECT_EQ(readFile(folder.path() + "/backup/stock.mdb"), std::string("first\0copy", 10));
    EXPECT_EQ(folder.entries("backup"), std::vector<std::string>{"stock.mdb"});
}

// The time a copy was made: its modification time, set here so that the
// names are known.
void setMadeAt(const std::string& path, std::time_t made) {
    const timespec times[2] = {{made, 0}, {made, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// 2008-12-14 09:05:03 in local time, and so many seconds later.
std::time_t localTime(int secondsLater = 0) {
    std::tm local{};
    local.tm_year = 2008 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3 + secondsLater;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A new copy takes the backup's name; the copy it replaces is kept under
// the name of the time it was made, unless the two are the same bytes.
TEST(MakeBackup, TheReplacedCopyIsKeptUnderItsDate) {
    TempFolder folder;
    const std::string database = folder.path() + "/stock.mdb";
    const std::string backup = folder.path() + "/backup/stock.mdb";
    std::ofstream(database, std::ios::binary) << "first";
    ASSERT_EQ(makeBackup(database), "");
    setMadeAt(backup, localTime());

    ASSERT_EQ(makeBackup(database), ""); // the same bytes: nothing more is kept
    EXPECT_EQ(folder.entries("backup"), std::vector<std::string>{"stock.mdb"});
    setMadeAt(backup, localTime());

    std::ofstream(database, std::ios::binary) << "second";
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_EQ(folder.entries("backup"),
              (std::vector<std::string>{"stock-20081214-090503.mdb", "stock.mdb"}));
    EXPECT_EQ(readFile(backup), "second");
    EXPECT_EQ(readFile(folder.path() + "/backup/stock-20081214-090503.mdb"), "first");

    // Another copy made within the same second keeps its own name.
    setMadeAt(backup, localTime());
    std::ofstream(database, std::ios::binary) << "third";
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_EQ(folder.entries("backup"),
              (std::vector<std::string>{"stock-20081214-090503-2.mdb", "stock-20081214-090503.mdb",
                                        "stock.mdb"}));
    EXPECT_EQ(readFile(folder.path() + "/backup/stock-20081214-090503-2.mdb"), "second");
}

// The ten most recent dated copies stay; older ones of this database go,
// and nothing else in the folder is touched.
TEST(MakeBackup, KeepsTheTenMostRecentDatedCopies) {
    TempFolder folder;
    const std::string database = folder.path() + "/stock.mdb";
    const std::string backup = folder.path() + "/backup/stock.mdb";
    ASSERT_EQ(mkdir((folder.path() + "/backup").c_str(), 0777), 0);
    const std::vector<std::string> others = {"stock.mdb.txt", "stock-notes.mdb",
                                             "other-20000101-000000.mdb", "stock-2000.mdb"};
    for (const std::string& other : others)
        std::ofstream(folder.path() + "/backup/" + other) << "not ours";
    for (int i = 0; i < 13; ++i) {
        std::ofstream(database, std::ios::binary) << "copy " << i;
        ASSERT_EQ(makeBackup(database), "") << i;
        setMadeAt(backup, localTime(i));
    }
    std::vector<std::string> expected = others;
    for (int i = 2; i < 12; ++i) // copies 0..11 were replaced; 0 and 1 are the oldest
        expected.push_back(datedBackupName("stock.mdb", localTime(i)));
    expected.push_back("stock.mdb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries("backup"), expected);
    EXPECT_EQ(readFile(backup), "copy 12");
    EXPECT_EQ(readFile(folder.path() + "/backup/" + datedBackupName("stock.mdb", localTime(11))),
              "copy 11");
}

TEST(DatedBackupName, StemTimeAndExtension) {
    const std::time_t made = localTime();
    const std::pair<const char*, const char*> cases[] = {
        {"stock.mdb", "stock-20081214-090503.mdb"},
        {"lab stock.v2.mdb", "lab stock.v2-20081214-090503.mdb"},
        {"stock", "stock-20081214-090503"},
        {".hidden", ".hidden-20081214-090503"},
    };
    for (const auto& [name, dated] : cases)
        EXPECT_EQ(datedBackupName(name, made), dated) << name;
    EXPECT_EQ(datedBackupName("stock.mdb", made, 3), "stock-20081214-090503-3.mdb");
}

TEST(DatedBackupName, OnlyTheDatabasesOwnDatedCopiesAreRecognised) {
    struct Case {
        const char* name;
        bool dated;
        const char* order;
    };
    const Case cases[] = {
        {"stock-20081214-090503.mdb", true, "20081214-090503-000001"},
        {"stock-20081214-090503-12.mdb", true, "20081214-090503-000012"},
        {"stock.mdb", false, ""},
        {"stock-20081214-090503.mdb.XXXXXX", false, ""},
        {"stock-2008121-090503.mdb", false, ""},
        {"stock-20081214_090503.mdb", false, ""},
        {"stock-20081214-090503-.mdb", false, ""},
        {"stock-20081214-090503-x.mdb", false, ""},
        {"stock-20081214-090503.txt", false, ""},
        {"stocks-20081214-090503.mdb", false, ""},
        {"other-20081214-090503.mdb", false, ""},
    };
    for (const Case& c : cases) {
        std::string order;
        EXPECT_EQ(isDatedBackupOf(c.name, "stock.mdb", &order), c.dated) << c.name;
        if (c.dated) {
            EXPECT_EQ(order, c.order) << c.name;
        }
    }
    std::string order;
    EXPECT_TRUE(isDatedBackupOf("stock-20081214-090503", "stock", &order));
    EXPECT_FALSE(isDatedBackupOf("stock-20081214-090503.mdb", "stock", &order));
}

TEST(MakeBackup, AMissingFileLeavesNoBackupBehind) {
    TempFolder folder;
    const std::string failure = makeBackup(folder.path() + "/absent.mdb");
    EXPECT_NE(failure.find("absent.mdb"), std::string::npos) << failure;
    EXPECT_EQ(folder.entries("backup"), std::vector<std::string>{});
}

TEST(MakeBackup, AnUnwritableFolderIsReported) {
    TempFolder folder;
    const std::string database = folder.path() + "/stock.mdb";
    std::ofstream(database) << "data";
    std::ofstream(folder.path() + "/backup") << "a file where the folder should be";
    EXPECT_NE(makeBackup(database), "");
    EXPECT_EQ(readFile(folder.path() + "/backup"), "a file where the folder should be");
}

TEST(MakeBackup, EmptyPathIsReported) {
    EXPECT_NE(makeBackup(""), "");
}

// ---- the newest copy standing for an open --------------------------------

// The inode of the file at `path` (a new copy is a new file), 0 when absent.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Sets the modification time of `path` to `made`, to the nanosecond.
void setModified(const std::string& path, std::time_t made, long nanoseconds) {
    const timespec times[2] = {{made, nanoseconds}, {made, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// True when the folder's file system keeps extended attributes of the user,
// where the newest copy records what it was copied from.
bool keepsUserAttributes(const std::string& folder) {
    const std::string probe = folder + "/probe";
    writeFile(probe, "x");
    const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return kept;
}

// A database that has not changed since its newest copy is not copied again:
// the copy stands for the open.  Any change of what the record holds (the
// size, the modification time to the nanosecond, the file itself) or of the
// copy makes a new copy, and a database changed just before its copy was
// made is copied again at the next open (its time may not have moved).
TEST(MakeBackup, AnUnchangedFileIsNotCopiedAgainAChangedOneIs) {
    TempFolder folder;
    if (!keepsUserAttributes(folder.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    const std::string database = folder.path() + "/stock.mdb";
    const std::string backup = folder.path() + "/backup/stock.mdb";
    const std::time_t settled = std::time(nullptr) - 60;

    struct Case {
        const char* what;
        std::function<void()> change; // done to a database whose copy stands
        bool copied;
        std::string bytes; // of the newest copy afterwards
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false, "first"},
        {"the same bytes, another time", [&] { setModified(database, settled, 1); }, true, "first"},
        {"other bytes of the same size and another time",
         [&] {
             writeFile(database, "fresh");
             setModified(database, settled, 2);
         },
         true, "fresh"},
        {"a longer file",
         [&] {
             writeFile(database, "longer");
             setModified(database, settled, 0);
         },
         true, "longer"},
        {"another file with the same size and time",
         [&] {
             writeFile(database + ".new", "FIRST");
             setModified(database + ".new", settled, 0);
             ASSERT_EQ(std::rename((database + ".new").c_str(), database.c_str()), 0);
         },
         true, "FIRST"},
        {"the copy itself touched", [&] { setModified(backup, settled, 5); }, true, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(database, "first");
        setModified(database, settled, 0);
        ASSERT_EQ(makeBackup(database), "");
        ASSERT_EQ(makeBackup(database), ""); // copied once, stands for this open
        const ino_t standing = inodeOf(backup);
        c.change();
        ASSERT_EQ(makeBackup(database), "");
        EXPECT_EQ(inodeOf(backup) != standing, c.copied);
        EXPECT_EQ(readFile(backup), c.bytes);
        const ino_t after = inodeOf(backup);
        ASSERT_EQ(makeBackup(database), ""); // and now that copy stands
        EXPECT_EQ(inodeOf(backup), after);
    }

    // Changed a moment ago: copied at every open until it has settled.
    writeFile(database, "recent");
    ASSERT_EQ(makeBackup(database), "");
    const ino_t first = inodeOf(backup);
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_NE(inodeOf(backup), first);
    EXPECT_EQ(readFile(backup), "recent");
}

// A copy large enough to be made in pieces is whole, byte for byte, and
// tells its progress up to the end.
TEST(MakeBackup, ALargeCopyIsWholeAndTellsItsProgress) {
    TempFolder folder;
    const std::string database = folder.path() + "/stock.mdb";
    std::string bytes(40u << 20, '\0');
    unsigned state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    writeFile(database, bytes);
    std::vector<double> told;
    ASSERT_EQ(makeBackup(database, [&](double fraction) { told.push_back(fraction); }), "");
    EXPECT_TRUE(readFile(folder.path() + "/backup/stock.mdb") == bytes);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    EXPECT_EQ(folder.entries("backup"), std::vector<std::string>{"stock.mdb"});
}

} // namespace
