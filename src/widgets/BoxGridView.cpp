// The grid of one box; see BoxGridView.h.
#include "widgets/BoxGridView.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>

namespace {

// The smallest cell that still shows a position and a few letters.
constexpr int kLeastCellWidth = 44;
constexpr int kLeastCellHeight = 30;
// These header sizes are set in the constructor and also subtracted from the widget's size in
// fitCells.
constexpr int kHeaderHeight = 18;
constexpr int kRowHeaderWidth = 30;

// Light colours that black text reads well on, one per describing value.
constexpr unsigned char kPalette[][3] = {
    {0xFF, 0xE0, 0x99}, {0xB8, 0xE6, 0xB8}, {0xB3, 0xD4, 0xFF}, {0xF4, 0xB6, 0xC2},
    {0xD9, 0xC2, 0xF0}, {0xFF, 0xCC, 0x99}, {0xA8, 0xE6, 0xE0}, {0xE6, 0xE6, 0x99},
    {0xC9, 0xD6, 0xA3}, {0xF0, 0xC8, 0xE8}, {0xC2, 0xDB, 0xF0}, {0xE8, 0xD0, 0xB0},
};
Fl_Color clashColor() {
    return fl_rgb_color(0xFF, 0x80, 0x80);
}
Fl_Color markColor() {
    return fl_rgb_color(0x00, 0x40, 0xC0);
}

} // namespace

BoxGridView::BoxGridView(int x, int y, int w, int h, const char* label)
    : Fl_Table(x, y, w, h, label) {
    end(); // later widgets are not the table's children
    col_header(1);
    row_header(1);
    col_header_height(kHeaderHeight);
    row_header_width(kRowHeaderWidth);
    // With FL_WHEN_RELEASE the callback runs when a button is released; handleTableEvent then
    // keeps only releases over a cell.
    when(FL_WHEN_RELEASE);
    callback(onTableEvent, this);
}

Fl_Color BoxGridView::valueColor(const std::string& value) {
    if (value.empty())
        return FL_WHITE;
    std::uint32_t hash = 2166136261u; // FNV-1a: small, and fixed by its definition
    for (unsigned char c : value)
        hash = (hash ^ c) * 16777619u;
    // The hash, taken modulo the palette's twelve entries, picks the colour, so a value's colour
    // depends only on its bytes and is the same in every box.
    const auto& rgb = kPalette[hash % (sizeof kPalette / sizeof kPalette[0])];
    return fl_rgb_color(rgb[0], rgb[1], rgb[2]);
}

void BoxGridView::setGrid(int rows, int columns, std::vector<std::string> rowNames,
                          std::vector<std::string> columnNames, std::vector<CellView> cells) {
    Fl_Tooltip::exit(this); // a tooltip shown points into the cells replaced here
    // Negative counts become 0, and the cells are then cut or padded to rows * columns: a 3 x 4
    // grid given 10 cells shows the last two as free cells without a position.
    gridRows_ = std::max(0, rows);
    gridColumns_ = std::max(0, columns);
    rowNames_ = std::move(rowNames);
    columnNames_ = std::move(columnNames);
    cells_ = std::move(cells);
    cells_.resize(static_cast<std::size_t>(gridRows_) * static_cast<std::size_t>(gridColumns_));
    // A mark from the old grid may lie outside the new one, so none is kept.
    markedRow_ = -1;
    markedColumn_ = -1;
    Fl_Table::rows(gridRows_);
    Fl_Table::cols(gridColumns_);
    fitCells();
    redraw();
}

// The room left after the row header, the column header and 4 pixels is shared evenly: 400 pixels
// wide with 8 columns gives (400 - 30 - 4) / 8 = 45; 9 columns give 40, which is raised to 44, and
// the table scrolls. An empty grid returns before dividing by zero.
void BoxGridView::fitCells() {
    if (gridRows_ == 0 || gridColumns_ == 0)
        return;
    const int width = (w() - kRowHeaderWidth - 4) / gridColumns_;
    const int height = (h() - kHeaderHeight - 4) / gridRows_;
    col_width_all(std::max(kLeastCellWidth, width));
    row_height_all(std::max(kLeastCellHeight, height));
}

// Cells are stored row by row, so (1, 2) in a grid of 4 columns is cells_[6]; outside the grid a
// shared default cell is returned, Free with empty texts.
const BoxGridView::CellView& BoxGridView::cellAt(int row, int column) const {
    static const CellView outside;
    if (row < 0 || column < 0 || row >= gridRows_ || column >= gridColumns_)
        return outside;
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(gridColumns_) +
                  static_cast<std::size_t>(column)];
}

void BoxGridView::mark(int row, int column) {
    markedRow_ = row;
    // A negative row clears the column as well, so no cell matches the mark.
    markedColumn_ = row < 0 ? -1 : column;
    redraw();
}

