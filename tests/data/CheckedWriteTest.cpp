// Check and write are one statement, on a file and on the tests' server: a
// save that must wait for another connection's lock on the record (the
// server's row lock, the file's write lock) finds, once that connection has
// committed its change, that the record is no longer as it was loaded, and
// writes nothing.  And the values as the listing reads them (long texts, a
// time of day, a fraction shown rounded, NULL) pass the check unchanged.
#include "PgServer.h"
#include "StockDatabase.h"
#include "TempFolder.h"

#include "browse/Listing.h"
#include "db/DbConnection.h"
#include "edit/SaveRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

const Texts kNames = {"Index_ID", "Rack",     "Box",    "Position", "Strain",
                      "Dates_ID", "Comments", "Volume", "Shelf",    "Ok"};
constexpr int kDate = 5;

const char* const kCreate =
    "CREATE TABLE StockTable (Index_ID TEXT(255) PRIMARY KEY NOT NULL, Rack TEXT, Box TEXT, "
    "Position TEXT, Strain TEXT, Dates_ID DATETIME, Comments MEMO, Volume DOUBLE, Shelf LONG, "
    "Ok YESNO)";

// A comment longer than any fetch buffer.
const std::string kLongComment(700, 'c');

const Texts kRecords = {
    "INSERT INTO StockTable VALUES ('R1_A_1', 'R1', 'A', '1', 'K12', #2003-05-17 14:30:00#, '" +
        kLongComment + "', 0.1 + 0.2, 12, True)",
    // Texts NULL (the listing shows no record without a date, and the save
    // writes an empty number as '', which a server refuses).
    "INSERT INTO StockTable (Index_ID, Rack, Box, Position, Dates_ID, Volume, Shelf) VALUES "
    "('R1_A_2', 'R1', 'A', '2', #2005-01-01#, -2.5E-7, 0)",
};

// A connection of its own through the driver manager and the driver.
class Connection {
public:
    explicit Connection(const std::string& location) : opened_(openConnection(location, "test")) {}
    bool ok() const { return opened_.connection.has_value(); }
    // Runs `sql`; true when it succeeded.
    bool run(const std::string& sql) {
        const SQLRETURN result =
            SQLExecDirect(opened_.connection->statement(),
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        SQLFreeStmt(opened_.connection->statement(), SQL_CLOSE);
        return succeeded(result);
    }
    void manualCommit() {
        SQLSetConnectAttr(opened_.connection->connection(), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    }
    void commit() { SQLEndTran(SQL_HANDLE_DBC, opened_.connection->connection(), SQL_COMMIT); }

private:
    OpenedConnection opened_;
};

class CheckedWrite : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        setenv("MDBLITE_TRACE", trace.c_str(), 1);
        if (GetParam() == "server") {
            database = std::make_unique<pgtest::TestDatabase>();
            location = database->uri();
        } else {
            location = folder.file("stock.mdb");
            testsupport::createStockDatabase(location, "Index_ID TEXT(255) PRIMARY KEY NOT NULL");
            testsupport::sqliteExec(location, "DROP TABLE StockTable");
        }
        Connection setup(location);
        ASSERT_TRUE(setup.ok());
        ASSERT_TRUE(setup.run(kCreate));
        for (const std::string& sql : kRecords)
            ASSERT_TRUE(setup.run(sql)) << sql;
    }
    void TearDown() override { unsetenv("MDBLITE_TRACE"); }

    // The records as the listing reads them.
    std::vector<LoadedRecord> listed() {
        std::vector<LoadedRecord> records;
        readListing(
            location, {}, "1800-01-01", "2500-12-31", kNames,
            [&](const std::vector<std::string_view>& texts, std::string_view timeOfDay) {
                records.push_back({Texts(texts.begin(), texts.end()), std::string(timeOfDay)});
            });
        return records;
    }

    LoadedRecord listedAt(const std::string& key) {
        for (const LoadedRecord& record : listed())
            if (record.texts.at(0) == key)
                return record;
        ADD_FAILURE() << key << " is not listed";
        return {};
    }

