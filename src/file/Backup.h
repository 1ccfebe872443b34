// The backup copies that every open makes, in the folder `backup` beside the
// database.  <name> there is always the newest copy, whole: the new copy is
// written under a temporary name and renamed over it only when complete.
// The copy it replaces is kept as <stem>-YYYYMMDD-HHMMSS<ext> (the time it
// was made) when its bytes differ from the new one; the ten most recent of
// these dated copies are kept.
//
// A copy costs next to nothing: on a file system that shares blocks between
// files (btrfs, XFS) it is a clone, and an open of a database that has not
// changed since its newest copy copies nothing at all.  The newest copy
// records, in an extended attribute of its own (user.rackbook.source), the
// database's device, inode, size and modification time (to the nanosecond)
// when it was copied, and its own modification time; while all of them
// still hold, the newest copy is the database's bytes and stands for the
// open.  A database changed within three seconds before its copy began is
// not recorded (a file system keeps modification times in steps, so a
// change right after the copy could leave the time as it was): the next
// open copies it again.
//
// On Windows the system copies the file (CopyFileExW) and every open makes
// a copy (there are no extended attributes to keep the record in); paths
// go to the wide-character calls.  BackupPosix.cpp and BackupWindows.cpp are
// the two sides; the names of the copies (Backup.cpp) are the same on both.
#pragma once

#include <ctime>
#include <functional>
#include <string>

// Where a database path splits: the folder part up to and including its last
// '/' (on Windows '/' or '\\'; empty when there is none) and the file name
// after it; on Windows the backup file joins with '\\'.
struct BackupPaths {
    std::string folder;     // "<folder part>backup"
    std::string backupFile; // "<folder part>backup/<file name>"
};
BackupPaths backupPathsFor(const std::string& databasePath);

// How many dated copies of one database the backup folder keeps.
constexpr int kKeptDatedBackups = 10;

// The dated name of a copy of `fileName` made at `made` (local time):
// "stock.mdb" at 2008-12-14 09:05:03 gives "stock-20081214-090503.mdb".
// A second copy within the same second adds "-2", "-3", ... (`sameSecond`)
// before the extension.  A name without extension (or with a leading dot
// only) gets none.
std::string datedBackupName(const std::string& fileName, std::time_t made, int sameSecond = 1);

// True when `name` is a dated copy of `fileName` as datedBackupName makes
// them; `order` then receives a text that sorts the copies from the oldest
// to the most recent.
bool isDatedBackupOf(const std::string& name, const std::string& fileName, std::string* order);

// Told how far a copy has come (0 to 1), now and then while it runs.
using BackupProgress = std::function<void(double fraction)>;

// Copies the database to its backup file, creating the backup folder when it
// is missing, keeps the replaced copy under its dated name when it differs,
// and removes the dated copies beyond the ten most recent; copies nothing
// when the newest copy records the database as it is now.  Returns the
// empty text on success, otherwise a one-line reason.  Whatever fails, and
// wherever the process is stopped, the earlier backup stays whole (under
// <name> or its dated name) and no partial copy takes its place.
std::string makeBackup(const std::string& databasePath, const BackupProgress& progress = {});
