// A record's history, the data step, on a file and on the tests' server: the
// trail of a record through its edits and moves, a version restored as one
// checked statement (an UPDATE of the record as read, or an INSERT of a
// deleted one), and the restore refused, writing nothing, when another bench
// changed the record after it was read or another record holds its place.
#include "support/FreezerDatabase.h"
#include "support/ProgramFixture.h"

#include "history/HistoryTexts.h"
#include "history/RecordHistory.h"

#include <gtest/gtest.h>

namespace {

using freezer::Record;
using freezer::Where;

const std::vector<Record> kRecords = {
    {"1_3_A1", "1", "3", "A1", "K12", "2003-05-17 14:30:00"},
    {"1_3_B2", "1", "3", "B2", "BL21", ""},
};

// The kinds and keys of a history's changes, oldest first.
std::vector<std::string> trail(const RecordHistory& history) {
    std::vector<std::string> out;
    for (const HistoryChange& change : history.changes)
        out.push_back(change.kind + " " + change.keyBefore.value_or("-") + " -> " +
                      change.keyAfter.value_or("-"));
    return out;
}

class HistoryData : public ::testing::TestWithParam<Where> {
protected:
    void SetUp() override {
        db = std::make_unique<freezer::Database>(GetParam(), kRecords);
        // An edit and a move of 1_3_A1, as the program's save writes them.
        ASSERT_EQ(db->run("UPDATE StockTable SET Strain = 'MG1655' WHERE Index_ID = '1_3_A1'"), 1);
        ASSERT_EQ(db->run("UPDATE StockTable SET Index_ID = '2_1_C3', Rack = '2', Box = '1', "
                          "[Position] = 'C3' WHERE Index_ID = '1_3_A1'"),
                  1);
    }

    RecordHistory read(const std::string& key) {
        return readRecordHistory(db->location(), freezer::standardColumns(), key);
    }
    RestoreOutcome restore(const RecordHistory& history, std::size_t entry) {
        return restoreVersion(db->location(), history, entry, freezer::standardColumns());
    }

