// A record's history as the program reads it: the trail of one record
// through its moves and back from a delete, the fields each change changed,
// and the version a change leaves.  Reading the kept records themselves is
// tested with storage (tests/storage/KeptRecordTest.cpp).
#include "history/HistoryRecords.h"

#include <gtest/gtest.h>

namespace {

using Type = KeptValue::Type;

// Builds a HistoryChange in which only the kind, the keys before and after and the record texts
// before and after vary; the time, the user and the third field are the same in every change, so
// each test's result depends only on those five arguments.
HistoryChange change(const char* kind, std::optional<std::string> before,
                     std::optional<std::string> after, std::optional<std::string> recordBefore,
                     std::optional<std::string> recordAfter) {
    return HistoryChange{"2026-01-01 10:00:00.000",
                         "alice@bench",
                         "",
                         kind,
                         before,
                         after,
                         recordBefore,
                         recordAfter};
}

// Builds a kept record as quoted name and value pairs, for example record("1_A_1", "K12") gives
// 'Index_ID','1_A_1','Strain','K12'; the tests also pass records written as JSON, so changedFields
// and versionOf must read both forms.
std::string record(const char* key, const char* strain) {
    return std::string("'Index_ID','") + key + "','Strain','" + strain + "'";
}

// For 1_A_1 the trail runs through the move at change 3, which names the old key in another case
// ("1_a_1"), and on to the delete and re-insert of 2_B_3. It also takes in change 4, the new
// record at 1_A_1. Asked for "2_b_3", the trail follows the move back to changes 0 and 2 but
// leaves out change 4. 9_Z_9 stays on its own insert, and an unknown key gives an empty trail.
TEST(Trail, FollowsARecordThroughItsMovesAndBackFromADelete) {
    const std::vector<HistoryChange> changes = {
        change("INSERT", std::nullopt, "1_A_1", std::nullopt, record("1_A_1", "K12")),        // 0
        change("INSERT", std::nullopt, "9_Z_9", std::nullopt, record("9_Z_9", "other")),      // 1
        change("UPDATE", "1_A_1", "1_A_1", record("1_A_1", "K12"), record("1_A_1", "BL21")),  // 2
        change("UPDATE", "1_a_1", "2_B_3", record("1_A_1", "BL21"), record("2_B_3", "BL21")), // 3
        change("INSERT", std::nullopt, "1_A_1", std::nullopt, record("1_A_1", "new")),        // 4
        change("DELETE", "2_B_3", std::nullopt, record("2_B_3", "BL21"), std::nullopt),       // 5
        change("INSERT", std::nullopt, "2_B_3", std::nullopt, record("2_B_3", "BL21")),       // 6
        change("UPDATE", "2_B_3", "2_B_3", record("2_B_3", "BL21"), record("2_B_3", "x")),    // 7
    };
    const struct {
        const char* key;
        std::vector<std::size_t> trail;
    } cases[] = {
        // The first record at 1_A_1 and the new one there later both had the key.
        {"1_A_1", {0, 2, 3, 4, 5, 6, 7}},
        {"2_b_3", {0, 2, 3, 5, 6, 7}},
        {"9_Z_9", {1}},
        {"4_4_4", {}},
    };
    // The key is streamed after each check so a failing case names which trail went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(trailOf(changes, c.key), c.trail) << c.key;
}

TEST(Changes, ListTheFieldsEachChangeChangedAndTheVersionItLeaves) {
    const HistoryChange moved =
        change("UPDATE", "1_A_1", "2_B_3", record("1_A_1", "K12"), record("2_B_3", "K12"));
    // Only Index_ID differs between the two records, since Strain is K12 in both, so exactly one
    // field change is expected.
    const std::vector<FieldChange> fieldsMoved = changedFields(moved);
    ASSERT_EQ(fieldsMoved.size(), 1u);
    EXPECT_EQ(fieldsMoved[0].name, "Index_ID");
    // Texts are shown in double quotes, which tells a text apart from a number, shown bare, and
    // from NULL.
    EXPECT_EQ(shownValue(*fieldsMoved[0].before), "\"1_A_1\"");
    EXPECT_EQ(shownValue(*fieldsMoved[0].after), "\"2_B_3\"");

    // An INSERT has no record before it, so every field of the added record counts as changed
    // except those that are null.
    const HistoryChange added = change("INSERT", std::nullopt, "1_A_1", std::nullopt,
                                       "{\"Index_ID\":\"1_A_1\",\"Dates_ID\":"
                                       "\"2024-05-01T10:00:00\",\"Comments\":null}");
    const std::vector<FieldChange> fieldsAdded = changedFields(added);
    ASSERT_EQ(fieldsAdded.size(), 2u) << "a NULL of an added record is no change";
    // The second field is Dates_ID. It has no before value because the record was added.
    EXPECT_FALSE(fieldsAdded[1].before);
    // The shown date has its 'T' replaced by a space: 2024-05-01T10:00:00 shows as 2024-05-01
    // 10:00:00.
    EXPECT_EQ(shownValue(*fieldsAdded[1].after), "\"2024-05-01 10:00:00\"");
    EXPECT_EQ(shownValue(KeptValue{}), "NULL");
    EXPECT_EQ(shownValue(KeptValue{Type::Number, "12"}), "12");

    // For an UPDATE, the version is the record after the change, so its key is the new one, 2_B_3.
    const std::optional<Version> afterMove = versionOf(moved);
    ASSERT_TRUE(afterMove);
    EXPECT_EQ(afterMove->key, "2_B_3");
    EXPECT_EQ(storedValueOf(afterMove->fields, "Strain").text, "K12");
    // storedValueOf on a field the record lacks gives a null value rather than failing.
    EXPECT_TRUE(storedValueOf(afterMove->fields, "Missing").null);
    const HistoryChange deleted =
        change("DELETE", "2_B_3", std::nullopt, record("2_B_3", "K12"), std::nullopt);
    // For a DELETE there is no record after the change, so the version comes from the record
    // before it; that is what lets a deletion be restored.
    const std::optional<Version> beforeDelete = versionOf(deleted);
    ASSERT_TRUE(beforeDelete) << "restoring a deletion brings the record back";
    EXPECT_EQ(beforeDelete->key, "2_B_3");
    // A record text that cannot be read, here "broken", gives no version at all.
    EXPECT_FALSE(versionOf(change("UPDATE", "1", "1", std::nullopt, std::string("broken"))));
    // Unlike shownValue, the stored value keeps the date exactly as read, 'T' included.
    EXPECT_EQ(
        storedValueOf(
            *rackbook::storage::readKeptRecord("{\"Dates_ID\":\"2024-05-01T10:00:00\"}").fields,
            "Dates_ID")
            .text,
        "2024-05-01T10:00:00")
        << "a kept text goes back as it was kept";
}

} // namespace
