// Table layouts given with --columns, and the CREATE TABLE they make.
#include "schema/Schema.h"
#include "ToolError.h"

#include <gtest/gtest.h>

using namespace rackbook;

namespace {

// Renders a layout as "Name:TYPE,..." to compare in one string.
std::string render(const std::vector<Column>& columns) {
    // An empty list gives "", and no comma comes before the first column.
    std::string out;
    for (const auto& column : columns)
        out += (out.empty() ? "" : ",") + column.name + ":" + column.declaredType;
    return out;
}

struct SpecCase {
    std::string spec;
    // For a refusal, only a substring of the message is checked, not the whole text.
    std::string expected; // the layout, or the start of the refusal after "!"
};

class ColumnSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(ColumnSpec, AcceptsOnlyLayoutsTheProgramCanUse) {
    const SpecCase& c = GetParam();
    // A spec that should be refused must throw ToolError. Returning without an error fails the
    // case, and any other exception fails the test.
    if (c.expected[0] == '!') {
        try {
            parseColumnSpec(c.spec);
            FAIL() << "accepted " << c.spec;
        } catch (const ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected.substr(1)), std::string::npos)
                << e.what();
        }
    } else {
        EXPECT_EQ(render(parseColumnSpec(c.spec)), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnSpec,
    ::testing::Values(
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID",
                 "Index_ID:TEXT(255),Rack:TEXT,Box:TEXT,Position:TEXT,Dates_ID:DATETIME"},
        SpecCase{"Index_ID, Shelf:integer ,Box,Slot,Name,Count:LONG,Dates_ID,Notes:MEMO,Ok:YESNO",
                 "Index_ID:TEXT(255),Shelf:INTEGER,Box:TEXT,Slot:TEXT,Name:TEXT,Count:LONG,"
                 "Dates_ID:DATETIME,Notes:MEMO,Ok:YESNO"},
        SpecCase{"Index_ID:TEXT(100),Rack,Box,Position,Mass:DOUBLE,Dates_ID:DATETIME",
                 "Index_ID:TEXT(100),Rack:TEXT,Box:TEXT,Position:TEXT,Mass:DOUBLE,"
                 "Dates_ID:DATETIME"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Price:money,Tiny:DECIMAL(28,28),"
                 "Whole:NUMERIC(19)",
                 "Index_ID:TEXT(255),Rack:TEXT,Box:TEXT,Position:TEXT,Dates_ID:DATETIME,"
                 "Price:MONEY,Tiny:DECIMAL(28,28),Whole:NUMERIC(19)"},
        SpecCase{"Rack,Index_ID,Box,Position,Dates_ID", "!the first column must be Index_ID"},
        SpecCase{"Index_ID,Rack,Box,Dates_ID", "!three place columns"},
        SpecCase{"Index_ID,Rack,Box,Position", "!exactly one Dates_ID"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Dates_ID", "!named twice"},
        SpecCase{"Index_ID,Rack,Box,Position,dates_id", "!named Dates_ID"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID:TEXT", "!Dates_ID must be of type"},
        SpecCase{"Index_ID:INTEGER,Rack,Box,Position,Dates_ID", "!Index_ID must be a TEXT"},
        SpecCase{"Index_ID,Rack,Box,Position:MEMO,Dates_ID", "!place column Position"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Rack", "!named twice"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,My Notes", "!not a plain name"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Notes:BLOB", "!unknown type"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Notes:TEXT(300)", "!unknown type"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Big:DECIMAL(29,0)", "!unknown type"},
        SpecCase{"Index_ID,Rack,Box,Position,Dates_ID,Odd:NUMERIC(5,6)", "!unknown type"},
        SpecCase{"Index_ID,Rack,,Position,Dates_ID", "!column 3 has no name"}));

TEST(DefaultLayout, FollowsTheHelpLines) {
    EXPECT_EQ(render(defaultStockColumns()),
              "Index_ID:TEXT(255),Rack:TEXT,Box:TEXT,Position:TEXT,Strain:TEXT,Plasmid:TEXT,"
              "Subunit:TEXT,Mutation:TEXT,Antibiotic:TEXT,Dates_ID:DATETIME,Comments:TEXT");
    // The default layout also passes the same checks that parseColumnSpec applies.
    EXPECT_NO_THROW(checkLayout(defaultStockColumns()));
}

struct KindCase {
    std::string type;
    ColumnKind kind;
};

class DeclaredType : public ::testing::TestWithParam<KindCase> {};

TEST_P(DeclaredType, MapsToColumnKind) {
    EXPECT_EQ(kindOfDeclaredType(GetParam().type), GetParam().kind) << GetParam().type;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredType,
    ::testing::Values(KindCase{"TEXT(255)", ColumnKind::Text},
                      KindCase{"varchar(20)", ColumnKind::Text}, KindCase{"MEMO", ColumnKind::Memo},
                      KindCase{"LONGTEXT", ColumnKind::Memo}, KindCase{"LONG", ColumnKind::Integer},
                      KindCase{"INTEGER", ColumnKind::Integer},
                      KindCase{"DOUBLE", ColumnKind::Double}, KindCase{"REAL", ColumnKind::Double},
                      KindCase{"YESNO", ColumnKind::YesNo}, KindCase{"BIT", ColumnKind::YesNo},
                      KindCase{"DATETIME", ColumnKind::DateTime}, KindCase{"", ColumnKind::Text},
                      KindCase{"LONGBINARY", ColumnKind::Binary},
                      KindCase{"BINARY(4)", ColumnKind::Binary},
                      KindCase{"OLEOBJECT", ColumnKind::Binary}));

// Texts, memos and dates compare without regard to case, so the key refuses a
// second record that differs only in case; numbers keep SQLite's comparison,
// and a Yes/No column stores No for NULL.
TEST(CreateTableSql, KeyFirstWithQuotedNames) {
    auto columns =
        parseColumnSpec("Index_ID,Rack,Box,Position:INTEGER,Dates_ID,Notes:MEMO,Done:YESNO");
    // MEMO is written as LONGTEXT, which kindOfDeclaredType also maps to Memo, and the INTEGER
    // Position gets no COLLATE.
    EXPECT_EQ(createTableSql("StockTable", columns),
              "CREATE TABLE \"StockTable\" (\"Index_ID\" TEXT(255) COLLATE NOCASE PRIMARY KEY "
              "NOT NULL, \"Rack\" TEXT COLLATE NOCASE, \"Box\" TEXT COLLATE NOCASE, "
              "\"Position\" INTEGER, \"Dates_ID\" DATETIME COLLATE NOCASE, "
              "\"Notes\" LONGTEXT COLLATE NOCASE, "
              "\"Done\" YESNO NOT NULL ON CONFLICT REPLACE DEFAULT 0)");
}

} // namespace
