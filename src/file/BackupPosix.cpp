// The in-process backup copies of a database file: the POSIX side (a clone,
// copy_file_range or read and write; the source record in an extended
// attribute).  The names of the dated copies are in Backup.cpp.
#include "file/Backup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on error.
ssize_t readFully(int fd, char* data, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// The bytes copied between two reports of a copy's progress.
constexpr off_t kReportEvery = off_t{16} << 20;

// Copies what remains of `input` into `target` through this process's
// memory; empty text on success.
std::string copyByReading(int input, const std::string& source, int target,
                          const std::string& targetName, off_t size,
                          const BackupProgress& progress) {
    std::vector<char> buffer(1 << 16);
    off_t copied = 0;
    off_t reported = 0;
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot read", source);
        }
        if (got == 0)
            return std::string();
        if (!writeAll(target, buffer.data(), static_cast<size_t>(got)))
            return systemError("cannot write", targetName);
        copied += got;
        if (progress && size > 0 && copied - reported >= kReportEvery) {
            reported = copied;
            progress(static_cast<double>(copied) / static_cast<double>(size));
        }
    }
}

// Copies the regular file `input` of `size` bytes into `target` inside the
// kernel; false (nothing copied, errno kept) when the file systems cannot,
// and the copy then goes through memory.
bool copyInKernel(int input, int target, off_t size, const BackupProgress& progress,
                  std::string& failure, const std::string& targetName) {
    off_t copied = 0;
    while (copied < size) {
        const off_t piece = std::min<off_t>(size - copied, kReportEvery);
        const ssize_t done =
            ::copy_file_range(input, nullptr, target, nullptr, static_cast<size_t>(piece), 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && copied == 0 &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return false;
        if (done < 0) {
            failure = systemError("cannot write", targetName);
            return true;
        }
        if (done == 0)
            break; // the file is shorter than it was: what is there is copied
        copied += done;
        if (progress)
            progress(static_cast<double>(copied) / static_cast<double>(size));
    }
    return true;
}

// Copies the open database `input` into the open file `target`; empty text
// on success.  A clone (FICLONE) shares the database's blocks on a file
// system that can (btrfs, XFS), which costs next to nothing; else the
// kernel copies the bytes, or, where it cannot (a pipe), this process.
std::string copyInto(int input, const std::string& source, const struct stat& status, int target,
                     const std::string& targetName, const BackupProgress& progress) {
    ::fchmod(target, status.st_mode & 07777); // the copy keeps the original's permissions
    std::string failure;
    const bool regular = S_ISREG(status.st_mode);
    if (regular && ::ioctl(target, FICLONE, input) == 0) {
        if (progress)
            progress(1);
    } else if (!regular ||
               !copyInKernel(input, target, status.st_size, progress, failure, targetName)) {
        failure = copyByReading(input, source, target, targetName, status.st_size, progress);
    }
    if (failure.empty() && ::fsync(target) != 0)
        failure = systemError("cannot write", targetName);
    return failure;
}

// Tells whether two files hold the same bytes; empty text, or the reason
// they could not be read.
std::string compareFiles(const std::string& a, const std::string& b, bool& same) {
    FileDescriptor first(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    if (first.get() < 0)
        return systemError("cannot read", a);
    FileDescriptor second(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (second.get() < 0)
        return systemError("cannot read", b);
    struct stat statusA {};
    struct stat statusB {};
    if (::fstat(first.get(), &statusA) != 0 || ::fstat(second.get(), &statusB) != 0)
        return systemError("cannot read", a);
    same = statusA.st_size == statusB.st_size;
    std::vector<char> bufferA(65536);
    std::vector<char> bufferB(65536);
    while (same) {
        const ssize_t gotA = readFully(first.get(), bufferA.data(), bufferA.size());
        const ssize_t gotB = readFully(second.get(), bufferB.data(), bufferB.size());
        if (gotA < 0)
            return systemError("cannot read", a);
        if (gotB < 0)
            return systemError("cannot read", b);
        same = gotA == gotB && std::memcmp(bufferA.data(), bufferB.data(), gotA) == 0;
        if (gotA == 0)
            break;
    }
    return std::string();
}

// The database's file name: what follows the last '/' of the backup file.
std::string fileNameOf(const BackupPaths& paths) {
    return paths.backupFile.substr(paths.folder.size() + 1);
}

// Before the new copy `temporary` replaces the backup file: keeps the copy
// it replaces under its dated name when the bytes differ.  A hard link
// leaves the backup file in place until the rename replaces it in one
// step; where the file system has no hard links the old copy is renamed.
std::string keepReplacedCopy(const BackupPaths& paths, const std::string& temporary) {
    struct stat old {};
    if (::lstat(paths.backupFile.c_str(), &old) != 0)
        return errno == ENOENT ? std::string() : systemError("cannot read", paths.backupFile);
    if (!S_ISREG(old.st_mode))
        return std::string(); // not a copy of ours; the rename will say so
    bool same = false;
    std::string failure = compareFiles(paths.backupFile, temporary, same);
    if (!failure.empty() || same)
        return failure;
    constexpr int kMostInOneSecond = 100;
    for (int n = 1; n <= kMostInOneSecond; ++n) {
        const std::string dated =
            paths.folder + "/" + datedBackupName(fileNameOf(paths), old.st_mtime, n);
        if (::link(paths.backupFile.c_str(), dated.c_str()) == 0)
            return std::string();
        if (errno == EEXIST || ::access(dated.c_str(), F_OK) == 0)
            continue;
        if (std::rename(paths.backupFile.c_str(), dated.c_str()) == 0)
            return std::string();
        return systemError("cannot keep the earlier backup as", dated);
    }
    return "cannot keep the earlier backup " + paths.backupFile + ": too many copies of one second";
}

// Removes the dated copies of the database beyond the most recent ones.
std::string removeOldDatedCopies(const BackupPaths& paths) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(paths.folder.c_str()), ::closedir);
    if (!folder)
        return systemError("cannot read", paths.folder);
    const std::string fileName = fileNameOf(paths);
    std::vector<std::pair<std::string, std::string>> dated; // (order, name)
    while (const dirent* entry = ::readdir(folder.get())) {
        std::string order;
        if (isDatedBackupOf(entry->d_name, fileName, &order))
            dated.emplace_back(order, entry->d_name);
    }
    std::sort(dated.begin(), dated.end(), std::greater<>());
    for (size_t i = kKeptDatedBackups; i < dated.size(); ++i) {
        const std::string path = paths.folder + "/" + dated[i].second;
        if (::unlink(path.c_str()) != 0)
            return systemError("cannot remove the old backup", path);
    }
    return std::string();
}

// Makes the renames in the backup folder durable; a failure changes nothing
// that a reader of the folder sees.
void syncFolder(const std::string& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

// ---- the record of the newest copy's source ----------------------------------
//
// The newest copy carries, in an extended attribute, what the database was
// when it was copied (its device, inode, size and modification time to the
// nanosecond) and the copy's own modification time.  While both still hold,
// the copy is the database's bytes: the next open copies nothing.

constexpr const char* kSourceAttribute = "user.rackbook.source";

// A database changed within this long before its copy began may change again
// without its modification time moving (file systems keep the time in steps,
// of up to two seconds); such a copy keeps no record.
constexpr time_t kSettledSeconds = 3;

std::string timeText(const timespec& time) {
    char nanoseconds[16];
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09ld", static_cast<long>(time.tv_nsec));
    return std::to_string(static_cast<long long>(time.tv_sec)) + "." + nanoseconds;
}

// The record of a copy of `source` whose own state is `copy`.
std::string sourceRecord(const struct stat& source, const struct stat& copy) {
    return std::to_string(static_cast<unsigned long long>(source.st_dev)) + " " +
           std::to_string(static_cast<unsigned long long>(source.st_ino)) + " " +
           std::to_string(static_cast<long long>(source.st_size)) + " " + timeText(source.st_mtim) +
           " " + timeText(copy.st_mtim);
}

bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// True when the newest copy records the database in the state `source`, and
// is itself as it was made.
bool newestBackupHolds(const BackupPaths& paths, const struct stat& source) {
    struct stat copy {};
    if (!S_ISREG(source.st_mode) || ::lstat(paths.backupFile.c_str(), &copy) != 0 ||
        !S_ISREG(copy.st_mode) || copy.st_size != source.st_size)
        return false;
    char record[256];
    const ssize_t length =
        ::getxattr(paths.backupFile.c_str(), kSourceAttribute, record, sizeof record);
    return length > 0 &&
           std::string(record, static_cast<size_t>(length)) == sourceRecord(source, copy);
}

// Records `source` on the finished copy `target` when the database stayed as
// it was during the copy and had settled before it began.  A record that
// cannot be written (a file system without extended attributes) only means
// that the next open copies again.
void recordSource(int input, const struct stat& source, const timespec& started, int target) {
    struct stat after {};
    struct stat copy {};
    if (!S_ISREG(source.st_mode) || ::fstat(input, &after) != 0 || !sameState(source, after) ||
        source.st_mtim.tv_sec + kSettledSeconds > started.tv_sec || ::fstat(target, &copy) != 0)
        return;
    const std::string record = sourceRecord(source, copy);
    ::fsetxattr(target, kSourceAttribute, record.data(), record.size(), 0);
}

} // namespace

BackupPaths backupPathsFor(const std::string& databasePath) {
    const size_t slash = databasePath.rfind('/');
    const std::string folderPart =
        slash == std::string::npos ? std::string() : databasePath.substr(0, slash + 1);
    const std::string fileName =
        slash == std::string::npos ? databasePath : databasePath.substr(slash + 1);
    BackupPaths paths;
    paths.folder = folderPart + "backup";
    paths.backupFile = paths.folder + "/" + fileName;
    return paths;
}

std::string makeBackup(const std::string& databasePath, const BackupProgress& progress) {
    const BackupPaths paths = backupPathsFor(databasePath);
    if (databasePath.empty() || databasePath.back() == '/')
        return "no database file named in '" + databasePath + "'";
    if (::mkdir(paths.folder.c_str(), 0777) != 0 && errno != EEXIST)
        return systemError("cannot create", paths.folder);

    FileDescriptor input(::open(databasePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat source {};
    if (input.get() < 0 || ::fstat(input.get(), &source) != 0)
        return systemError("cannot read", databasePath);
    if (newestBackupHolds(paths, source))
        return std::string();
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);

    std::string temporary = paths.backupFile + ".XXXXXX";
    FileDescriptor target(::mkstemp(temporary.data()));
    if (target.get() < 0)
        return systemError("cannot create", paths.backupFile);
    std::string failure =
        copyInto(input.get(), databasePath, source, target.get(), temporary, progress);
    if (failure.empty())
        recordSource(input.get(), source, started, target.get());
    if (!target.close() && failure.empty())
        failure = systemError("cannot write", temporary);
    if (failure.empty())
        failure = keepReplacedCopy(paths, temporary);
    if (failure.empty() && std::rename(temporary.c_str(), paths.backupFile.c_str()) != 0)
        failure = systemError("cannot rename to", paths.backupFile);
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(paths.folder);
    return removeOldDatedCopies(paths);
}
