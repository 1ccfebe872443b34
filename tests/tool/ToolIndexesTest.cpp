// Which indexes the tool plans for a layout, and which names it takes for its own.
#include "db/ToolIndexes.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

// A text column with an unsized TEXT declaration, which layout uses for every name except
// Dates_ID.
Column text(const std::string& name) {
    return {name, ColumnKind::Text, "TEXT"};
}

// "name" per planned index, "name!" for the unique key.
std::vector<std::string> plannedNames(const std::vector<Column>& columns, bool keyIsCaseBlind) {
    std::vector<std::string> names;
    // Names are compared in the order plannedIndexes returns them, so the tests also fix that
    // order.
    for (const ToolIndex& index : plannedIndexes(columns, keyIsCaseBlind))
        names.push_back(index.name + (index.unique ? "!" : ""));
    return names;
}

// Dates_ID is made a DateTime column and every other name a text column, matching the kinds of a
// stock layout.
std::vector<Column> layout(const std::vector<std::string>& names) {
    std::vector<Column> columns;
    for (const std::string& name : names)
        columns.push_back(name == "Dates_ID" ? Column{name, ColumnKind::DateTime, "DATETIME"}
                                             : text(name));
    return columns;
}

// keyIsCaseBlind tells the plan whether the key column already compares text regardless of case.
struct PlanCase {
    const char* what;
    std::vector<std::string> columns;
    bool keyIsCaseBlind;
    std::vector<std::string> expected;
};

TEST(ToolIndexPlan, OnePerSelectorOneOnTheDatesAndACaseBlindKeyWhereNeeded) {
    const std::vector<std::string> defaults = {"Index_ID",   "Rack",     "Box",     "Position",
                                               "Strain",     "Plasmid",  "Subunit", "Mutation",
                                               "Antibiotic", "Dates_ID", "Comments"};
    // Per the rows, each column between the key and Dates_ID gets a "rackbook_" index, at most
    // eight of them. In the third row this leaves c9 and c10 without one. Dates_ID gets its own
    // index wherever it stands. The key gets a unique index only when it is not case-blind. Names
    // that are not plain identifiers, or are too long, are replaced by their position counted from
    // 1.
    const PlanCase cases[] = {
        {"the default layout, tool-made",
         defaults,
         true,
         {"rackbook_Rack", "rackbook_Box", "rackbook_Position", "rackbook_Strain",
          "rackbook_Plasmid", "rackbook_Subunit", "rackbook_Mutation", "rackbook_Antibiotic",
          "rackbook_Dates_ID"}},
        {"the released layout's case-sensitive key",
         {"Index_ID", "Rack", "Box", "Position", "Dates_ID"},
         false,
         {"rackbook_Index_ID!", "rackbook_Rack", "rackbook_Box", "rackbook_Position",
          "rackbook_Dates_ID"}},
        {"more columns before Dates_ID than selectors",
         {"Index_ID", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "Dates_ID"},
         true,
         {"rackbook_c1", "rackbook_c2", "rackbook_c3", "rackbook_c4", "rackbook_c5", "rackbook_c6",
          "rackbook_c7", "rackbook_c8", "rackbook_Dates_ID"}},
        {"no Dates_ID: the selectors run to the eighth column",
         {"Index_ID", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
         true,
         {"rackbook_c1", "rackbook_c2", "rackbook_c3", "rackbook_c4", "rackbook_c5", "rackbook_c6",
          "rackbook_c7", "rackbook_c8"}},
        {"Dates_ID right after the key",
         {"Index_ID", "Dates_ID", "Rack"},
         true,
         {"rackbook_Dates_ID"}},
        {"names that are no plain identifiers, or too long, go by position",
         {"Index_ID", "Rack no", "3rd", "Ort_\xC3\xA4", std::string(60, 'L'), "Dates_ID"},
         true,
         {"rackbook_1", "rackbook_2", "rackbook_3", "rackbook_4", "rackbook_Dates_ID"}},
    };
    for (const PlanCase& c : cases) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plannedNames(layout(c.columns), c.keyIsCaseBlind), c.expected);
    }
    // A key that holds no text has no case.
    std::vector<Column> numbered = layout({"Index_ID", "Rack", "Dates_ID"});
    // With an integer key, no unique key index is planned even though keyIsCaseBlind is false.
    numbered[0].kind = ColumnKind::Integer;
    EXPECT_EQ(plannedNames(numbered, false),
              (std::vector<std::string>{"rackbook_Rack", "rackbook_Dates_ID"}));
}

TEST(ToolIndexPlan, TheToolTakesTheNamesWithItsPrefix) {
    // The prefix matches regardless of case but must start the name and be followed by at least
    // one character.
    for (const char* name : {"rackbook_Rack", "RACKBOOK_x", "rackbook_12"})
        EXPECT_TRUE(isToolIndexName(name)) << name;
    for (const char* name : {"rackbook_", "rackbook", "my_rackbook_Rack", "sqlite_autoindex_1", ""})
        EXPECT_FALSE(isToolIndexName(name)) << name;
}

} // namespace
