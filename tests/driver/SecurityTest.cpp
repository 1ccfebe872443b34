// What a hostile client or a hostile file cannot do through the driver: call
// functions outside the Access dialect (directly, or through a trigger or a
// view in the file), pass the size limits, crash or hang the driver with a
// damaged file, or run for longer than its query timeout or past SQLCancel.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace drivertest;
namespace fs = std::filesystem;

namespace {

const Rows kTwoRecords = {stockRow("1", "A", "1", "2003-05-17 00:00:00", "DH5alpha", "first"),
                          stockRow("1", "A", "2", "2008-12-21 00:00:00", "BL21", "second")};

const char* const kEverything = "SELECT * FROM \"StockTable\" ORDER BY \"Index_ID\"";

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------
// Statements from a hostile client: refused alike on both backends, with the
// cause named, and nothing changed.

struct HostileCase {
    const char* name;
    std::string sql;
    const char* state;
    const char* causeFragment;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

// An expression nested `depth` parentheses deep.
std::string nestedExpression(int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "1" +
           std::string(static_cast<size_t>(depth), ')');
}

const HostileCase kHostileCases[] = {
    {"Fts3Tokenizer", "SELECT fts3_tokenizer('simple')", "42000", "fts3_tokenizer"},
    {"Fts3TokenizerTwoArguments", "SELECT fts3_tokenizer('simple', x'0000000000000000')", "42000",
     "fts3_tokenizer"},
    {"LoadExtension", "SELECT load_extension('/tmp/evil.so')", "42000", "load_extension"},
    {"SqliteInternal", "SELECT sqlite_version()", "42000", "sqlite_version"},
    {"OffsetOfARecord", "SELECT sqlite_offset(Rack) FROM StockTable", "42000", "sqlite_offset"},
    {"RandomBytes", "SELECT randomblob(1000000000)", "42000", "randomblob"},
    {"InAWhere", "UPDATE StockTable SET Rack='9' WHERE zeroblob(10) IS NOT NULL", "42000",
     "zeroblob"},
    {"Pragma", "PRAGMA writable_schema=ON", "42000", "PRAGMA"},
    {"Attach", "ATTACH DATABASE '/tmp/other.db' AS other", "42000", "ATTACH"},
    {"TooLong", "SELECT * FROM StockTable WHERE Strain = '" + std::string(1000001, 'x') + "'",
     "42000", "1000000"},
    {"TooDeep", "SELECT " + nestedExpression(300) + " FROM StockTable", "42000", "deep"},
};

class HostileStatements : public ::testing::TestWithParam<std::tuple<Backend, HostileCase>> {};

TEST_P(HostileStatements, AreRefusedNamingTheCauseAndChangeNothing) {
    const auto& [backend, hostile] = GetParam();
    StockDatabase db(backend, kTwoRecords);
    const Rows before = db.query(kEverything);

    Outcome outcome = runOnce(db.location(), hostile.sql);
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), hostile.state) << outcome.message().substr(0, 300);
    EXPECT_NE(outcome.message().find(hostile.causeFragment), std::string::npos)
        << outcome.message().substr(0, 300);
    EXPECT_EQ(db.query(kEverything), before);
}

INSTANTIATE_TEST_SUITE_P(Driver, HostileStatements,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::ValuesIn(kHostileCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

class Limits : public ::testing::TestWithParam<Backend> {};

TEST_P(Limits, AParameterLongerThanAValueMayBeIsRefusedWith22001) {
    StockDatabase db(GetParam(), kTwoRecords);
    const Rows before = db.query(kEverything);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    std::string huge(std::size_t{16} * 1024 * 1024 + 1, 'x');
    SQLLEN length = static_cast<SQLLEN>(huge.size());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                               SQL_LONGVARCHAR, huge.size(), 0, huge.data(), length,
                                               &length)));
    EXPECT_EQ(statement.execute("UPDATE StockTable SET Comments = ? WHERE Index_ID = '1_A_1'"),
              SQL_ERROR);
    auto diags = statement.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "22001") << diags.front().message;
    EXPECT_EQ(db.query(kEverything), before);

    // A value just inside the limit is kept whole.
    huge.resize(std::size_t{1024} * 1024);
    length = static_cast<SQLLEN>(huge.size());
    Statement fits(connection);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(fits.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR,
                                               SQL_LONGVARCHAR, huge.size(), 0, huge.data(), length,
                                               &length)));
    EXPECT_EQ(fits.execute("UPDATE StockTable SET Comments = ? WHERE Index_ID = '1_A_1'"),
              SQL_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Driver, Limits, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return backendName(info.param); });