    std::unique_ptr<freezer::Database> db;
};

TEST_P(HistoryData, FollowsARecordThroughItsEditsAndMoves) {
    for (const char* key : {"2_1_C3", "1_3_a1"}) {
        const RecordHistory history = read(key);
        ASSERT_TRUE(history.read) << history.alert.value_or("");
        EXPECT_TRUE(history.kept);
        EXPECT_EQ(trail(history),
                  (std::vector<std::string>{"INSERT - -> 1_3_A1", "UPDATE 1_3_A1 -> 1_3_A1",
                                            "UPDATE 1_3_A1 -> 2_1_C3"}))
            << key;
        EXPECT_EQ(history.currentKey, std::optional<std::string>("2_1_C3"));
        ASSERT_TRUE(history.current);
        EXPECT_EQ(history.current->values[4].text, "MG1655");
        const std::vector<FieldChange> moved = changedFields(history.changes.back());
        std::vector<std::string> names;
        for (const FieldChange& field : moved)
            names.push_back(field.name);
        EXPECT_EQ(names, (std::vector<std::string>{"Index_ID", "Rack", "Box", "Position"}));
    }
}

TEST_P(HistoryData, RestoresAVersionInOneCheckedStatement) {
    const RecordHistory history = read("2_1_C3");
    ASSERT_TRUE(history.read);
    const RestoreOutcome restored = restore(history, 0); // as it was added
    ASSERT_TRUE(restored.restored) << restored.alert.value_or("");
    EXPECT_EQ(restored.key, "1_3_A1");
    EXPECT_EQ(restored.report.rfind("Restored the record 1_3_A1 as it was after its change at ", 0),
              0u)
        << restored.report;
    EXPECT_EQ(db->rows("SELECT Index_ID, Rack, Box, [Position], Strain, Dates_ID FROM StockTable "
                       "WHERE Strain = 'K12'"),
              (std::vector<std::string>{"1_3_A1 | 1 | 3 | A1 | K12 | 2003-05-17 14:30:00"}));
    EXPECT_TRUE(db->rows("SELECT Index_ID FROM StockTable WHERE Index_ID = '2_1_C3'").empty());
    // The record as the result table holds it, for the edit row.
    ASSERT_EQ(restored.texts.size(), freezer::standardColumns().size());
    EXPECT_EQ(restored.texts[9], "2003-05-17");
    EXPECT_EQ(restored.storedTimeOfDay, " 14:30:00");
    // The restore is a change like any other, on the record's trail.
    EXPECT_EQ(trail(read("1_3_A1")).back(), "UPDATE 2_1_C3 -> 1_3_A1");
}

TEST_P(HistoryData, ARecordChangedAfterItWasReadIsNotOverwritten) {
    const RecordHistory history = read("2_1_C3");
    ASSERT_TRUE(history.read);
    // Another bench changes only the case of a text: a change all the same.
    ASSERT_EQ(db->run("UPDATE StockTable SET Strain = 'mg1655' WHERE Index_ID = '2_1_C3'"), 1);
    const std::vector<std::string> stock = db->stock();
    const RestoreOutcome refused = restore(history, 1);
    EXPECT_FALSE(refused.restored);
    EXPECT_TRUE(refused.changedMeanwhile);
    EXPECT_EQ(refused.alert.value_or(""),
              "The record 2_1_C3 was changed by another bench after this window read it; nothing "
              "was restored. Its history is shown again as it is now.");
    EXPECT_EQ(db->stock(), stock);
}

TEST_P(HistoryData, ADeletedRecordComesBackUnlessItsPlaceIsTaken) {
    ASSERT_EQ(db->run("DELETE FROM StockTable WHERE Index_ID = '2_1_C3'"), 1);
    RecordHistory history = read("2_1_C3");
    ASSERT_TRUE(history.read);
    EXPECT_FALSE(history.currentKey);
    ASSERT_EQ(history.changes.back().kind, "DELETE");
    // Its first place is taken meanwhile: refused, naming the holder.
    ASSERT_EQ(db->run("INSERT INTO StockTable (Index_ID, Rack, Box, [Position]) VALUES "
                      "('1_3_a1', '1', '3', 'a1')"),
              1);
    const std::vector<std::string> stock = db->stock();
    const RestoreOutcome held = restore(history, 0);
    EXPECT_FALSE(held.restored);
    EXPECT_EQ(held.alert.value_or(""), "The place 1_3_A1 is now held by the record 1_3_a1; "
                                       "nothing was restored (move or delete that record first)");
    EXPECT_EQ(db->stock(), stock);
    // As it was deleted: back at 2_1_C3.
    const RestoreOutcome back = restore(history, history.changes.size() - 1);
    ASSERT_TRUE(back.restored) << back.alert.value_or("");
    EXPECT_EQ(back.report.rfind("Restored the record 2_1_C3 as it was when it was deleted at ", 0),
              0u)
        << back.report;
    EXPECT_NE(back.report.find("(it had been deleted)"), std::string::npos);
    EXPECT_EQ(db->rows("SELECT Index_ID, Strain FROM StockTable WHERE Index_ID = '2_1_C3'"),
              (std::vector<std::string>{"2_1_C3 | MG1655"}));
}

INSTANTIATE_TEST_SUITE_P(FileAndServer, HistoryData, ::testing::Values(Where::File, Where::Server),
                         freezer::whereName);

TEST(HistoryWithout, ADatabaseWithoutAHistorySaysSo) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("plain.mdb");
    testsupport::createStockDatabase(
        path, testsupport::kSevenColumns,
        {"INSERT INTO StockTable VALUES ('1_1_1', '1', '1', '1', 'K12', NULL, NULL)"});
    const RecordHistory history = readRecordHistory(
        path, {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"}, "1_1_1");
    EXPECT_TRUE(history.read) << history.alert.value_or("");
    EXPECT_FALSE(history.kept);
    EXPECT_NE(noHistoryText(path).find("\n    rackbook-db history --enable " + path + "\n"),
              std::string::npos)
        << noHistoryText(path);
}

} // namespace
