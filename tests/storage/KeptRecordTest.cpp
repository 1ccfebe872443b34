// The records the change history keeps, as tables of cases: both forms read
// to the same fields, what is no kept record and where reading stops, the
// fields a change changed, a server's timestamps as a file keeps them, and
// the trail of a record through its moves.
#include "KeptRecord.h"
#include "KeptTrail.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace rackbook::storage;

namespace {

using Type = KeptValue::Type;

// Text and Number values keep their text as written, so numbers compare by spelling: "12.5" and
// "-2.5e3" are not normalised.
KeptValue text(const char* characters) {
    return KeptValue{Type::Text, characters};
}

KeptValue number(const char* written) {
    return KeptValue{Type::Number, written};
}

TEST(KeptRecords, BothFormsReadToTheSameFields) {
    const KeptFields expected = {{"Index_ID", text("1_A_1")},
                                 {"Rack", text("1")},
                                 {"Count", number("12.5")},
                                 {"Comments", KeptValue{}},
                                 {"Strain", text("don't \xc3\xa9")}};
    const struct {
        const char* record;
        KeptFields fields;
    } cases[] = {
        {"'Index_ID','1_A_1','Rack','1','Count',12.5,'Comments',NULL,'Strain','don''t \xc3\xa9'",
         expected},
        {"{\"Index_ID\":\"1_A_1\",\"Rack\":\"1\",\"Count\":12.5,\"Comments\":null,"
         "\"Strain\":\"don't \\u00e9\"}",
         expected},
        {"{ \"Done\" : true, \"Line\": \"a\\nb\" }\n",
         {{"Done", KeptValue{Type::Boolean, "true"}}, {"Line", text("a\nb")}}},
        {"{\"a\":\"x\\\"y\\\\z\\/\\t\\ud83e\\uddea\",\"b\":-2.5e3,\"c\":false}",
         {{"a", text("x\"y\\z/\t\xF0\x9F\xA7\xAA")},
          {"b", number("-2.5e3")},
          {"c", KeptValue{Type::Boolean, "false"}}}},
        {"{}", {}},
        {"'Comments','it''s\n, here','Count',-12,'Raw',X'00ff'",
         {{"Comments", text("it's\n, here")}, {"Count", number("-12")}, {"Raw", text("00ff")}}},
    };
    for (const auto& c : cases) {
        // fields is empty when reading fails, and stoppedAt then gives the byte offset where the
        // reader gave up.
        const KeptRecordReading read = readKeptRecord(c.record);
        ASSERT_TRUE(read.fields) << c.record << " stopped at " << read.stoppedAt;
        EXPECT_EQ(*read.fields, c.fields) << c.record;
    }
}

TEST(KeptRecords, ReadingStopsWhereTheTextIsNoKeptRecord) {
    const struct {
        const char* record;
        std::size_t stoppedAt;
    } cases[] = {
        {"", 0},
        {"'Index_ID'", 10},
        {"'Index_ID','1", 13},
        {"'a',", 4},
        {"'a','b'x", 7},
        {"'a',1,2", 6},
        {"'a',NULL,", 9},
        {"Index_ID,1", 0},
        {"1,'b'", 0},
        {"{\"a\":", 5},
        {"{\"a\":}", 5},
        {"{\"a\":1", 6},
        {"{\"a\":1} x", 8},
        {"{\"a\" 1}", 5},
        {"{\"a\":+1}", 5},
        {"{\"a\":\"unended}", 14},
        {"{\"a\":\"\\u12\"}", 10},
        {"{1:2}", 1},
        {"[1]", 0},
    };
    for (const auto& c : cases) {
        const KeptRecordReading read = readKeptRecord(c.record);
        EXPECT_FALSE(read.fields) << c.record;
        EXPECT_EQ(read.stoppedAt, c.stoppedAt) << c.record;
    }
    // isJsonRecord tells the two forms apart; empty text counts as neither.
    EXPECT_TRUE(isJsonRecord("{}"));
    EXPECT_FALSE(isJsonRecord("'a',1"));
    EXPECT_FALSE(isJsonRecord(""));
}

// nullopt means the field is absent and KeptValue{} means NULL, so "new" counts as a change from
// absent to NULL; an insert or a delete lists only the non-NULL fields, which is why b is left out
// of the delete.
TEST(KeptRecords, AChangeListsTheFieldsItChanged) {
    const KeptFields before = {
        {"a", text("1")}, {"b", KeptValue{}}, {"c", number("2")}, {"gone", text("x")}};
    const KeptFields after = {
        {"a", text("1")}, {"b", text("x")}, {"c", number("2.5")}, {"new", KeptValue{}}};
    const struct {
        const char* what;
        std::optional<KeptFields> before;
        std::optional<KeptFields> after;
        // In an update the fields of after come first, in its order, then those only before had.
        std::vector<FieldChange> changes;
    } cases[] = {
        {"an update: the fields that differ, then those only before has",
         before,
         after,
         {{"b", KeptValue{}, text("x")},
          {"c", number("2"), number("2.5")},
          {"new", std::nullopt, KeptValue{}},
          {"gone", text("x"), std::nullopt}}},
        {"an insert: the fields that are not NULL",
         std::nullopt,
         after,
         {{"a", std::nullopt, text("1")},
          {"b", std::nullopt, text("x")},
          {"c", std::nullopt, number("2.5")}}},
        {"a delete: likewise, as they were",
         before,
         std::nullopt,
         {{"a", text("1"), std::nullopt},
          {"c", number("2"), std::nullopt},
          {"gone", text("x"), std::nullopt}}},
        {"the same record twice", after, after, {}},
        {"no record", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const std::vector<FieldChange> changes = changedFields(c.before, c.after);
        ASSERT_EQ(changes.size(), c.changes.size()) << c.what;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].name, c.changes[i].name) << c.what;
            EXPECT_EQ(changes[i].before, c.changes[i].before)
                << c.what << ": " << c.changes[i].name;
            EXPECT_EQ(changes[i].after, c.changes[i].after) << c.what << ": " << c.changes[i].name;
        }
    }
    // findField gives a pointer into the fields, or nullptr when the name is absent.
    ASSERT_NE(findField(after, "c"), nullptr);
    EXPECT_EQ(*findField(after, "c"), number("2.5"));
    EXPECT_EQ(findField(after, "gone"), nullptr);
}

