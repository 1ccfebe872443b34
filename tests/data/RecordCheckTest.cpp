// Table tests of the record check that a save or a delete adds to its WHERE,
// of the range a rounded number stands for, of the history's departure
// query, and of the merge of a record changed on two benches.
#include "db/RecordCheck.h"
#include "db/HistoryTrail.h"
#include "edit/Merge.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Texts = std::vector<std::string>;

// One column case: a label for the trace, the column's name, kind and value, and the expected term
// with its bound parameters in order.
struct CheckCase {
    const char* what;
    std::string name;
    ColumnKind kind;
    std::string value;
    std::string term;
    Texts parameters;
};

TEST(RecordCondition, ComparesEachValueExactlyByItsKind) {
    const CheckCase cases[] = {
        {"text, byte for byte",
         "Strain",
         ColumnKind::Text,
         "K12",
         "StrComp(Strain, ?, 0) = 0",
         {"K12"}},
        {"an apostrophe travels as a parameter",
         "Comments",
         ColumnKind::Text,
         "don't",
         "StrComp(Comments, ?, 0) = 0",
         {"don't"}},
        {"empty text: NULL or empty",
         "Comments",
         ColumnKind::Text,
         "",
         "(Comments IS NULL OR Comments = '')",
         {}},
        {"a name in brackets",
         "Cell line",
         ColumnKind::Text,
         "HeLa",
         "StrComp([Cell line], ?, 0) = 0",
         {"HeLa"}},
        {"date and time by value",
         "Dates_ID",
         ColumnKind::DateTime,
         "2003-05-17 14:30:00",
         "Dates_ID = #2003-05-17 14:30:00#",
         {}},
        {"no date", "Dates_ID", ColumnKind::DateTime, "", "Dates_ID IS NULL", {}},
        {"a date that is no date text",
         "Dates_ID",
         ColumnKind::DateTime,
         "#x#",
         "StrComp(Dates_ID, ?, 0) = 0",
         {"#x#"}},
        {"whole number", "Shelf", ColumnKind::ExactNumber, "-12", "Shelf = -12", {}},
        {"exact decimal", "Price", ColumnKind::ExactNumber, "0.1000", "Price = 0.1000", {}},
        {"a text in a number column",
         "Shelf",
         ColumnKind::ExactNumber,
         "12; DROP",
         "StrComp(Shelf, ?, 0) = 0",
         {"12; DROP"}},
        {"no number", "Shelf", ColumnKind::ExactNumber, "", "Shelf IS NULL", {}},
        {"Yes (Access's -1, ODBC's 1)", "Ok", ColumnKind::YesNo, "1", "Ok <> 0", {}},
        {"No", "Ok", ColumnKind::YesNo, "0", "Ok = 0", {}},
        {"double shown to 15 digits",
         "Volume",
         ColumnKind::Double,
         "0.3",
         "Volume BETWEEN 0.29999999999999943 AND 0.30000000000000054",
         {}},
        {"zero is zero", "Volume", ColumnKind::Double, "0", "Volume = 0", {}},
        {"binary is not compared", "Picture", ColumnKind::Binary, "89504E47", "", {}},
    };
    // A single column goes in, so the condition text is that column's term alone.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordCondition condition = recordCondition({c.name}, {c.kind}, {c.value});
        EXPECT_EQ(condition.text, c.term);
        EXPECT_EQ(condition.parameters, c.parameters);
    }
}

// Names has four entries and kinds three. In this case the fourth column, Comments, gets the same
// term as empty text.
TEST(RecordCondition, JoinsTheTermsAndAddsThemToTheWhere) {
    const RecordCondition condition =
        recordCondition({"Index_ID", "Rack", "Dates_ID", "Comments"},
                        {ColumnKind::Text, ColumnKind::Text, ColumnKind::DateTime},
                        {"R1_A_1", "R1", "2003-05-17", ""});
    // Terms are joined with AND in column order. A date-only value still compares by value.
    EXPECT_EQ(condition.text, "StrComp(Index_ID, ?, 0) = 0 AND StrComp(Rack, ?, 0) = 0 AND "
                              "Dates_ID = #2003-05-17# AND (Comments IS NULL OR Comments = '')");
    // Parameters come only from the StrComp terms, in the order they appear.
    EXPECT_EQ(condition.parameters, (Texts{"R1_A_1", "R1"}));
    // withCondition appends " AND " plus the condition text to the statement unchanged.
    EXPECT_EQ(withCondition("DELETE FROM StockTable WHERE Index_ID='R1_A_1'", condition),
              "DELETE FROM StockTable WHERE Index_ID='R1_A_1' AND " + condition.text);
}