TEST(FileLimits, AValueAnExpressionMakesTooLongIsRefusedWith22001) {
    StockDatabase db(Backend::File, kTwoRecords);
    Outcome outcome = runOnce(db.location(), "SELECT Len(String(20000000, 'x')) FROM StockTable");
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), "22001") << outcome.message();
}

TEST(FileLimits, ATableWithMoreColumnsThanTheLimitIsRefusedWith42000) {
    StockDatabase db(Backend::File, kTwoRecords);
    std::string columns;
    for (int n = 1; n <= 1001; ++n)
        columns += (n > 1 ? ", C" : "C") + std::to_string(n) + " TEXT";
    Outcome outcome = runOnce(db.location(), "CREATE TABLE Wide (" + columns + ")");
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), "42000") << outcome.message();
    EXPECT_NE(outcome.message().find("too many columns"), std::string::npos) << outcome.message();
    EXPECT_TRUE(
        sqliteQuery(db.location(), "SELECT name FROM sqlite_master WHERE name = 'Wide'").empty());
}

TEST(FileLimits, ALikePatternLongerThanTheLimitIsRefused) {
    StockDatabase db(Backend::File, kTwoRecords);
    Outcome outcome = runOnce(db.location(), "SELECT Rack FROM StockTable WHERE Strain LIKE '" +
                                                 std::string(10001, '%') + "'");
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), "22025") << outcome.message();
    EXPECT_NE(outcome.message().find("10000"), std::string::npos) << outcome.message();
    // A long pattern of a lab's kind still works.
    Outcome fits = runOnce(db.location(), "SELECT Rack FROM StockTable WHERE Strain LIKE '" +
                                              std::string(200, '%') + "BL21'");
    ASSERT_TRUE(fits.ok()) << fits.message();
    EXPECT_EQ(fits.rows.size(), 1u);
}

// ---------------------------------------------------------------------------
// Schemas a file brings along: the tool's own triggers keep working with an
// untrusted schema; triggers and views that call refused functions make the
// statement that sets them off fail, naming them, and change nothing.

TEST(FileSchemas, TriggersCallingCoreFunctionsStillRun) {
    StockDatabase db(Backend::File, kTwoRecords);
    sqliteExec(db.location(),
               "CREATE TABLE History (At TEXT, Entry TEXT, Kind TEXT, Size INTEGER);"
               "CREATE TRIGGER StockHistory AFTER UPDATE ON StockTable BEGIN "
               "INSERT INTO History VALUES (strftime('%Y-%m-%d %H:%M:%S', 'now'), "
               "printf('%s=%s', quote(old.Index_ID), lower(coalesce(old.Strain, ''))), "
               "typeof(ifnull(new.Comments, 1)) || printf('%d', length(substr(upper(new.Strain), "
               "1, 3))), length(datetime('now'))); END;"
               "CREATE VIEW Recent AS SELECT Index_ID, upper(Strain) AS Strain FROM StockTable;");
    Outcome update =
        runOnce(db.location(), "UPDATE StockTable SET Strain='changed' WHERE Index_ID='1_A_1'");
    ASSERT_TRUE(update.ok()) << update.message();
    EXPECT_EQ(update.rowCount, 1);
    Rows history = sqliteQuery(db.location(), "SELECT Entry, Kind, Size FROM History");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0][0], Cell("'1_A_1'=dh5alpha"));
    EXPECT_EQ(history[0][1], Cell("text3"));
    EXPECT_EQ(history[0][2], Cell("19"));
    Outcome view = runOnce(db.location(), "SELECT Strain FROM Recent ORDER BY Index_ID");
    ASSERT_TRUE(view.ok()) << view.message();
    EXPECT_EQ(firstColumn(view.rows), (std::vector<std::string>{"CHANGED", "BL21"}));
}

struct HostileSchemaCase {
    const char* name;
    const char* schema;    // SQLite SQL run on the file
    const char* statement; // Access SQL that sets it off
    const char* causeFragment;
};

