// The reading of the history as tables of cases: kept records (JSON objects),
// the fields an entry changed, the trail of a record through its moves, the
// times the commands take, and what restore puts back.
#include "ToolError.h"
#include "history/History.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

// Builds a HistoryEntry from plain values. The two kept records default to none, so cases that
// only exercise keys can leave them out. A missing keyBefore or keyAfter is how an INSERT or a
// DELETE is written here.
HistoryEntry entry(std::int64_t id, const std::string& when, const char* kind,
                   std::optional<std::string> before, std::optional<std::string> after,
                   std::optional<std::string> recordBefore = std::nullopt,
                   std::optional<std::string> recordAfter = std::nullopt) {
    HistoryEntry e;
    e.id = id;
    e.when = when;
    e.kind = kind;
    e.keyBefore = std::move(before);
    e.keyAfter = std::move(after);
    e.recordBefore = std::move(recordBefore);
    e.recordAfter = std::move(recordAfter);
    return e;
}

// Makes a kept record as JSON with Index_ID first and Strain second. The restore cases read Strain
// as field index 1, so that order must stay.
std::string record(const std::string& key, const std::string& strain) {
    return "{\"Index_ID\":\"" + key + "\",\"Strain\":\"" + strain + "\"}";
}

TEST(HistoryRecords, ReadAsTheEnginesWriteThem) {
    // In the JSON form, fields come back in written order with their names and with escapes
    // undone. Numbers are kept as the text they were written in rather than reformatted.
    const KeptFields fields = parseRecord(
        "{\"a\":\"x\\\"y\\\\z\\n\\u00e9\\ud83e\\uddea\", \"b\": 12, \"c\":-2.5e3,\"d\":null,"
        "\"e\":true,\"Dates_ID\":\"2024-05-01T10:00:00\"}");
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0].second.text, "x\"y\\z\n\xC3\xA9\xF0\x9F\xA7\xAA");
    EXPECT_EQ(fields[1].second.type, KeptValue::Type::Number);
    // "-2.5e3" stays as written; it is not turned into -2500.
    EXPECT_EQ(fields[2].second.text, "-2.5e3");
    EXPECT_EQ(fields[3].second.type, KeptValue::Type::Null);
    EXPECT_EQ(fields[4].second.type, KeptValue::Type::Boolean);
    // showValue quotes text and escapes quote, backslash and newline again, but leaves the
    // non-ASCII bytes as they are.
    EXPECT_EQ(showValue(fields[0].second), "\"x\\\"y\\\\z\\n\xC3\xA9\xF0\x9F\xA7\xAA\"");
    EXPECT_EQ(showValue(fields[3].second), "NULL");
    // The value of Dates_ID is shown with its T replaced by a space.
    EXPECT_EQ(showValue(fields[5].second), "\"2024-05-01 10:00:00\"");
    // plainValue gives no value at all for NULL, where showValue gives the word NULL.
    EXPECT_EQ(plainValue(fields[3].second), std::nullopt);
    // An empty object is zero fields, not an error.
    EXPECT_EQ(parseRecord("{}").size(), 0u);

    // A file's form: SQL literals, name and value by turns.
    const KeptFields file =
        parseRecord("'Index_ID','1_1_1','Comments','it''s\n, here','Count',-12,'Volume',"
                    "2.5e-3,'Note',NULL,'Raw',X'00ff'");
    // Twelve literals give six name/value pairs. The doubled quote becomes one, and the newline
    // and comma inside quotes stay in the text. The negative number and the exponent keep their
    // written text, and X'00ff' keeps only its hex digits.
    ASSERT_EQ(file.size(), 6u);
    EXPECT_EQ(file[1].first, "Comments");
    EXPECT_EQ(file[1].second.text, "it's\n, here");
    EXPECT_EQ(file[2].second.type, KeptValue::Type::Number);
    EXPECT_EQ(file[2].second.text, "-12");
    EXPECT_EQ(file[3].second.text, "2.5e-3");
    EXPECT_EQ(file[4].second.type, KeptValue::Type::Null);
    EXPECT_EQ(file[5].second.text, "00ff");
    for (const char* broken :
         {"", "[1]", "{\"a\":}", "{\"a\":1", "{\"a\":1}x", "{\"a\" 1}", "{\"a\":\"unended}",
          "{\"a\":\"\\u12\"}", "'a'", "'a',", "'a','b'x", "1,'b'", "'a','unended", "'a',NULL,"})
        EXPECT_THROW(parseRecord(broken), ToolError) << broken;
}

