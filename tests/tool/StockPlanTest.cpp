// StockTable made from an Access table: the order of its columns for each
// choice of place and date columns, the refusals, and the keys of records
// whose places clash.
#include "mdb/StockPlan.h"
#include "ToolError.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

// Shorthand for a text column of the source table, always declared TEXT(50).
Column text(const char* name) {
    return Column{name, ColumnKind::Text, "TEXT(50)"};
}

// An Access table: ID (AutoNumber), Rack, Box, Slot, Strain, Frozen (a date),
// Notes (memo).
const std::vector<Column> kSource = {
    {"ID", ColumnKind::Integer, "COUNTER"},
    text("Rack"),
    text("Box"),
    {"Slot", ColumnKind::Integer, "LONG"},
    text("Strain"),
    {"Frozen", ColumnKind::DateTime, "DATETIME"},
    {"Notes", ColumnKind::Memo, "LONGTEXT"},
};

// Joins the planned column names with commas so a whole layout compares as one string; an empty
// plan gives "".
std::string names(const StockPlan& plan) {
    std::string out;
    for (const Column& column : plan.columns)
        out += (out.empty() ? "" : ",") + column.name;
    return out;
}

// One choice of three place columns and an optional date column, with the column order expected of
// the plan.
struct LayoutCase {
    std::vector<std::string> places;
    std::optional<std::string> date;
    const char* columns;
};

TEST(StockPlan, PutsKeyPlacesOthersDateAndTheRestInOrder) {
    // Traced through the first row: the added key Index_ID comes first, then the places in the
    // order given, then the remaining source columns in source order (ID, Strain), with the chosen
    // date Frozen renamed Dates_ID where it stood, then Notes. Names match regardless of case but
    // keep the source's spelling. Without a date, Frozen stays a plain column and an added
    // Dates_ID goes last. Any text or number column, even ID, can be a place.
    const LayoutCase cases[] = {
        {{"Rack", "Box", "Slot"}, "Frozen", "Index_ID,Rack,Box,Slot,ID,Strain,Dates_ID,Notes"},
        {{"rack", "BOX", "slot"}, "frozen", "Index_ID,Rack,Box,Slot,ID,Strain,Dates_ID,Notes"},
        {{"Box", "Rack", "Slot"}, "Frozen", "Index_ID,Box,Rack,Slot,ID,Strain,Dates_ID,Notes"},
        {{"Rack", "Box", "Slot"},
         std::nullopt,
         "Index_ID,Rack,Box,Slot,ID,Strain,Frozen,Notes,Dates_ID"},
        {{"Strain", "Rack", "ID"}, "Frozen", "Index_ID,Strain,Rack,ID,Box,Slot,Dates_ID,Notes"},
    };
    for (const LayoutCase& c : cases) {
        const StockPlan plan = planStockTable(kSource, c.places, c.date);
        EXPECT_EQ(names(plan), c.columns);
        // Every planned layout must also pass checkLayout.
        EXPECT_NO_THROW(checkLayout(plan.columns)) << c.columns;
        // The first column is always a key the plan adds, declared TEXT(255), rather than one
        // taken from the source.
        EXPECT_EQ(plan.sources[0].kind, StockSource::Kind::Key);
        EXPECT_EQ(plan.columns[0].declaredType, "TEXT(255)");
    }
}

TEST(StockPlan, TakesEachValueFromItsSourceColumnAndAddsAnEmptyDate) {
    const StockPlan plan = planStockTable(kSource, {"Rack", "Box", "Slot"}, std::nullopt);
    // plan.places index the planned columns, so with the key at 0 the three places sit at 1, 2 and
    // 3.
    EXPECT_EQ(plan.places[0], 1u);
    EXPECT_EQ(plan.places[1], 2u);
    EXPECT_EQ(plan.places[2], 3u);
    ASSERT_EQ(plan.sources.size(), plan.columns.size());
    // With no date chosen, the last column is an added DateTime whose source is Empty, so records
    // get no date.
    EXPECT_EQ(plan.sources.back().kind, StockSource::Kind::Empty);
    EXPECT_EQ(plan.columns.back().kind, ColumnKind::DateTime);
    // Each column between the key and the added date is copied from a source column:
    // sources[i].column indexes kSource, and the name and declared type carry over unchanged.
    for (std::size_t i = 1; i + 1 < plan.sources.size(); ++i) {
        ASSERT_EQ(plan.sources[i].kind, StockSource::Kind::Column);
        EXPECT_EQ(kSource[plan.sources[i].column].name, plan.columns[i].name);
        EXPECT_EQ(kSource[plan.sources[i].column].declaredType, plan.columns[i].declaredType);
    }
}

