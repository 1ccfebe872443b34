// Programs on one database at the same time: worker processes save, list
// and delete, one connection per operation as the program does, and also race
// for the same places: two on a file, two and three on a server database (one
// of them writing the shared places in lower case, which are the same
// places there). No statement may fail for a lock that a wait would have
// given, and no record may be lost, doubled or cut.
#include "ChildProcess.h"
#include "DriverTestSupport.h"
#include "FaultRecords.h"
#include "PgServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

using namespace drivertest;
using faulttest::ChildProcess;

namespace {

struct Ledger {
    std::map<std::string, int> own; // key -> version
    std::set<int> sharedTried;
    std::set<int> sharedWon;
    std::vector<std::string> failures;
};

Ledger readLedger(ChildProcess& worker) {
    Ledger ledger;
    for (const std::string& line : worker.remainingLines()) {
        char key[256] = "";
        int number = 0;
        if (std::sscanf(line.c_str(), "own %255s %d", key, &number) == 2)
            ledger.own[key] = number;
        else if (std::sscanf(line.c_str(), "tried %d", &number) == 1)
            ledger.sharedTried.insert(number);
        else if (std::sscanf(line.c_str(), "won %d", &number) == 1)
            ledger.sharedWon.insert(number);
        else
            ledger.failures.push_back(line);
    }
    return ledger;
}

TEST(TwoProcesses, SavingListingAndDeletingOnOneFileLoseNothing) {
    // Operations per worker: a few hundred keep the suite quick; set
    // FAULTS_OPERATIONS for a longer run.
    const char* asked = std::getenv("FAULTS_OPERATIONS");
    const int operations = asked ? std::atoi(asked) : 400;
    TempFolder folder;
    const std::string db = folder.file("stock.mdb");
    createStandardDatabase(db, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});

    ChildProcess first(FAULTS_WORKER, {"mix", db, "P", std::to_string(operations), "11"});
    ChildProcess second(FAULTS_WORKER, {"mix", db, "Q", std::to_string(operations), "29"});
    ASSERT_TRUE(first.started() && second.started());
    Ledger p = readLedger(first);
    Ledger q = readLedger(second);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    ASSERT_TRUE(p.failures.empty()) << p.failures[0];
    ASSERT_TRUE(q.failures.empty()) << q.failures[0];

    EXPECT_EQ(sqliteQuery(db, "PRAGMA integrity_check"), (Rows{{"ok"}}));
    std::map<std::string, std::map<std::string, int>> stored; // rack -> key -> version
    for (const Row& row : sqliteQuery(db, "SELECT Index_ID, Rack, Strain, Comments FROM "
                                          "StockTable WHERE Rack IN ('P', 'Q', 'S')")) {
        int version = faulttest::versionOf(row[2].value_or(""));
        EXPECT_EQ(row[3], faulttest::commentFor(version, faulttest::kShortComment)) << *row[0];
        stored[*row[1]][*row[0]] = version;
    }
    EXPECT_EQ(stored["P"], p.own);
    EXPECT_EQ(stored["Q"], q.own);
    EXPECT_GT(p.own.size() + q.own.size(), 100u) << "the workers saved hardly anything";