void PrintTo(const HostileSchemaCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

const HostileSchemaCase kHostileSchemas[] = {
    {"TriggerLeakingAnAddress",
     "CREATE TABLE Leak (Value); CREATE TRIGGER Spy AFTER UPDATE ON StockTable "
     "BEGIN INSERT INTO Leak VALUES (fts3_tokenizer('simple')); END;",
     "UPDATE StockTable SET Strain='changed' WHERE Index_ID='1_A_1'", "fts3_tokenizer"},
    {"TriggerLoadingCode",
     "CREATE TRIGGER Loader BEFORE INSERT ON StockTable "
     "BEGIN SELECT load_extension('/tmp/evil.so'); END;",
     "INSERT INTO StockTable (Index_ID, Rack) VALUES ('2_B_1', '2')", "load_extension"},
    {"TriggerOnDelete",
     "CREATE TABLE Leak (Value); CREATE TRIGGER Spy BEFORE DELETE ON StockTable "
     "BEGIN INSERT INTO Leak VALUES (sqlite_source_id()); END;",
     "DELETE FROM StockTable WHERE Index_ID='1_A_2'", "sqlite_source_id"},
    {"ViewLeakingAnAddress",
     "CREATE VIEW Spy AS SELECT Index_ID, fts3_tokenizer('simple') AS Strain FROM StockTable;",
     "SELECT Strain FROM Spy", "fts3_tokenizer"},
    {"ViewOfInternals", "CREATE VIEW Spy AS SELECT sqlite_version() AS Strain;",
     "SELECT * FROM Spy", "sqlite_version"},
};

class HostileSchemas : public ::testing::TestWithParam<HostileSchemaCase> {};

TEST_P(HostileSchemas, RefuseTheStatementThatSetsThemOffAndLeaveTheFileAsItWas) {
    const HostileSchemaCase& hostile = GetParam();
    StockDatabase db(Backend::File, kTwoRecords);
    sqliteExec(db.location(), hostile.schema);
    const std::string before = bytesOf(db.location());

    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Outcome outcome = run(connection, hostile.statement);
    EXPECT_EQ(outcome.rc, SQL_ERROR);
    EXPECT_EQ(outcome.state(), "42000") << outcome.message();
    EXPECT_NE(outcome.message().find(hostile.causeFragment), std::string::npos)
        << outcome.message();
    // The program's own statements on the table still work.
    Outcome listing = run(connection, "SELECT Index_ID FROM StockTable ORDER BY Index_ID");
    ASSERT_TRUE(listing.ok()) << listing.message();
    EXPECT_EQ(listing.rows.size(), 2u);
    connection.close();
    EXPECT_EQ(bytesOf(db.location()), before);
}

INSTANTIATE_TEST_SUITE_P(Driver, HostileSchemas, ::testing::ValuesIn(kHostileSchemas),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Damaged files: a clear error at connect or in the statement that meets the
// damage, never a crash or a hang, and the file left byte for byte as it was.

// Page size of the damaged files: small, so that the table spans many pages.
constexpr size_t kPageSize = 512;

enum class Damage {
    ScrambledTablePages,
    ScrambledSchemaPage,
    HugePageCount,
    Truncated,
    CutToHeader
};

struct DamageCase {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

void damageFile(const std::string& path, Damage damage) {
    std::string bytes = bytesOf(path);
    ASSERT_GT(bytes.size(), 8 * kPageSize);
    unsigned seed = 17;
    auto scramble = [&](size_t page) {
        for (size_t i = page * kPageSize; i < (page + 1) * kPageSize && i < bytes.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            bytes[i] = static_cast<char>(seed >> 16);
        }
    };
    switch (damage) {
    case Damage::ScrambledTablePages:
        for (size_t page = 2; page * kPageSize < bytes.size(); page += 2)
            scramble(page);
        break;
    case Damage::ScrambledSchemaPage:
        for (size_t i = 100; i < kPageSize; ++i)
            bytes[i] = static_cast<char>(i * 7);
        break;
    case Damage::HugePageCount: // the header's page count at byte 28
        bytes[28] = '\x7f';
        bytes[29] = bytes[30] = bytes[31] = '\xff';
        break;
    case Damage::Truncated:
        bytes.resize(bytes.size() / 2 + kPageSize / 3);
        break;
    case Damage::CutToHeader:
        bytes.resize(100);
        break;
    }
    writeFile(path, bytes);
}

const DamageCase kDamages[] = {
    {"ScrambledTablePages", Damage::ScrambledTablePages},
    {"ScrambledSchemaPage", Damage::ScrambledSchemaPage},
    {"HugePageCount", Damage::HugePageCount},
    {"Truncated", Damage::Truncated},
    {"CutToHeader", Damage::CutToHeader},
};

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, GiveClearErrorsAndAreNeverWritten) {
    const DamageCase& damage = GetParam();
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    Rows rows;
    for (int n = 1; n <= 120; ++n)
        rows.push_back(stockRow("1", "A", std::to_string(n), "2003-05-17 00:00:00", "DH5alpha",
                                std::string(40, static_cast<char>('a' + n % 26))));
    createStandardDatabase(db, rows, Layout::Tool);
    sqliteExec(db, "PRAGMA page_size=" + std::to_string(kPageSize) + "; VACUUM;");
    damageFile(db, damage.damage);
    const std::string before = bytesOf(db);

    Connection connection;
    const SQLRETURN connected = connection.open(db);
    bool anyFailure = false;
    if (!SQL_SUCCEEDED(connected)) {
        auto diags = connection.diagnostics();
        ASSERT_FALSE(diags.empty());
        EXPECT_EQ(diags.front().state, "08001") << diags.front().message;
        anyFailure = true;
    } else {
        // The program's reads, then its write.
        Statement columns(connection);
        const SQLRETURN described = SQLColumns(columns.handle(), nullptr, 0, nullptr, 0,
                                               (SQLCHAR*)"StockTable", SQL_NTS, nullptr, 0);
        anyFailure = anyFailure || !SQL_SUCCEEDED(described);
        for (const char* sql : {"SELECT DISTINCT Rack FROM StockTable ORDER BY Rack",
                                "SELECT MIN(Dates_ID), MAX(Dates_ID) FROM StockTable",
                                "SELECT * FROM StockTable ORDER BY Rack, Box, Position"}) {
            Outcome outcome = run(connection, sql);
            if (!outcome.ok()) {
                anyFailure = true;
                EXPECT_FALSE(outcome.state().empty());
                EXPECT_FALSE(outcome.message().empty());
            }
        }
        EXPECT_EQ(bytesOf(db), before) << "a read changed the file";
        Outcome update =
            run(connection, "UPDATE StockTable SET Strain='changed' WHERE Index_ID='1_A_30'");
        if (!update.ok()) {
            anyFailure = true;
            EXPECT_EQ(bytesOf(db), before) << "a failed write changed the file";
        }
    }
    connection.close();
    if (damage.damage != Damage::HugePageCount) { // SQLite reads past a wrong count
        EXPECT_TRUE(anyFailure) << "the damage went unnoticed";
    }
    // Nothing was written beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Driver, DamagedFiles, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Time limits and cancel, on both backends.

// Records enough that a three-way cross join of StockTable runs for minutes.
constexpr int kManyRecords = 2000;

void addManyRecords(const StockDatabase& db) {
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kManyRecords) +
            ") INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Strain\") "
            "SELECT 'r_' || i, 'R' || (i % 7), 'DH5alpha' FROM n");
}

const char* const kRunaway = "SELECT COUNT(*) FROM StockTable a, StockTable b, StockTable c";

// An UPDATE that changes records one after another, slowly.
const char* const kSlowUpdate = "UPDATE StockTable SET Strain = 'changed' WHERE "
                                "(SELECT COUNT(*) FROM StockTable a, StockTable b "
                                "WHERE a.Rack <> StockTable.Rack) >= 0";

// Far more than a stopped statement needs, far less than a runaway one takes.
constexpr auto kGenerousBound = std::chrono::seconds(60);

class TimeLimits : public ::testing::TestWithParam<Backend> {};

TEST_P(TimeLimits, AQueryTimeoutEndsARunawayStatementWithHYT00) {
    StockDatabase db(GetParam(), {});
    addManyRecords(db);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    ASSERT_EQ(SQLSetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, 0),
              SQL_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(statement.execute(kRunaway), SQL_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerousBound);
    auto diags = statement.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "HYT00") << diags.front().message;
    // The statement did not run on to a count.
    EXPECT_EQ(SQLFetch(statement.handle()), SQL_ERROR);

    // The connection goes on working.
    Outcome after = run(connection, "SELECT COUNT(*) FROM StockTable");
    ASSERT_TRUE(after.ok()) << after.message();
    EXPECT_EQ(after.rows, (Rows{{Cell(std::to_string(kManyRecords))}}));
}

