// The history of StockTable under a writer killed at random points of a loop
// of saves, inserts and deletes, on a file and on a server: every time, the
// history replayed gives exactly the records the table holds (a change and
// its entry are committed together or not at all), and every change the
// driver made names its writer.
#include "ChildProcess.h"
#include "DriverTestSupport.h"
#include "FaultRecords.h"
#include "StockHistory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <random>

using namespace drivertest;
using faulttest::ChildProcess;

namespace {

using Records = std::map<std::string, std::string>; // key -> the record as JSON

// The records as the history keeps them, read from the table itself.
Records tableRecords(const StockDatabase& db) {
    std::string sql;
    if (db.backend() == Backend::File) {
        sql = "SELECT \"Index_ID\", " +
              mdblite::history::sqliteRecordExpression(stockColumns(), "\"StockTable\"") +
              " FROM \"StockTable\"";
    } else {
        sql = "SELECT \"Index_ID\", row_to_json(t)::text FROM \"StockTable\" t";
    }
    Records records;
    for (const Row& row : db.query(sql))
        records[*row[0]] = *row[1];
    return records;
}

struct Replayed {
    Records records;
    std::size_t entries = 0;
    std::size_t withoutWriter = 0;
    std::vector<std::string> otherWriters;
};

// The records the history leaves when replayed from its first entry.
Replayed replayHistory(const StockDatabase& db) {
    Replayed replayed;
    for (const Row& row : db.query("SELECT \"KeyBefore\", \"KeyAfter\", \"RecordAfter\", "
                                   "\"ChangedBy\" FROM \"StockHistory\" ORDER BY \"History_ID\"")) {
        ++replayed.entries;
        if (row[0])
            replayed.records.erase(*row[0]);
        if (row[1])
            replayed.records[*row[1]] = *row[2];
        if (!row[3])
            ++replayed.withoutWriter;
        else if (*row[3] != mdblite::history::currentWho())
            replayed.otherWriters.push_back(*row[3]);
    }
    return replayed;
}

class KilledHistoryWriter : public ::testing::TestWithParam<Backend> {};

TEST_P(KilledHistoryWriter, TheRecordsAndTheirHistoryAlwaysAgree) {
    StockDatabase db(GetParam(), {});
    // The first two records come around the driver: kept without a writer.
    db.exec("INSERT INTO \"StockTable\" (\"Index_ID\", \"Strain\", \"Comments\") VALUES "
            "('L_1_1', '0', '" +
            faulttest::commentFor(0, faulttest::kLongComment) +
            "'); INSERT INTO \"StockTable\" (\"Index_ID\", \"Rack\", \"Box\", \"Position\", "
            "\"Strain\", \"Comments\") VALUES ('N_0_1', 'N', '0', '1', '0', '" +
            faulttest::commentFor(0, faulttest::kLongComment) + "')");
    const std::size_t setupEntries = replayHistory(db).entries; // the dummy item's removal too

    std::mt19937 random(20261212);
    const int kills = GetParam() == Backend::File ? 25 : 15;
    std::size_t lastEntries = setupEntries;
    for (int kill = 0; kill < kills; ++kill) {
        ChildProcess worker(FAULTS_WORKER, {"save-loop", db.location()});
        ASSERT_TRUE(worker.started());
        const int steps = std::uniform_int_distribution<int>(1, 6)(random);
        std::string line;
        for (int i = 0; i < steps && worker.readLine(line); ++i)
            ASSERT_EQ(line.rfind("failed", 0), std::string::npos) << line;
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        worker.kill();
        for (const std::string& rest : worker.remainingLines())
            ASSERT_EQ(rest.rfind("failed", 0), std::string::npos) << rest;

        // The next open through the driver rolls back what the kill left.
        Outcome opened = runOnce(db.location(), "SELECT count(*) FROM StockTable");
        ASSERT_TRUE(opened.ok()) << "after kill " << kill << ": " << opened.message();
        const Replayed replayed = replayHistory(db);
        ASSERT_EQ(replayed.records, tableRecords(db)) << "after kill " << kill;
        ASSERT_EQ(replayed.withoutWriter, setupEntries) << "after kill " << kill;
        ASSERT_TRUE(replayed.otherWriters.empty()) << replayed.otherWriters[0];
        lastEntries = replayed.entries;
    }
    EXPECT_GE(lastEntries, setupEntries + 3 * kills / 2) << "the worker made hardly any changes";
    RecordProperty("history_entries", static_cast<int>(lastEntries));
}

INSTANTIATE_TEST_SUITE_P(Faults, KilledHistoryWriter, ::testing::ValuesIn(allBackends()),
                         [](const auto& info) { return std::string(backendName(info.param)); });

} // namespace