    // Every shared place that either went for is held once, saved by the
    // one that won it and refused to the other.
    std::set<std::string> expected;
    for (const std::set<int>* tried : {&p.sharedTried, &q.sharedTried})
        for (int position : *tried)
            expected.insert("S_B_" + std::to_string(position));
    std::set<std::string> held;
    for (const auto& [key, version] : stored["S"])
        held.insert(key);
    EXPECT_EQ(held, expected);
    std::set<int> wonByBoth;
    for (int position : p.sharedWon)
        if (q.sharedWon.count(position))
            wonByBoth.insert(position);
    EXPECT_TRUE(wonByBoth.empty()) << "both saved S_B_" << *wonByBoth.begin();
    EXPECT_EQ(p.sharedWon.size() + q.sharedWon.size(), held.size());
    EXPECT_FALSE(p.sharedWon.empty() || q.sharedWon.empty())
        << "the race for shared places never happened";
    EXPECT_EQ(sqliteQuery(db, "SELECT count(*) FROM StockTable WHERE Index_ID='1_A_1'"),
              (Rows{{"1"}}));
    RecordProperty("records_held", static_cast<int>(p.own.size() + q.own.size() + held.size()));
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class ServerWriters : public ::testing::TestWithParam<int> {};

TEST_P(ServerWriters, SavingListingAndDeletingOnOneServerDatabaseLoseNothing) {
    // Operations per worker: a few hundred keep the suite quick; set
    // FAULTS_OPERATIONS for a longer run.
    const char* asked = std::getenv("FAULTS_OPERATIONS");
    const int operations = asked ? std::atoi(asked) : 150;
    const int workers = GetParam();
    StockDatabase db(Backend::Server, {stockRow("1", "A", "1", "2003-05-17 00:00:00")});

    const std::vector<std::string> prefixes = {"P", "Q", "R"};
    const std::vector<int> seeds = {11, 29, 47};
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int w = 0; w < workers; ++w) {
        std::vector<std::string> arguments = {"mix", db.location(), prefixes[w],
                                              std::to_string(operations), std::to_string(seeds[w])};
        if (w == 1)
            arguments.push_back("lower");
        children.push_back(std::make_unique<ChildProcess>(FAULTS_WORKER, arguments));
        ASSERT_TRUE(children.back()->started());
    }
    std::vector<Ledger> ledgers;
    for (auto& child : children)
        ledgers.push_back(readLedger(*child));
    for (int w = 0; w < workers; ++w) {
        EXPECT_EQ(children[w]->wait(), 0) << prefixes[w];
        ASSERT_TRUE(ledgers[w].failures.empty()) << prefixes[w] << ": " << ledgers[w].failures[0];
    }

    std::map<std::string, std::map<std::string, int>> stored; // rack -> key -> version
    for (const Row& row :
         db.query("SELECT \"Index_ID\", upper(\"Rack\"), \"Strain\", \"Comments\" FROM "
                  "\"StockTable\" WHERE \"Rack\" <> '1'")) {
        int version = faulttest::versionOf(row[2].value_or(""));
        EXPECT_EQ(row[3], faulttest::commentFor(version, faulttest::kShortComment)) << *row[0];
        stored[*row[1]][*row[0]] = version;
    }
    size_t ownHeld = 0;
    for (int w = 0; w < workers; ++w) {
        EXPECT_EQ(stored[prefixes[w]], ledgers[w].own) << prefixes[w];
        ownHeld += ledgers[w].own.size();
    }
    EXPECT_GT(ownHeld, static_cast<size_t>(workers * operations / 5))
        << "the workers saved hardly anything";

    // Every shared place that any worker went for is held once, in whichever
    // case its winner wrote it, and was won by exactly one worker.
    std::set<std::string> expected;
    size_t triedInAll = 0;
    for (const Ledger& ledger : ledgers) {
        for (int position : ledger.sharedTried)
            expected.insert("S_B_" + std::to_string(position));
        triedInAll += ledger.sharedTried.size();
    }
    std::multiset<std::string> held;
    for (const auto& [key, version] : stored["S"])
        held.insert(upper(key));
    EXPECT_EQ(std::set<std::string>(held.begin(), held.end()), expected);
    EXPECT_EQ(held.size(), expected.size()) << "a place is held by two records";
    std::map<int, int> winners; // position -> workers that saved it
    size_t won = 0;
    for (const Ledger& ledger : ledgers) {
        for (int position : ledger.sharedWon)
            ++winners[position];
        won += ledger.sharedWon.size();
    }
    for (const auto& [position, count] : winners)
        EXPECT_EQ(count, 1) << "S_B_" << position << " was saved by " << count << " workers";
    EXPECT_EQ(won, held.size());
    EXPECT_GT(triedInAll, expected.size()) << "the race for shared places never happened";
    EXPECT_EQ(db.query("SELECT count(*) FROM \"StockTable\" WHERE \"Index_ID\"='1_A_1'"),
              (Rows{{"1"}}));
    RecordProperty("records_held", static_cast<int>(ownHeld + held.size()));
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerWriters, ::testing::Values(2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

} // namespace
