// Cell texts as the user sees them on the screen: every stored text shown as
// it is (an '@' is a character, not the start of a symbol), and the
// underscores of the edit row's keys inside its 19-pixel cells.
#include "GuiFixture.h"

#include <FL/fl_draw.H>

namespace {

int textWidth(const std::string& text) {
    fl_font(FL_HELVETICA, 12);
    return static_cast<int>(fl_width(text.c_str()));
}

// Where a text drawn from `left` ends on the screen: its last dark pixel
// lies within a few pixels of left + its width.
void expectWholeText(const gui::Pixels& pixels, int left, const std::string& text) {
    const int end = left + textWidth(text);
    EXPECT_GE(pixels.rightmostDark(), end - 4) << text;
    EXPECT_LE(pixels.rightmostDark(), end + 2) << text;
}

// A cell without its raised box's edges, whose shadow side is dark.
gui::Rect inside(gui::Rect cell) {
    return gui::Rect{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
}

const std::vector<std::string> kTexts = {"x@lab.org", "A @ B", "@->", "mail: @", "a@@b"};

TEST_F(WindowsTest, ResultCellsShowAtSignsAsText) {
    MyTable* table = appState.mainTable;
    setColumnNames({"Comments"});
    table->clearRows();
    for (const std::string& text : kTexts)
        table->addRow({text});
    table->rows(table->dataRowCount());
    table->cols(1);
    table->row_height_all(19);
    table->col_width(0, 200);
    showMain();
    for (size_t r = 0; r < kTexts.size(); ++r) {
        const gui::Rect cell = gui::cellRect(table, static_cast<int>(r), 0);
        const gui::Pixels pixels(appState.mainWindow, cell);
        expectWholeText(pixels, cell.x + 2, kTexts[r]);
    }
}

TEST_F(WindowsTest, EditCellsAndHeadersShowAtSignsAsText) {
    SingleInput* edit = appState.editTable;
    std::vector<std::string> names(kTexts.size());
    for (size_t c = 0; c < kTexts.size(); ++c) {
        names[c] = "N" + kTexts[c];
        edit->setCell(0, static_cast<int>(c), kTexts[c]);
    }
    setColumnNames(names);
    edit->cols(static_cast<int>(kTexts.size()));
    edit->col_width_all(150);
    showMain();
    for (size_t c = 0; c < kTexts.size(); ++c) {
        const gui::Rect cell = gui::cellRect(edit, 0, static_cast<int>(c));
        expectWholeText(gui::Pixels(appState.mainWindow, inside(cell)), cell.x + 3, kTexts[c]);
        // The header centres the name in the column.
        const gui::Rect header = gui::cellRect(edit, -1, static_cast<int>(c));
        const std::string name = appState.columnNames[c];
        expectWholeText(gui::Pixels(appState.mainWindow, inside(header)),
                        header.x + (header.w - textWidth(name)) / 2, name);
    }
}

// A text of underscores alone lies wholly below the baseline: the edit row
// shows it, in a cell of the same height as before.
TEST_F(WindowsTest, EditCellsShowUnderscores) {
    SingleInput* edit = appState.editTable;
    setColumnNames({"Index_ID", "Rack"});
    edit->setCell(0, 0, "____");
    edit->setCell(0, 1, "1_A_2");
    edit->cols(2);
    edit->col_width_all(100);
    showMain();
    EXPECT_EQ(edit->row_height(0), 19);
    const gui::Rect cell = gui::cellRect(edit, 0, 0);
    // Inside the cell's raised border.
    const gui::Pixels underscores(appState.mainWindow, inside(cell));
    EXPECT_GE(underscores.darkCount(), textWidth("____") - 4);

    // In 1_A_2 the underscores reach below the digits.
    const gui::Rect key = gui::cellRect(edit, 0, 1);
    const gui::Pixels text(appState.mainWindow, key);
    int lowestDark = -1;
    for (int y = key.y; y < key.y + key.h - 2; ++y)
        for (int x = key.x + 3; x < key.x + key.w - 3; ++x)
            if (text.dark(x, y))
                lowestDark = y;
    fl_font(FL_HELVETICA, 12);
    const int baseline = key.y + (key.h - fl_height()) / 2 + fl_height() - fl_descent();
    EXPECT_GT(lowestDark, baseline) << "nothing below the baseline: the underscores are cut";
}

} // namespace
