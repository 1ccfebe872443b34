// The grid of one storage box: a cell per place, row headers A, B, C ...
// (or the first number of each row, for a box numbered 1, 2, 3 ...) and
// column headers 1, 2, 3 ...  A free place is white and shows its
// position; a taken place shows the key and the first describing value of
// its record as space allows, in the colour of that value, and all of it in
// a tooltip; two records at one place show as a clash.  One cell may be
// marked (the next free place).  The widget keeps what it shows and reports
// a clicked cell to whoever asked; what a cell means is the window's affair.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Table.H>

#include <functional>
#include <string>
#include <vector>

class Fl_Widget;

class BoxGridView : public Fl_Table {
public:
    enum class State { Free, Taken, Clash };

    // What one cell shows.
    struct CellView {
        State state = State::Free;
        std::string position; // its place's name, "A1"
        std::string key;      // of its record (the first one in a clash)
        std::string label;    // the record's describing value
        std::string tooltip;  // everything, one line per record
        Fl_Color color = FL_WHITE;
    };

    using CellClicked = std::function<void(int row, int column)>;

    BoxGridView(int x, int y, int w, int h, const char* label = nullptr);

    // Shows a grid of rows x columns: `cells` row by row (rows * columns of
    // them), the headers named by `rowNames` and `columnNames`.  The cells
    // take the widget's room evenly, no smaller than a readable size (the
    // table scrolls beyond it).  No cell is marked afterwards.
    void setGrid(int rows, int columns, std::vector<std::string> rowNames,
                 std::vector<std::string> columnNames, std::vector<CellView> cells);
    // The cell at (row, column); a free cell without a name outside the grid.
    const CellView& cellAt(int row, int column) const;
    // Marks one cell (a frame around it), or none with row -1.
    void mark(int row, int column);
    int markedRow() const { return markedRow_; }
    int markedColumn() const { return markedColumn_; }
    // Called when a mouse button is released over a cell.
    void onCellClicked(CellClicked callback) { cellClicked_ = std::move(callback); }

    // The colour a describing value is shown in: the same value always
    // gets the same light colour, in every box; an empty value none.
    static Fl_Color valueColor(const std::string& value);

protected:
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;
    int handle(int event) override;

private:
    static void onTableEvent(Fl_Widget* widget, void* view);
    void handleTableEvent();
    void showCellTooltip();
    void fitCells();
    void drawHeader(const std::string& text, int x, int y, int w, int h);
    void drawCell(int row, int col, int x, int y, int w, int h);

    int gridRows_ = 0;
    int gridColumns_ = 0;
    std::vector<std::string> rowNames_;
    std::vector<std::string> columnNames_;
    std::vector<CellView> cells_;
    int markedRow_ = -1;
    int markedColumn_ = -1;
    CellClicked cellClicked_;
};