void BoxGridView::draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) {
    switch (context) {
    case CONTEXT_STARTPAGE:
        fl_font(FL_HELVETICA, 11);
        return;
    case CONTEXT_COL_HEADER:
        // A header beyond the names given is drawn empty.
        drawHeader(col < static_cast<int>(columnNames_.size()) ? columnNames_[col] : "", x, y, w,
                   h);
        return;
    case CONTEXT_ROW_HEADER:
        drawHeader(row < static_cast<int>(rowNames_.size()) ? rowNames_[row] : "", x, y, w, h);
        return;
    case CONTEXT_CELL:
        drawCell(row, col, x, y, w, h);
        return;
    default:
        return;
    }
}

void BoxGridView::drawHeader(const std::string& text, int x, int y, int w, int h) {
    fl_push_clip(x, y, w, h);
    fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
    fl_font(FL_HELVETICA_BOLD, 11);
    fl_color(FL_BLACK);
    fl_draw(text.c_str(), x, y, w, h, FL_ALIGN_CENTER, nullptr, 0);
    fl_pop_clip();
}

void BoxGridView::drawCell(int row, int col, int x, int y, int w, int h) {
    const CellView& cell = cellAt(row, col);
    fl_push_clip(x, y, w, h);
    // A clash is filled light red whatever its colour, a taken cell with its record's colour, and
    // a free cell white; only a free cell's position is grey.
    const Fl_Color fill = cell.state == State::Clash   ? clashColor()
                          : cell.state == State::Taken ? cell.color
                                                       : FL_WHITE;
    fl_color(fill);
    fl_rectf(x, y, w, h);
    fl_font(FL_HELVETICA, 9);
    fl_color(cell.state == State::Free ? FL_DARK3 : FL_BLACK);
    fl_draw(cell.position.c_str(), x + 2, y + 1, w - 4, 10, FL_ALIGN_LEFT | FL_ALIGN_TOP, nullptr,
            0);
    if (cell.state != State::Free) {
        // The key and the describing value, cut where the cell ends.
        fl_font(FL_HELVETICA_BOLD, 10);
        // A clash shows "! clash" instead of a key, with the first record's label below it; the
        // clip cuts any text that runs past the cell.
        const std::string first = cell.state == State::Clash ? "! clash" : cell.key;
        fl_draw(first.c_str(), x + 2, y + 11, w - 4, 11, FL_ALIGN_LEFT | FL_ALIGN_TOP, nullptr, 0);
        fl_font(FL_HELVETICA, 10);
        fl_draw(cell.label.c_str(), x + 2, y + 22, w - 4, 11, FL_ALIGN_LEFT | FL_ALIGN_TOP, nullptr,
                0);
    }
    fl_color(FL_DARK2);
    fl_rect(x, y, w, h);
    // The mark is a frame three pixels thick, drawn over the grey border so that it stays on top.
    if (row == markedRow_ && col == markedColumn_) {
        fl_color(markColor());
        fl_rect(x, y, w, h);
        fl_rect(x + 1, y + 1, w - 2, h - 2);
        fl_rect(x + 2, y + 2, w - 4, h - 4);
    }
    fl_pop_clip();
}

int BoxGridView::handle(int event) {
    // The table handles every event first, so scrolling and clicks keep working; its result is
    // returned for all other events.
    const int handled = Fl_Table::handle(event);
    if (event == FL_ENTER || event == FL_MOVE) {
        showCellTooltip();
        return 1; // keep receiving FL_MOVE
    }
    return handled;
}

void BoxGridView::showCellTooltip() {
    int row = -1;
    int col = -1;
    ResizeFlag resizing = RESIZE_NONE;
    // Over a header or outside the cells, the tooltip's area is emptied so that no cell's tooltip
    // stays.
    if (cursor2rowcol(row, col, resizing) != CONTEXT_CELL) {
        Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
        return;
    }
    const CellView& cell = cellAt(row, col);
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    find_cell(CONTEXT_CELL, row, col, x, y, w, h);
    // The area is given relative to the widget's own origin; an empty tooltip passes null, so no
    // empty tip is shown.
    Fl_Tooltip::enter_area(this, x - this->x(), y - this->y(), w, h,
                           cell.tooltip.empty() ? nullptr : cell.tooltip.c_str());
}

void BoxGridView::onTableEvent(Fl_Widget* /*widget*/, void* view) {
    // `view` is the `this` that the constructor passed to callback().
    static_cast<BoxGridView*>(view)->handleTableEvent();
}

void BoxGridView::handleTableEvent() {
    // A release over a header, or with no callback set, does nothing.
    if (callback_context() == CONTEXT_CELL && Fl::event() == FL_RELEASE && cellClicked_)
        cellClicked_(callback_row(), callback_col());
}