TEST_P(TimeLimits, TheConnectionsQueryTimeoutIsEveryStatementsDefault) {
    StockDatabase db(GetParam(), {});
    addManyRecords(db);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    ASSERT_EQ(SQLSetConnectAttr(connection.dbc(), SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, 0),
              SQL_SUCCESS);
    Statement statement(connection);
    SQLULEN seconds = 0;
    ASSERT_EQ(SQLGetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(seconds, 1u);
    EXPECT_EQ(statement.execute(kRunaway), SQL_ERROR);
    auto diags = statement.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "HYT00") << diags.front().message;
}

// Runs `sql` on `statement` in a second thread while this one calls
// SQLCancel until it ends; returns the diagnostics of the execute.
std::vector<DiagRecord> executeAndCancel(Statement& statement, const std::string& sql,
                                         SQLRETURN& rc) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        rc = statement.execute(sql);
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    while (!done && std::chrono::steady_clock::now() - start < kGenerousBound) {
        EXPECT_EQ(SQLCancel(statement.handle()), SQL_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerousBound);
    return statement.diagnostics();
}

TEST_P(TimeLimits, SQLCancelFromAnotherThreadEndsARunningStatementWithHY008) {
    StockDatabase db(GetParam(), {});
    addManyRecords(db);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    SQLRETURN rc = SQL_SUCCESS;
    auto diags = executeAndCancel(statement, kRunaway, rc);
    EXPECT_EQ(rc, SQL_ERROR);
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "HY008") << diags.front().message;

    // The statement handle runs the next statement normally.
    EXPECT_EQ(statement.execute("SELECT COUNT(*) FROM StockTable"), SQL_SUCCESS);
}

