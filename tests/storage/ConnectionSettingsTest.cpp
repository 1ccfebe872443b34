// The settings every connection applies, on a real SQLite file: the
// durability pragmas leave a rollback journal and full sync, also on a file
// that a writer left in write-ahead-log mode.
#include "ConnectionSettings.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace rackbook::storage;
using testsupport::TempFolder;

namespace {

// Deleter that lets unique_ptr close the connection with sqlite3_close_v2.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// sqlite3_open_v2 can hand back a handle even when it fails, so the handle is owned before rc is
// checked and is closed either way; a failure is recorded without ending the test.
Database open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database owned(db);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errstr(rc);
    return owned;
}

// sqlite3_exec allocates the message only on error; sqlite3_free accepts null, so it is freed
// unconditionally.
void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

// Gives the first column of the first row as text, or an empty string when preparing fails or
// there is no row; sqlite3_finalize accepts a null statement.
std::string single(sqlite3* db, const char* sql) {
    std::string value;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

// The first connection leaves the file in write-ahead-log mode with syncing off, and WAL mode is
// kept in the file itself, so the second connection starts from it.
TEST(ConnectionSettings, LeaveARollbackJournalAndFullSync) {
    TempFolder folder;
    const std::string path = folder.file("stock.mdb");
    {
        Database db = open(path);
        exec(db.get(), "CREATE TABLE StockTable (Index_ID TEXT PRIMARY KEY)");
        exec(db.get(), "PRAGMA journal_mode=WAL");
        exec(db.get(), "PRAGMA synchronous=OFF");
        ASSERT_EQ(single(db.get(), "PRAGMA journal_mode"), "wal");
    }
    Database db = open(path);
    for (const char* pragma : kDurabilityPragmas)
        exec(db.get(), pragma);
    EXPECT_EQ(single(db.get(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(single(db.get(), "PRAGMA synchronous"), "2"); // FULL
    exec(db.get(), "INSERT INTO StockTable VALUES ('1_1_1')");
    // The connection is closed before listing the folder, so the check shows that no journal, -wal
    // or -shm file outlives it.
    db.reset();
    EXPECT_EQ(testsupport::folderEntries(folder.path()), (std::vector<std::string>{"stock.mdb"}));
}

// A lock held a little while is waited for, not reported at once as
// "database is locked".
TEST(ConnectionSettings, AWriterWaitsForALockWithinTheBusyTimeout) {
    // The holder takes the write lock with BEGIN IMMEDIATE before the thread starts, and the
    // thread commits after 300 ms, so the waiter's insert succeeds only if kBusyTimeoutMs lets it
    // wait longer than that.
    TempFolder folder;
    const std::string path = folder.file("stock.mdb");
    Database holder = open(path);
    exec(holder.get(), "CREATE TABLE StockTable (Index_ID TEXT PRIMARY KEY)");
    Database waiter = open(path);
    sqlite3_busy_timeout(waiter.get(), kBusyTimeoutMs);
    exec(holder.get(), "BEGIN IMMEDIATE");
    // The holder commits from a second thread while the waiter waits.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        exec(holder.get(), "COMMIT");
    });
    char* message = nullptr;
    int rc = sqlite3_exec(waiter.get(), "INSERT INTO StockTable VALUES ('1_1_1')", nullptr, nullptr,
                          &message);
    // Joined before rc is checked, so the thread has finished even when the insert failed.
    release.join();
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    // One row shows the insert landed after the holder's commit.
    EXPECT_EQ(single(waiter.get(), "SELECT count(*) FROM StockTable"), "1");
}

} // namespace
