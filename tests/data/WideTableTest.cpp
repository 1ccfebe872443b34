// Tables wider than the edit row's 200 cells (Access allows 255 columns):
// they open and list whole, and a save, which could not give the columns
// beyond the edit row their values, is refused with nothing written.
#include "support/ProgramFixture.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/EditActions.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

namespace {

using Texts = std::vector<std::string>;

// Index_ID, Rack, Box, Position, Strain, Dates_ID, then Extra6 ... up to
// `columns` columns in all.
std::string wideColumns(int columns) {
    std::string text = "Index_ID TEXT PRIMARY KEY, Rack TEXT, Box TEXT, Position TEXT, "
                       "Strain TEXT, Dates_ID DATETIME";
    for (int c = 6; c < columns; ++c)
        text += ", Extra" + std::to_string(c) + " TEXT";
    return text;
}

std::string wideRecord(int columns, const std::string& position) {
    std::string text = "INSERT INTO StockTable VALUES ('R_B_" + position + "', 'R', 'B', '" +
                       position + "', 'K12', '2001-01-01 00:00:00'";
    for (int c = 6; c < columns; ++c)
        text += ", 'value " + std::to_string(c) + "'";
    return text + ")";
}

class WideTable : public EditingTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        openStock(wideColumns(GetParam()), {wideRecord(GetParam(), "1")});
    }
};

TEST_P(WideTable, OpensListsAndRefusesTheSave) {
    const int columns = GetParam();
    ASSERT_EQ(appState.columnCount, columns);
    ASSERT_EQ(listedRows().size(), 1u);
    EXPECT_EQ(listedRows()[0].size(), static_cast<size_t>(columns));
    EXPECT_EQ(listedRows()[0].back(), "value " + std::to_string(columns - 1));
    EXPECT_EQ(appState.mainTable->cols(), columns);

    // Listed again (a selector change), every column keeps a width: those
    // beyond the edit row have none there to follow.
    checkState();
    for (int c = 0; c < columns; ++c)
        ASSERT_GT(appState.mainTable->col_width(c), 0) << c;

    loadListed("R_B_1");
    EXPECT_EQ(appState.editTable->cols(), SingleInput::kGridColumns);
    appState.editTable->setCell(0, 4, "BL21");
    takeStdout();
    updateItem();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("has " + std::to_string(columns) + " columns"), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find("at most 200"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Nothing was saved"), std::string::npos) << messages[0];
    EXPECT_EQ(takeStdout(), "");
    EXPECT_EQ(executedStatements(), Texts{"SELECT * from StockTable WHERE Dates_ID between "
                                          "#2001-01-01# and #2001-01-01#"});
    EXPECT_EQ(stockRows(path), before);

    // A new item is refused the same way.
    newItem();
    for (int c = 1; c < 5; ++c)
        appState.editTable->setCell(0, c, "n" + std::to_string(c));
    updateItem();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(stockRows(path), before);
    EXPECT_EQ(liveHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Columns, WideTable, ::testing::Values(201, 230, 255),
                         [](const auto& info) { return std::to_string(info.param); });

// At the limit itself the save writes every column.
class FullEditRow : public EditingTest {};

TEST_F(FullEditRow, TwoHundredColumnsAreSaved) {
    openStock(wideColumns(200), {wideRecord(200, "1")});
    loadListed("R_B_1");
    appState.editTable->setCell(0, 199, "changed");
    updateItem();
    EXPECT_EQ(messages, Texts{});
    const std::vector<Row> after = stockRows(path);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][199], "changed");
    EXPECT_EQ(after[0][198], "value 198");
}

} // namespace
