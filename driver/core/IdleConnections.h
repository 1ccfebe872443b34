// SQLite connections kept open for a while after their ODBC connection
// closed, so that the next connection to the same file in this process
// starts with the file's schema already read.
//
// A program that opens a connection for every operation (as the stock
// program does: a save, then a listing, each on a connection of its own)
// would otherwise make SQLite read and parse the whole schema each time:
// the table, its indexes and the history triggers, whose parsing costs more
// than the statements of a small save.
//
// A kept connection is handed out again only in the process that opened it,
// for the same path, while the path names the file it was opened on (device
// and inode) and nothing has written that file since it was kept (same size,
// modification and change times): a file written since by any other connection
// or program, replaced, rewritten or deleted is opened afresh. A write by
// another SQLite connection that the times cannot show (within one tick of a
// file system's coarse clock) is still found by SQLite's own check of the file
// change counter, as between any two connections. At most kIdleConnectionLimit
// connections are kept; the one kept longest is closed first, and the rest
// when the process ends.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace mdblite {

constexpr std::size_t kIdleConnectionLimit = 2;

// Which file a path names.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

// The file `path` names now; nothing when it cannot be found.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// An open SQLite connection and the file it was opened on (nothing when that
// is not known for sure: such a connection is never kept).
struct FileConnection {
    sqlite3* db = nullptr;
    std::optional<FileIdentity> file;
};

// Keeps `connection`, opened on `path`, for a later takeIdleConnection(path);
// or closes it when it may not be kept: a statement of it is not finalized,
// a transaction is open, its file is no longer the one at `path`, or this is
// not the process that opened it.
void keepIdleConnection(const std::string& path, FileConnection connection);

// A connection kept for `path` whose file is unchanged, now owned by the
// caller; db is null when there is none. A connection kept for `path` that
// may no longer be handed out is closed here.
FileConnection takeIdleConnection(const std::string& path);

} // namespace mdblite