// Maps ODBC SQL type codes to kinds. An unknown code, 12345 here, falls back to Text.
TEST(ColumnKinds, FollowTheOdbcTypes) {
    const std::pair<int, ColumnKind> cases[] = {
        {SQL_VARCHAR, ColumnKind::Text},
        {SQL_LONGVARCHAR, ColumnKind::Text},
        {SQL_WVARCHAR, ColumnKind::Text},
        {SQL_GUID, ColumnKind::Text},
        {SQL_TYPE_TIMESTAMP, ColumnKind::DateTime},
        {SQL_TYPE_DATE, ColumnKind::DateTime},
        {SQL_BIT, ColumnKind::YesNo},
        {SQL_INTEGER, ColumnKind::ExactNumber},
        {SQL_SMALLINT, ColumnKind::ExactNumber},
        {SQL_DECIMAL, ColumnKind::ExactNumber},
        {SQL_NUMERIC, ColumnKind::ExactNumber},
        {SQL_DOUBLE, ColumnKind::Double},
        {SQL_FLOAT, ColumnKind::Double},
        {SQL_REAL, ColumnKind::Single},
        {SQL_LONGVARBINARY, ColumnKind::Binary},
        {12345, ColumnKind::Text},
    };
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(columnKindOfSqlType(type), kind) << type;
}