TEST(HistoryRecords, AnEntryShowsTheFieldsItChanged) {
    // Field a is equal on both sides and is left out. Field b goes from NULL to "x" and c from 2
    // to 2.5, so there are two changes, in record order.
    const auto update = entry(1, "t", "UPDATE", "k", "k", "{\"a\":\"1\",\"b\":null,\"c\":2}",
                              "{\"a\":\"1\",\"b\":\"x\",\"c\":2.5}");
    const auto changes = changedFields(update);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, "b");
    EXPECT_EQ(showValue(*changes[0].before), "NULL");
    EXPECT_EQ(changes[1].name, "c");
    // An INSERT has no before record, so its changes are the fields of the new record with before
    // left empty.
    const auto insert =
        entry(2, "t", "INSERT", std::nullopt, "k", std::nullopt, "{\"a\":\"1\",\"b\":null}");
    // Of a and b only a counts, since b is NULL.
    ASSERT_EQ(changedFields(insert).size(), 1u) << "NULL fields of a new record are left out";
    EXPECT_FALSE(changedFields(insert)[0].before.has_value());
}

// An edit, a move away and back, a delete, a newcomer, and a restore.
const std::vector<HistoryEntry> kLife = {
    entry(1, "2026-01-01 10:00:00.000", "UPDATE", "A_1", "A_1", record("A_1", "old"),
          record("A_1", "edited")),
    entry(2, "2026-01-02 10:00:00.000", "UPDATE", "A_1", "B_2", record("A_1", "edited"),
          record("B_2", "edited")),
    entry(3, "2026-01-03 10:00:00.000", "INSERT", std::nullopt, "a_1", std::nullopt,
          record("a_1", "newcomer")),
    entry(4, "2026-01-04 10:00:00.000", "DELETE", "B_2", std::nullopt, record("B_2", "edited")),
    entry(5, "2026-01-05 10:00:00.000", "INSERT", std::nullopt, "b_2", std::nullopt,
          record("B_2", "edited")),
    entry(6, "2026-01-06 10:00:00.000", "UPDATE", "B_2", "C_3", record("B_2", "edited"),
          record("C_3", "edited")),
};

TEST(HistoryTrails, ARecordIsFollowedThroughMovesDeletesAndRestores) {
    const std::vector<std::size_t> numbers = recordNumbers(kLife);
    // Record 0 starts at A_1 and goes through B_2 to C_3; the newcomer inserted at a_1 is record
    // 1. Entry 5 inserts a record equal to the one deleted at entry 4 and is numbered 0 with it,
    // so the trail goes on across a delete and a restore.
    EXPECT_EQ(numbers, (std::vector<std::size_t>{0, 0, 1, 0, 0, 0}));
    struct Case {
        const char* key;
        std::vector<std::int64_t> ids;
    };
    // Keys match without regard to case, so c_3 finds the same trail as C_3. A_1 also matches a_1,
    // so its trail takes in every entry of both records that had that key. A key never seen gives
    // no entries.
    const Case cases[] = {{"C_3", {1, 2, 4, 5, 6}},
                          {"c_3", {1, 2, 4, 5, 6}},
                          {"A_1", {1, 2, 3, 4, 5, 6}},
                          {"X_9", {}}};
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        for (const HistoryEntry& e : trailOf(kLife, c.key))
            ids.push_back(e.id);
        EXPECT_EQ(ids, c.ids) << c.key;
    }
}