// The T becomes a blank only in a full date and time with seconds, keeping any fraction; text
// missing the seconds or with a stray character is returned unchanged.
TEST(KeptRecords, AServersTimestampReadsAsAFileKeepsIt) {
    const struct {
        const char* kept;
        const char* stored;
    } cases[] = {
        {"2024-05-01T10:00:00", "2024-05-01 10:00:00"},
        {"2024-05-01T10:00:00.250", "2024-05-01 10:00:00.250"},
        {"2024-05-01 10:00:00", "2024-05-01 10:00:00"},
        {"2024-05-01T10:00", "2024-05-01T10:00"},
        {"x024-05-01T10:00:00", "x024-05-01T10:00:00"},
        {"2024/05/01T10:00:00", "2024/05/01T10:00:00"},
        {"2024-05-01T1x:00:00", "2024-05-01T1x:00:00"},
        {"A1T", "A1T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asStoredDateText(c.kept), c.stored) << c.kept;
}

// One history entry; a missing key before marks an insert and a missing key after marks a delete.
struct Entry {
    std::optional<std::string> keyBefore;
    std::optional<std::string> keyAfter;
    std::optional<std::string> recordBefore;
    std::optional<std::string> recordAfter;
};

// Folds each byte through unsigned char, because std::tolower is undefined for negative char
// values; this is the key comparison the trail functions use, so 1_a_1 matches 1_A_1.
std::string lowered(const std::string& key) {
    std::string out = key;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Record numbers: entry 3 joins record 0 through the case-folded key; the newcomer in entry 4 gets
// 2; entry 6 brings back the same record text as deleted in 5, so it continues record 0; entry
// 10's "z" differs from the deleted "y", so it starts record 4; entry 11's earlier key was never
// seen, giving 5.
TEST(KeptTrails, FollowARecordThroughItsMovesAndBackFromADelete) {
    const std::vector<Entry> entries = {
        {std::nullopt, "1_A_1", std::nullopt, "k12"},   // 0: added
        {std::nullopt, "9_Z_9", std::nullopt, "other"}, // 1
        {"1_A_1", "1_A_1", "k12", "bl21"},              // 2: edited
        {"1_a_1", "2_B_3", "bl21", "bl21"},             // 3: moved
        {std::nullopt, "1_A_1", std::nullopt, "new"},   // 4: a newcomer at the old place
        {"2_B_3", std::nullopt, "bl21", std::nullopt},  // 5: deleted
        {std::nullopt, "2_B_3", std::nullopt, "bl21"},  // 6: brought back as it was
        {"2_B_3", "2_B_3", "bl21", "x"},                // 7
        {std::nullopt, "4_4_4", std::nullopt, "y"},     // 8
        {"4_4_4", std::nullopt, "y", std::nullopt},     // 9: deleted
        {std::nullopt, "4_4_4", std::nullopt, "z"},     // 10: another record there
        {"7_7_7", "7_7_8", "older", "older"},           // 11: older than the history
    };
    EXPECT_EQ(recordNumbers(entries, lowered),
              (std::vector<std::size_t>{0, 1, 0, 0, 2, 0, 0, 0, 3, 3, 4, 5}));
    // A key's trail holds every entry of each record that ever had that key: 1_A_1 gathers record
    // 0's entries and the newcomer's entry 4, while 2_b_3 gathers only record 0's.
    const struct {
        const char* key;
        std::vector<std::size_t> trail;
    } cases[] = {
        // The first record at 1_A_1 and the newcomer there both had the key.
        {"1_A_1", {0, 2, 3, 4, 5, 6, 7}},
        {"2_b_3", {0, 2, 3, 5, 6, 7}},
        {"9_Z_9", {1}},
        {"4_4_4", {8, 9, 10}},
        {"7_7_7", {11}},
        {"5_5_5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trailIndexes(entries, c.key, lowered), c.trail) << c.key;
}

} // namespace