    // A save of `typed` over the record as `loaded`.
    SaveRequest request(const Texts& typed, const LoadedRecord& loaded) const {
        SaveRequest save;
        save.path = location;
        save.row = typed;
        save.columnNames = kNames;
        save.dateColumn = kDate;
        save.dateToWrite =
            typed[kDate] == loaded.texts[kDate] ? typed[kDate] + loaded.timeOfDay : typed[kDate];
        save.loaded = loaded;
        return save;
    }

    bool traced(const std::string& start) const {
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("exec " + start, 0) == 0)
                return true;
        return false;
    }

    testsupport::TempFolder folder;
    std::unique_ptr<pgtest::TestDatabase> database;
    std::string location;
    std::string trace = folder.file("trace.log");
};

TEST_P(CheckedWrite, ASaveWaitingForALockFindsTheChangeCommittedMeanwhile) {
    const LoadedRecord loaded = listedAt("R1_A_1");
    Texts typed = loaded.texts;
    typed[kDate] = "2008-12-21";

    // Another bench changes the strain and keeps its transaction open.
    Connection other(location);
    other.manualCommit();
    ASSERT_TRUE(other.run("UPDATE StockTable SET Strain = 'theirs' WHERE Index_ID = 'R1_A_1'"));

    std::atomic<bool> done{false};
    SaveOutcome saved;
    const SaveRequest save = request(typed, loaded);
    std::thread saving([&] {
        saved = saveRecord(save);
        done = true;
    });
    // The save reaches its UPDATE and waits there for the lock.
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        usleep(50 * 1000);
        waiting = traced("UPDATE StockTable SET") &&
                  (!database || database->query("SELECT count(*) FROM pg_locks WHERE NOT "
                                                "granted") == pgtest::Rows{{"1"}});
    }
    EXPECT_TRUE(waiting);
    usleep(300 * 1000);
    EXPECT_FALSE(done) << "the save did not wait for the other bench's lock";
    other.commit();
    saving.join();

    EXPECT_FALSE(saved.updated);
    EXPECT_FALSE(saved.alert) << *saved.alert;
    ASSERT_TRUE(saved.conflict);
    EXPECT_EQ(saved.conflict->kind, Whereabouts::Kind::Changed);
    EXPECT_EQ(saved.conflict->now.texts[4], "theirs");
    const LoadedRecord now = listedAt("R1_A_1");
    EXPECT_EQ(now.texts[4], "theirs");
    EXPECT_EQ(now.texts[kDate], "2003-05-17") << "nothing of the save was written";
}

// Every kind of value, as the listing shows it, passes the check: a save of
// a record loaded and left alone writes, and so does one with a change.
TEST_P(CheckedWrite, ValuesAsListedPassTheCheck) {
    const std::vector<LoadedRecord> records = {listedAt("R1_A_1"), listedAt("R1_A_2")};
    EXPECT_EQ(records[0].texts[6].size(), kLongComment.size());
    EXPECT_EQ(records[0].timeOfDay, " 14:30:00");
    for (const LoadedRecord& loaded : records) {
        SCOPED_TRACE(loaded.texts[0]);
        const SaveOutcome unchanged = saveRecord(request(loaded.texts, loaded));
        EXPECT_TRUE(unchanged.updated);
        EXPECT_FALSE(unchanged.conflict);
        EXPECT_FALSE(unchanged.alert);
    }
    // Saved once, the record holds what the save wrote; a record another
    // bench changed by case alone is not what was loaded.
    Connection other(location);
    ASSERT_TRUE(other.run("UPDATE StockTable SET Strain = 'k12' WHERE Index_ID = 'R1_A_1'"));
    const SaveOutcome stale = saveRecord(request(records[0].texts, records[0]));
    EXPECT_FALSE(stale.updated);
    ASSERT_TRUE(stale.conflict);
    EXPECT_EQ(stale.conflict->now.texts[4], "k12");
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckedWrite, ::testing::Values("file", "server"),
                         [](const auto& info) { return info.param; });

} // namespace