TEST(StockPlan, KeepsColumnsNamedLikeTheRolesUnderAnotherName) {
    const std::vector<Column> source = {text("Index_ID"),
                                        text("A"),
                                        text("B"),
                                        text("C"),
                                        {"Dates_ID", ColumnKind::DateTime, "DATETIME"},
                                        {"Made", ColumnKind::DateTime, "DATETIME"}};
    // Source columns already named Index_ID or Dates_ID are kept with an Access_ prefix, freeing
    // the names for the added key and for the chosen date Made, which becomes Dates_ID at its own
    // position.
    EXPECT_EQ(names(planStockTable(source, {"A", "B", "C"}, "Made")),
              "Index_ID,A,B,C,Access_Index_ID,Access_Dates_ID,Dates_ID");
}

// A bad choice of columns and a fragment the ToolError message must contain.
struct RefusalCase {
    std::vector<std::string> places;
    std::optional<std::string> date;
    const char* message;
};

TEST(StockPlan, RefusesColumnsThatCannotTakeTheirRole) {
    const RefusalCase cases[] = {
        {{"Rack", "Box", "Shelf"}, "Frozen", "the place column Shelf is not in the table"},
        {{"Rack", "Box", "Rack"}, "Frozen", "the column Rack is named twice in --places"},
        {{"Rack", "Box", "Frozen"},
         std::nullopt,
         "the place column Frozen must be text or a number"},
        {{"Rack", "Box", "Notes"}, std::nullopt, "the place column Notes must be text or a number"},
        {{"Rack", "Box", "Slot"}, "Strain", "the date column Strain is not a Date/Time column"},
        {{"Rack", "Box", "Slot"}, "Thawed", "the date column Thawed is not in the table"},
    };
    // Each case must throw a ToolError; returning normally records a failure, and the message only
    // has to contain the fragment.
    for (const RefusalCase& c : cases) {
        try {
            planStockTable(kSource, c.places, c.date);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(StockPlan, ReadsThreePlaceNames) {
    // Names split only at commas, so spaces inside a name are kept.
    EXPECT_EQ(parsePlaceNames("Asset Category,Make,Model"),
              (std::vector<std::string>{"Asset Category", "Make", "Model"}));
    // Exactly three non-empty names are needed; two, four, an empty middle name or an empty string
    // throw UsageError.
    for (const char* wrong : {"Rack,Box", "Rack,Box,Slot,Shelf", "Rack,,Slot", ""})
        EXPECT_THROW(parsePlaceNames(wrong), UsageError) << wrong;
}

TEST(StockPlan, HasStockLayoutOnlyForTheProgramsLayout) {
    // The columns the program makes itself have the stock layout, while an imported Access table
    // does not.
    EXPECT_TRUE(hasStockLayout(defaultStockColumns()));
    EXPECT_FALSE(hasStockLayout(kSource));
}

TEST(PlaceKeys, KeepsEveryRecordAndMarksTheLaterOnesOfAPlace) {
    PlaceKeys keys;
    const std::vector<std::vector<std::string>> places = {
        {"1", "A", "3"}, {"1", "A", "4"},     {"1", "a", "3"},
        {"1", "A", "3"}, {"1", "A", "3 (2)"}, {"", "", ""},
    };
    std::vector<std::string> given;
    for (const auto& p : places)
        given.push_back(keys.keyFor(p[0], p[1], p[2]));
    // The place parts are joined with "_". The third record's "1_a_3" matches "1_A_3" ignoring
    // case, so it gets " (2)". The fourth repeats the place and gets " (3)". The fifth place,
    // "1_A_3 (2)", is already taken case-blind by the third record's key, so it gets its own "
    // (2)". Empty parts give "__", which is no clash.
    EXPECT_EQ(given, (std::vector<std::string>{"1_A_3", "1_A_4", "1_a_3 (2)", "1_A_3 (3)",
                                               "1_A_3 (2) (2)", "__"}));
    ASSERT_EQ(keys.clashes().size(), 3u);
    // Clash records count from 1, so record 3 is the third call; place holds the joined place as
    // given, and key holds the one handed out.
    EXPECT_EQ(keys.clashes()[0].record, 3u);
    EXPECT_EQ(keys.clashes()[0].place, "1_a_3");
    EXPECT_EQ(keys.clashes()[0].key, "1_a_3 (2)");
    EXPECT_EQ(keys.clashes()[2].record, 5u);
    EXPECT_EQ(keys.clashes()[2].key, "1_A_3 (2) (2)");
}

} // namespace
