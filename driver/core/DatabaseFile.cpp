// Opening a database file with the checks and settings of every connection.
#include "DatabaseFile.h"

#include "AccessFile.h"
#include "AccessFunctions.h"
#include "NoCaseCollation.h"
#include "SqliteHardening.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace mdblite {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3"; // followed by a NUL in the file

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

OpenResult failure(std::string cause) {
    OpenResult result;
    result.error = std::move(cause);
    return result;
}

// Reads up to `size` leading bytes; returns how many were read, -1 when the file
// cannot be read.
long readHeader(const std::string& path, char* buffer, long size) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    in.read(buffer, size);
    return static_cast<long>(in.gcount());
}

// Checks the file before SQLite sees it; an empty string when it may be opened.
std::string checkFile(const std::string& path) {
    if (path.empty())
        return "Cannot open the database: no file named (DBQ is empty)";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "Cannot open the database " + quoted(path) + ": the file does not exist";
        return "Cannot open the database " + quoted(path) + ": " + std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode))
        return "Cannot open the database " + quoted(path) + ": it is a folder, not a file";
    if (!S_ISREG(info.st_mode))
        return "Cannot open the database " + quoted(path) + ": it is not a regular file";
    char header[100];
    long length = readHeader(path, header, sizeof header);
    if (length < 0)
        return "Cannot open the database " + quoted(path) + ": the file cannot be read (" +
               std::strerror(errno) + ")";
    if (rackbook::storage::isAccessHeader(
            std::string_view(header, static_cast<std::size_t>(length))))
        return "Cannot open the database " + quoted(path) +
               ": it is a Microsoft Access (Jet) file, which this driver does not read; "
               "convert it into a database this driver opens with: rackbook-db import-mdb " +
               path + " NEW.mdb";
    if (length == 0)
        return "Cannot open the database " + quoted(path) + ": not a database (the file is empty)";
    if (length < 16 || std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0)
        return "Cannot open the database " + quoted(path) +
               ": not a database (the file is not an SQLite database)";
    return {};
}

// Runs a statement whose result rows, if any, are not needed.
int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The cause of a failed setup statement; closes the connection.
std::string failedSetup(sqlite3* db, int rc, const std::string& path) {
    std::string cause = sqlite3_errmsg(db);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        cause = "not a database (" + cause + ")";
    sqlite3_close_v2(db);
    return "Cannot open the database " + quoted(path) + ": " + cause;
}

} // namespace

OpenResult openDatabaseFile(const std::string& path) {
    std::string problem = checkFile(path);
    if (!problem.empty())
        return failure(problem);

    sqlite3* db = nullptr;
    // The driver serialises the calls on a connection itself (one lock per ODBC
    // call rather than one per SQLite call).
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string cause = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return failure("Cannot open the database " + quoted(path) + ": " + cause);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, rackbook::storage::kBusyTimeoutMs);
    // A "name" that names no column is an error, not a text (SQLite's
    // double-quoted string literals would let a misspelt [name] compare as text).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Text compares without regard to case beyond ASCII too, in the columns
    // and indexes that say COLLATE NOCASE and wherever the translator says
    // it; and the Access functions the translator writes as mdb_*.
    rc = text::registerNoCaseCollation(db);
    if (rc == SQLITE_OK)
        rc = registerAccessFunctions(db);
    if (rc != SQLITE_OK) {
        std::string cause = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return failure("Cannot open the database " + quoted(path) + ": " + cause);
    }
    // The file and the statements may come from anyone: the settings go on
    // before anything reads the file.
    rc = hardenSqliteConnection(db);
    if (rc != SQLITE_OK)
        return failure(failedSetup(db, rc, path));

    // Reading the schema proves the file is a sound database; then the
    // durability every connection has.
    rc = execute(db, "SELECT count(*) FROM sqlite_master");
    for (const char* pragma : rackbook::storage::kDurabilityPragmas) {
        if (rc == SQLITE_OK)
            rc = execute(db, pragma);
    }
    if (rc != SQLITE_OK)
        return failure(failedSetup(db, rc, path));
    OpenResult result;
    result.db = db;
    return result;
}

} // namespace mdblite