// A double shown rounded to 15 digits matches the range of its text; one
// that the rounding tells apart does not.
TEST(ShownNumberRange, HoldsEveryValueThatShowsAsTheText) {
    // stored is the double in the database, shown its text at digits significant digits, and
    // digits the precision used to show it.
    struct Case {
        double stored;
        const char* shown; // as %.15g gives it
        int digits;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3", 15},
        {1.0 / 3.0, "0.333333333333333", 15},
        {-2.5e-7, "-2.5e-07", 15},
        {123456789012345.6, "123456789012346", 15},
        {1e20, "1e+20", 15},
        {static_cast<double>(0.1f), "0.1", 6},
        {9.9999999999999995, "10", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The range comes back as two number texts, which strtod turns back into doubles to
        // compare.
        const auto range = shownNumberRange(c.shown, c.digits);
        ASSERT_TRUE(range);
        const double low = std::strtod(range->first.c_str(), nullptr);
        const double high = std::strtod(range->second.c_str(), nullptr);
        EXPECT_LE(low, c.stored);
        EXPECT_GE(high, c.stored);
        // A value one unit of the 15th digit away is outside.
        if (c.digits == 15 && c.stored != 0) {
            // The step is 1.5 units of the 14th relative place. For "0.3" that is 0.3 × 1e-14 ×
            // 1.5 = 4.5e-15, while the range reaches only about 5.5e-16 either side.
            const double step = std::abs(std::strtod(c.shown, nullptr)) * 1e-14 * 1.5;
            EXPECT_FALSE(low <= c.stored + step && c.stored + step <= high);
        }
    }
    // Text that is not a single number, including the empty text and "1.5.2", gives no range.
    EXPECT_FALSE(shownNumberRange("abc", 15));
    EXPECT_FALSE(shownNumberRange("", 15));
    EXPECT_FALSE(shownNumberRange("1.5.2", 15));
}

TEST(HistoryTrail, AsksForTheLatestDepartureFromAKey) {
    // The key is written into the SQL with its apostrophe doubled. The newest row by History_ID
    // wins, and rows whose key did not change are skipped.
    EXPECT_EQ(departureStatement("O'Neil_1_2"),
              "SELECT TOP 1 Kind, KeyAfter FROM StockHistory WHERE KeyBefore='O''Neil_1_2' AND "
              "(KeyAfter IS NULL OR KeyAfter <> KeyBefore) ORDER BY History_ID DESC");
}

// The seven column names, with Dates_ID at index 5.
const Texts kNames = {"Index_ID", "Rack", "Box", "Position", "Strain", "Dates_ID", "Comments"};
constexpr int kDate = 5;

struct MergeCase {
    const char* what;
    LoadedRecord loaded;
    LoadedRecord now;
    Texts typed;
    // The changes list holds one entry per column from 1 to 6, because the key column is not
    // checked.
    std::vector<MergeChange> changes; // columns 1 to 6
};

// A field typed differently from loaded is Here; one stored differently now is There. A field
// changed both ways to different values is Both, and to the same value is Alike.
TEST(Merge, EachFieldByWhereItChanged) {
    const LoadedRecord loaded{{"R1_A_1", "R1", "A", "1", "K12", "2003-05-17", "first"}, ""};
    const MergeCase cases[] = {
        {"nothing changed", loaded, loaded, loaded.texts, std::vector<MergeChange>(6)},
        {"typed here, changed there, apart",
         loaded,
         {{"R1_A_1", "R1", "A", "1", "MG1655", "2003-05-17", "first"}, ""},
         {"R1_A_1", "R1", "A", "1", "K12", "2008-12-21", "first"},
         {MergeChange::None, MergeChange::None, MergeChange::None, MergeChange::There,
          MergeChange::Here, MergeChange::None}},
        {"the same field both ways, and alike",
         loaded,
         {{"R1_A_1", "R1", "A", "1", "MG1655", "2003-05-17", "second"}, ""},
         {"R1_A_1", "R1", "A", "1", "BL21", "2003-05-17", "second"},
         {MergeChange::None, MergeChange::None, MergeChange::None, MergeChange::Both,
          MergeChange::None, MergeChange::Alike}},
        {"a case of its own is a change",
         loaded,
         {{"R1_A_1", "R1", "A", "1", "k12", "2003-05-17", "first"}, ""},
         loaded.texts,
         {MergeChange::None, MergeChange::None, MergeChange::None, MergeChange::There,
          MergeChange::None, MergeChange::None}},
        {"a new time of day is a change of the date",
         loaded,
         {{"R1_A_1", "R1", "A", "1", "K12", "2003-05-17", "first"}, " 09:00:00"},
         loaded.texts,
         {MergeChange::None, MergeChange::None, MergeChange::None, MergeChange::None,
          MergeChange::There, MergeChange::None}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The second member of a LoadedRecord is a time-of-day suffix, so a new time alone makes
        // the date There.
        const std::vector<MergeField> fields =
            compareFields(kNames, c.loaded, c.now, c.typed, kDate);
        ASSERT_EQ(fields.size(), kNames.size());
        // Starts at 1 to skip the key column, so c.changes is read at f - 1.
        for (size_t f = 1; f < fields.size(); ++f)
            EXPECT_EQ(fields[f].change, c.changes[f - 1]) << kNames[f];
    }
}

TEST(Merge, TheMergedRowTakesEachSideAndThePicks) {
    const LoadedRecord loaded{{"R1_A_1", "R1", "A", "1", "K12", "2003-05-17", "first"}, ""};
    // Moved to R1_A_7 with a new strain and a time of day there; typed a new
    // comment and another strain here.
    const LoadedRecord now{{"R1_A_7", "R1", "A", "7", "MG1655", "2003-05-17", "first"},
                           " 10:00:00"};
    const Texts typed = {"R1_A_1", "R1", "A", "1", "BL21", "2003-05-17", "checked"};
    const std::vector<MergeField> fields = compareFields(kNames, loaded, now, typed, kDate);
    // A field's loaded and now texts join the date with its record's time suffix: empty as loaded,
    // " 10:00:00" now.
    EXPECT_EQ(fields[kDate].loaded, "2003-05-17");
    EXPECT_EQ(fields[kDate].now, "2003-05-17 10:00:00");
    // Picks start value-initialized. Only the strain, changed both ways, needs one before the
    // check passes.
    std::vector<Pick> picks(fields.size());
    EXPECT_FALSE(everyFieldPicked(fields, picks)) << "the strain waits for a pick";
    picks[4] = Pick::Mine;
    EXPECT_TRUE(everyFieldPicked(fields, picks));
    // Mine takes the typed strain. Key and position come from now because they changed There, and
    // the comment comes from the typed row because it changed Here.
    EXPECT_EQ(mergedRow(fields, picks, now),
              (Texts{"R1_A_7", "R1", "A", "7", "BL21", "2003-05-17", "checked"}));
    picks[4] = Pick::Theirs;
    EXPECT_EQ(mergedRow(fields, picks, now),
              (Texts{"R1_A_7", "R1", "A", "7", "MG1655", "2003-05-17", "checked"}));
}

} // namespace
