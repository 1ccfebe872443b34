// The connections kept between two ODBC connections; see IdleConnections.h.
#include "IdleConnections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace mdblite {

namespace {

// What changes with every write to a file.
struct WriteMarks {
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool operator==(const WriteMarks& a, const WriteMarks& b) {
    return a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

// The file at `path` with its write marks, when it is `file`.
std::optional<WriteMarks> marksIfSameFile(const std::string& path, const FileIdentity& file) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_dev != file.device || info.st_ino != file.inode)
        return std::nullopt;
    return WriteMarks{info.st_size, info.st_mtim, info.st_ctim};
}

struct IdleConnection {
    std::string path;
    FileIdentity file;
    WriteMarks marks; // when it was kept
    sqlite3* db = nullptr;
};

class IdlePool {
public:
    IdlePool() = default;
    IdlePool(const IdlePool&) = delete;
    IdlePool& operator=(const IdlePool&) = delete;
    ~IdlePool() {
        // At the end of the process: nothing is lost by closing, as no kept
        // connection holds a transaction.
        std::lock_guard<std::mutex> lock(mutex_);
        if (owner_ == ::getpid())
            for (IdleConnection& idle : idle_)
                sqlite3_close_v2(idle.db);
    }

    void keep(const std::string& path, const FileConnection& connection) {
        std::optional<WriteMarks> marks;
        if (connection.file && sqlite3_next_stmt(connection.db, nullptr) == nullptr &&
            sqlite3_get_autocommit(connection.db))
            marks = marksIfSameFile(path, *connection.file);
        std::lock_guard<std::mutex> lock(mutex_);
        forgetTheParentsConnections();
        if (!marks) {
            sqlite3_close_v2(connection.db);
            return;
        }
        if (idle_.size() >= kIdleConnectionLimit) {
            sqlite3_close_v2(idle_.front().db);
            idle_.erase(idle_.begin());
        }
        idle_.push_back({path, *connection.file, *marks, connection.db});
    }

    // The newest connection kept for `path` that may still be handed out.
    // Those kept for it that a later write has outdated are closed.
    FileConnection take(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        forgetTheParentsConnections();
        FileConnection found;
        for (std::size_t i = idle_.size(); i-- > 0;) {
            const IdleConnection& idle = idle_[i];
            if (idle.path != path)
                continue;
            const std::optional<WriteMarks> now = marksIfSameFile(path, idle.file);
            const bool current = now && *now == idle.marks;
            if (current && found.db)
                continue; // for another connection to the file
            if (current)
                found = {idle.db, idle.file};
            else
                sqlite3_close_v2(idle.db);
            idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return found;
    }

private:
    // In a child process, the connections the parent kept are forgotten,
    // neither used nor closed: SQLite connections do not cross a fork.
    void forgetTheParentsConnections() {
        const pid_t self = ::getpid();
        if (owner_ != self) {
            idle_.clear();
            owner_ = self;
        }
    }

    std::mutex mutex_;
    pid_t owner_ = ::getpid();
    std::vector<IdleConnection> idle_; // the one kept longest first
};

IdlePool& idlePool() {
    static IdlePool pool;
    return pool;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

void keepIdleConnection(const std::string& path, FileConnection connection) {
    idlePool().keep(path, connection);
}

FileConnection takeIdleConnection(const std::string& path) {
    return idlePool().take(path);
}

} // namespace mdblite