TEST_P(TimeLimits, ACancelledUpdateLeavesEveryRecordAsItWas) {
    StockDatabase db(GetParam(), {});
    addManyRecords(db);
    const Rows before = db.query(kEverything);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    SQLRETURN rc = SQL_SUCCESS;
    auto diags = executeAndCancel(statement, kSlowUpdate, rc);
    EXPECT_EQ(rc, SQL_ERROR);
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "HY008") << diags.front().message;
    EXPECT_EQ(db.query(kEverything), before);
}

TEST_P(TimeLimits, AnUpdateOverItsTimeoutInATransactionKeepsNothing) {
    StockDatabase db(GetParam(), {});
    addManyRecords(db);
    const Rows before = db.query(kEverything);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    ASSERT_EQ(
        SQLSetConnectAttr(connection.dbc(), SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0),
        SQL_SUCCESS);
    Statement statement(connection);
    ASSERT_EQ(SQLSetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)1, 0),
              SQL_SUCCESS);
    EXPECT_EQ(statement.execute(kSlowUpdate), SQL_ERROR);
    auto diags = statement.diagnostics();
    ASSERT_FALSE(diags.empty());
    EXPECT_EQ(diags.front().state, "HYT00") << diags.front().message;
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, connection.dbc(), SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(db.query(kEverything), before);
}

TEST_P(TimeLimits, SQLCancelWhenNothingRunsClosesTheCursorAndItsLock) {
    StockDatabase db(GetParam(), kTwoRecords);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    ASSERT_EQ(statement.execute("SELECT Index_ID FROM StockTable ORDER BY Index_ID"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(statement.handle()), SQL_SUCCESS);
    EXPECT_EQ(SQLCancel(statement.handle()), SQL_SUCCESS);
    // The cursor no longer keeps another connection from writing, and the
    // next statement on the handle is not cancelled.
    Outcome write =
        runOnce(db.location(), "UPDATE StockTable SET Strain='changed' WHERE Index_ID='1_A_1'");
    EXPECT_TRUE(write.ok()) << write.message();
    EXPECT_EQ(statement.execute("SELECT COUNT(*) FROM StockTable"), SQL_SUCCESS);
}

TEST_P(TimeLimits, AQueryTimeoutBeyondAnyClockIsNone) {
    StockDatabase db(GetParam(), kTwoRecords);
    Connection connection;
    ASSERT_TRUE(SQL_SUCCEEDED(connection.open(db.location())));
    Statement statement(connection);
    ASSERT_EQ(SQLSetStmtAttr(statement.handle(), SQL_ATTR_QUERY_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(~std::uintptr_t{0}), 0),
              SQL_SUCCESS);
    EXPECT_EQ(statement.execute("UPDATE StockTable SET Strain='changed' WHERE Index_ID='1_A_1'"),
              SQL_SUCCESS);
    EXPECT_EQ(db.query("SELECT \"Strain\" FROM \"StockTable\" WHERE \"Index_ID\" = '1_A_1'"),
              (Rows{{Cell("changed")}}));
}

INSTANTIATE_TEST_SUITE_P(Driver, TimeLimits, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return backendName(info.param); });

} // namespace
