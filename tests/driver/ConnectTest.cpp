// Opening a database with DBQ: an existing SQLite file opens read-write; every
// other path fails with 08001 and a message naming the path and the reason, and
// no file is ever created.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace drivertest;

namespace {

// Access files made by Microsoft Access (Jet 4 and ACE), in the shared test
// data beside the checkout.
const char* const kJetFile = RACKBOOK_TESTDATA "/DateTestDatabase.mdb";
// Each Access file is opened straight from the shared test data rather than copied into the temp
// folder, so its presence after the connect attempt is also checked against the state found before
// it.
const char* const kAceFile = RACKBOOK_TESTDATA "/ASampleDatabase.accdb";

// The native error that tells the refusal of an Access file from every other.
const long kAccessNative = 7001;

// One refused DBQ case: `name` becomes the test name, `makePath` builds the path and may create
// the object it names inside the test's folder, every fragment must appear in the first
// diagnostic's message, and `native` stays 0 except for the Access files.
struct RefusedPath {
    const char* name;
    std::function<std::string(const TempFolder&)> makePath;
    std::vector<std::string> messageFragments; // besides the path itself
    long native = 0;
};

std::string missing(const TempFolder& folder) {
    return folder.file("missing.mdb");
}

// Nothing is created, and the message check for the path itself is skipped for this case because
// an empty string is found in any message.
std::string emptyPath(const TempFolder&) {
    return "";
}

// A directory carrying a database file name, so only a check of what the path is can refuse it.
std::string aFolder(const TempFolder& folder) {
    std::filesystem::create_directory(folder.file("folder.mdb"));
    return folder.file("folder.mdb");
}

std::string textFile(const TempFolder& folder) {
    writeFile(folder.file("notes.mdb"), "Rack,Box\n1,A\nthis is not a database at all\n");
    return folder.file("notes.mdb");
}

std::string emptyFile(const TempFolder& folder) {
    writeFile(folder.file("empty.mdb"), "");
    return folder.file("empty.mdb");
}

// Sixteen bytes of the SQLite header string with its terminating NUL, which the length argument
// keeps, then 4080 filler bytes, 4096 in all: the header looks right but the rest is not a valid
// database.
std::string damagedDatabase(const TempFolder& folder) {
    std::string bytes("SQLite format 3\0", 16);
    bytes += std::string(4080, '\x5a');
    writeFile(folder.file("damaged.mdb"), bytes);
    return folder.file("damaged.mdb");
}

// Neither the file nor any of its parent folders exist.
std::string missingFolder(const TempFolder& folder) {
    return folder.file("no/such/folder/stock.mdb");
}

std::string jetFile(const TempFolder&) {
    return kJetFile;
}

std::string aceFile(const TempFolder&) {
    return kAceFile;
}

class ConnectRefusal : public ::testing::TestWithParam<RefusedPath> {};

// Existence is recorded before the connect, so the last check catches a created file for the
// missing paths and still passes for the folder and files that existed already.
TEST_P(ConnectRefusal, Fails08001NamingPathAndReason) {
    TempFolder folder;
    const std::string path = GetParam().makePath(folder);
    const bool existedBefore = std::filesystem::exists(path);

    Connection connection;
    EXPECT_EQ(connection.open(path), SQL_ERROR);
    auto diags = connection.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags[0].state, "08001");
    EXPECT_EQ(diags[0].native, GetParam().native) << diags[0].message;
    const std::string& message = diags[0].message;
    // Skipped for the empty path because find("") matches at position 0 in every message.
    if (!path.empty()) {
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    for (const std::string& fragment : GetParam().messageFragments)
        EXPECT_NE(message.find(fragment), std::string::npos) << message;
    EXPECT_EQ(std::filesystem::exists(path), existedBefore) << "the connect created " << path;
}

// The name lambda turns each case into its test name, e.g. Driver/ConnectRefusal.MissingFile; only
// the two Access cases pass a fourth field, so the rest expect native 0.
INSTANTIATE_TEST_SUITE_P(
    Driver, ConnectRefusal,
    ::testing::Values(RefusedPath{"MissingFile", missing, {"does not exist"}},
                      RefusedPath{"MissingFolder", missingFolder, {"does not exist"}},
                      RefusedPath{"EmptyPath", emptyPath, {"DBQ is empty"}},
                      RefusedPath{"Folder", aFolder, {"folder"}},
                      RefusedPath{"TextFile", textFile, {"not a database"}},
                      RefusedPath{"EmptyFile", emptyFile, {"not a database", "empty"}},
                      RefusedPath{"DamagedDatabase", damagedDatabase, {"not a database"}},
                      RefusedPath{"AccessJetFile",
                                  jetFile,
                                  {"Microsoft Access", "rackbook-db import-mdb", "NEW.mdb"},
                                  kAccessNative},
                      RefusedPath{"AccessAceFile",
                                  aceFile,
                                  {"Microsoft Access", "rackbook-db import-mdb"},
                                  kAccessNative}),
    [](const auto& info) { return std::string(info.param.name); });

// The DELETE must report one row, the one seeded, which shows the connection can write.
TEST(Connect, OpensAnExistingDatabaseReadWrite) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
    Connection connection;
    ASSERT_EQ(connection.open(db), SQL_SUCCESS) << connection.diagnostics().at(0).message;
    Outcome outcome = run(connection, "DELETE FROM StockTable");
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    EXPECT_EQ(outcome.rowCount, 1);
}

TEST(Connect, TurnsAWriteAheadLogDatabaseIntoARollbackJournal) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});
    sqliteExec(db, "PRAGMA journal_mode=WAL");
    ASSERT_EQ(sqliteQuery(db, "PRAGMA journal_mode"), (Rows{{"wal"}}));
    {
        Connection connection;
        ASSERT_EQ(connection.open(db), SQL_SUCCESS);
        ASSERT_TRUE(run(connection, "DELETE FROM StockTable").ok());
    }
    EXPECT_EQ(sqliteQuery(db, "PRAGMA journal_mode"), (Rows{{"delete"}}));
    EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
}

// Calls SQLDriverConnect directly, with DRIVER first and unbraced, and a 1024-byte buffer for the
// completed string, which must contain DBQ= and the path.
TEST(Connect, AcceptsTheDriverNameWithoutBracesAndReturnsTheConnectionString) {
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {});
    Connection connection;
    std::string text = "DRIVER=Microsoft Access Driver (*.mdb);DBQ=" + db;
    SQLCHAR out[1024];
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLDriverConnect(connection.dbc(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                               SQL_NTS, out, sizeof out, &length, SQL_DRIVER_NOPROMPT),
              SQL_SUCCESS);
    EXPECT_NE(std::string(reinterpret_cast<char*>(out)).find("DBQ=" + db), std::string::npos);
    // Connection::close disconnects only after its own open succeeded, so a connect made outside
    // open must be closed here.
    SQLDisconnect(connection.dbc());
}

} // namespace
