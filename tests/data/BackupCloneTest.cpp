// The backup on a file system that shares blocks between files: the copy is
// a clone of the database (its extents shared, nothing copied), whole byte
// for byte, and it stays the bytes it was made from when the database is
// written in place afterwards.
//
// The file system is XFS with reflinks, made in a file of the temporary
// folder (mkfs.xfs) and mounted through a loop device, which needs root; a
// test run without root skips this test and says why.
#include "file/Backup.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

std::string inQuotes(const std::string& text) {
    return "'" + text + "'"; // the temporary folder's name holds no apostrophe
}

// XFS with reflinks in the file <folder>/xfs.img, mounted on <folder>/mnt
// for the object's life.  The loop device goes with the unmount.
class ReflinkFileSystem {
public:
    explicit ReflinkFileSystem(const std::string& folder)
        : image_(folder + "/xfs.img"), mountPoint_(folder + "/mnt") {
        // 300 MB is the least mkfs.xfs makes; the file is sparse.
        const std::string make =
            "truncate -s 320M " + inQuotes(image_) + " && mkfs.xfs -q -m reflink=1 " +
            inQuotes(image_) + " >/dev/null 2>&1 && mkdir " + inQuotes(mountPoint_) +
            " && mount -o loop " + inQuotes(image_) + " " + inQuotes(mountPoint_);
        mounted_ = std::system(make.c_str()) == 0;
    }
    ~ReflinkFileSystem() {
        if (mounted_)
            ::umount(mountPoint_.c_str());
    }
    ReflinkFileSystem(const ReflinkFileSystem&) = delete;
    ReflinkFileSystem& operator=(const ReflinkFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return mountPoint_; }

private:
    std::string image_;
    std::string mountPoint_;
    bool mounted_ = false;
};

// Bytes that differ from one position to the next, as a database's do.
std::string databaseBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The extents of the file at `path` as the file system maps them: how many,
// and how many of them are shared with another file.
struct Extents {
    int count = -1;
    int shared = 0;
};

Extents extentsOf(const std::string& path) {
    Extents extents;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return extents;
    constexpr unsigned kMost = 64;
    std::vector<char> buffer(sizeof(fiemap) + kMost * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kMost;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
        extents.count = static_cast<int>(map->fm_mapped_extents);
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            if ((map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED) != 0)
                ++extents.shared;
        }
    }
    ::close(fd);
    return extents;
}

// A modification time `secondsAgo`: a database that has settled, whose copy
// records what it was copied from.
void setSettled(const std::string& path, int secondsAgo) {
    const std::time_t settled = std::time(nullptr) - secondsAgo;
    const timespec times[2] = {{settled, 0}, {settled, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Writes `bytes` over the file at `path` from `offset` on, in place.
void writeInPlace(const std::string& path, off_t offset, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(MakeBackup, ACloneIsWholeAndKeepsItsBytesWhenTheDatabaseIsWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making and mounting a file system with reflinks needs root";
    TempFolder folder;
    const ReflinkFileSystem xfs(folder.path());
    ASSERT_TRUE(xfs.mounted()) << "mkfs.xfs (xfsprogs) and a loop device are needed";
    const std::string database = xfs.path() + "/stock.mdb";
    const std::string backup = xfs.path() + "/backup/stock.mdb";

    const std::string first = databaseBytes(8u << 20, 1);
    writeFile(database, first);
    setSettled(database, 60);
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_TRUE(readFile(backup) == first);
    // A clone: every extent of the copy is the database's own.
    const Extents cloned = extentsOf(backup);
    ASSERT_GT(cloned.count, 0);
    EXPECT_EQ(cloned.shared, cloned.count);
    // It records its source, so that the next open copies nothing.
    EXPECT_GT(::getxattr(backup.c_str(), "user.rackbook.source", nullptr, 0), 0);
    struct stat standing {};
    ASSERT_EQ(::stat(backup.c_str(), &standing), 0);
    ASSERT_EQ(makeBackup(database), "");
    struct stat after {};
    ASSERT_EQ(::stat(backup.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, standing.st_ino);

    // Written in place, the database parts from its clone, which keeps the
    // bytes it was made from; the next open clones the new bytes and keeps
    // the earlier clone under its date, whole.
    const std::string change = databaseBytes(64 * 1024, 2);
    ASSERT_NO_FATAL_FAILURE(writeInPlace(database, 3 << 20, change));
    setSettled(database, 30); // a save moves the time on
    std::string second = first;
    second.replace(3 << 20, change.size(), change);
    EXPECT_TRUE(readFile(backup) == first);
    ASSERT_EQ(makeBackup(database), "");
    EXPECT_TRUE(readFile(backup) == second);
    std::vector<std::string> dated;
    for (const std::string& entry : folder.entries("mnt/backup")) {
        if (isDatedBackupOf(entry, "stock.mdb", nullptr))
            dated.push_back(entry);
    }
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_TRUE(readFile(xfs.path() + "/backup/" + dated[0]) == first);
    const Extents recloned = extentsOf(backup);
    ASSERT_GT(recloned.count, 0);
    EXPECT_EQ(recloned.shared, recloned.count);
}

} // namespace