TEST(HistoryTimes, AreReadToThePrecisionGiven) {
    struct Case {
        const char* text;
        std::optional<std::string> read;
    };
    // The T becomes a space and the precision given is kept, not padded: two fractional digits are
    // read, four are refused. Month 13, hour 24, an hour with no minutes, a word and an empty text
    // all give no time.
    const Case cases[] = {{"2026-01-02", "2026-01-02"},
                          {"2026-01-02 10:05", "2026-01-02 10:05"},
                          {"2026-01-02T10:05:07", "2026-01-02 10:05:07"},
                          {"2026-01-02 10:05:07.25", "2026-01-02 10:05:07.25"},
                          {"2026-13-02", std::nullopt},
                          {"2026-01-02 24:00", std::nullopt},
                          {"2026-01-02 10", std::nullopt},
                          {"2026-01-02 10:05:07.1234", std::nullopt},
                          {"yesterday", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(readTime(c.text), c.read) << c.text;
    // atOrBefore reads the limit as covering its whole unit. A bare date reaches to the last
    // millisecond of that day, and a time in seconds reaches to the end of that second.
    EXPECT_TRUE(atOrBefore("2026-01-02 23:59:59.999", "2026-01-02"));
    EXPECT_FALSE(atOrBefore("2026-01-03 00:00:00.000", "2026-01-02"));
    EXPECT_TRUE(atOrBefore("2026-01-02 10:05:07.900", "2026-01-02 10:05:07"));
    EXPECT_FALSE(atOrBefore("2026-01-02 10:05:08.000", "2026-01-02 10:05:07"));
}

TEST(HistoryRestore, PutsBackTheRecordThatHadTheKeyThen) {
    struct Case {
        const char* key;
        std::optional<std::string> at;
        std::string strain; // of the record put back
        std::string key_;   // where it goes
        std::optional<std::string> now;
    };
    // With no time, the last change of the record is undone: entry 6 moved it from B_2 to C_3, so
    // its before record goes back to B_2 while currentKey says C_3. With a time, the record comes
    // back as it stood then. At 2026-01-01 12:00 entry 1 had run and entry 2 had not, giving
    // "edited" at A_1. At 2025-12-31 nothing had run, giving entry 1's before record.
    const Case cases[] = {
        // The last change of the record now at C_3 was its move: back to B_2.
        {"C_3", std::nullopt, "edited", "B_2", "C_3"},
        // As it was before history saw it (older than the first entry).
        {"A_1", "2025-12-31", "old", "A_1", "C_3"},
        {"A_1", "2026-01-01 12:00", "edited", "A_1", "C_3"},
        {"B_2", "2026-01-03", "edited", "B_2", "C_3"},
        {"a_1", "2026-01-03 11:00", "newcomer", "a_1", "a_1"},
    };
    for (const Case& c : cases) {
        const RestorePlan plan = planRestore(kLife, c.key, c.at);
        // Index 1 is Strain, by the order record() writes.
        EXPECT_EQ(parseRecord(plan.record)[1].second.text, c.strain) << c.key;
        EXPECT_EQ(plan.key, c.key_) << c.key;
        EXPECT_EQ(plan.currentKey, c.now) << c.key;
    }
    // Nothing to put back: a key never used, a key free at the time, an
    // undo of an addition.
    EXPECT_THROW(planRestore(kLife, "Z_9", std::nullopt), ToolError);
    // B_2 was deleted at entry 4 and inserted again only at entry 5, so at noon on 2026-01-04 no
    // record held it.
    EXPECT_THROW(planRestore(kLife, "B_2", std::string("2026-01-04 12:00")), ToolError);
    // With only the INSERT of a_1 there is no earlier state to put back.
    EXPECT_THROW(planRestore({kLife[2]}, "a_1", std::nullopt), ToolError);
}

// Whether another writer changed the record between the restore's reading of
// the history (entries up to id 10) and its commit: its own write, the
// newest entry leaving the record as written, does not count.
TEST(HistoryRestore, AChangeMeanwhileIsEveryLaterEntryOfTheRecordButItsOwn) {
    // This is the record as the restore wrote it; an entry whose after record equals it is taken
    // as the restore's own write.
    const std::string written = record("B_2", "as it was");
    // Entry 10 is the last the restore read, and only entries after it are checked.
    const HistoryEntry seen = entry(10, "2026-01-05 10:00:00.000", "UPDATE", "B_2", "B_2",
                                    record("B_2", "as it was"), record("B_2", "edited"));
    const HistoryEntry own = entry(12, "2026-01-05 10:00:02.000", "UPDATE", "B_2", "B_2",
                                   record("B_2", "edited"), written);
    const HistoryEntry theirs = entry(11, "2026-01-05 10:00:01.000", "UPDATE", "B_2", "B_2",
                                      record("B_2", "edited"), record("B_2", "meanwhile"));
    // It has the same id as theirs, but it is on Q_7, which is not among the keys watched.
    const HistoryEntry elsewhere = entry(11, "2026-01-05 10:00:01.000", "UPDATE", "Q_7", "Q_7",
                                         record("Q_7", "x"), record("Q_7", "y"));
    // It moves B_2 away, so the record never ends as written and this entry counts as a change
    // with no own write after it.
    const HistoryEntry movedAway = entry(11, "2026-01-05 10:00:01.000", "UPDATE", "B_2", "C_3",
                                         record("B_2", "edited"), record("C_3", "edited"));
    struct Case {
        const char* what;
        std::vector<HistoryEntry> entries;
        std::optional<std::int64_t> meanwhile; // the id of the entry found
    };
    const Case cases[] = {
        {"its own write alone", {seen, own}, std::nullopt},
        {"nothing written (the record was as planned)", {seen}, std::nullopt},
        {"another record's change", {seen, elsewhere, own}, std::nullopt},
        {"a change before its write", {seen, theirs, own}, 11},
        {"a move away: the write found nothing", {seen, movedAway}, 11},
        {"their change to just what it planned",
         {seen, entry(11, "2026-01-05 10:00:01.000", "UPDATE", "B_2", "B_2",
                      record("B_2", "edited"), written)},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Entries after id 10 that touch B_2 are examined, and the newest one whose after record
        // equals written is skipped as the restore's own. In "a change before its write", 12 is
        // skipped and 11 is reported. In the last case, 11 itself ends as written, so it is taken
        // as the write and nothing is reported.
        const std::optional<HistoryEntry> found = changedMeanwhile(c.entries, 10, {"B_2"}, written);
        // Only the id of the entry found is compared.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.meanwhile) << c.what;
    }
}

} // namespace
