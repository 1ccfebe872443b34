// The result table: a read-only grid that keeps its own copy of the listed
// records, draws the column headers from the column names it is given,
// sorts its rows by a header click and reports a clicked record to whoever
// asked for it (the window hands it to the edit row).
#pragma once

#include "browse/ResultRow.h"

#include <FL/Fl_Table_Row.H>

#include <functional>
#include <string>
#include <vector>

class Fl_Widget;

class MyTable : public Fl_Table_Row {
public:
    // The most columns that get a header; further columns show empty headers.
    static constexpr int kMaxHeaderColumns = 256;

    // A record the user clicked: its texts (dataColumnCount() of them) and
    // its stored time of day.
    using RecordClicked =
        std::function<void(const std::vector<std::string>& record, const std::string& timeOfDay)>;

    MyTable(int x, int y, int w, int h, const char* label = nullptr);
    ~MyTable() override;

    // The names the column headers show, column c under name c; they also
    // count the columns while no row is stored.
    void setColumnNames(std::vector<std::string> names);
    const std::vector<std::string>& columnNames() const { return columnNames_; }
    // Called when the user releases a mouse button over a listed record.
    void onRecordClicked(RecordClicked callback);

    // Removes every stored row; rows() and cols() are left alone.  The rows
    // that come next are in the database's order, so no column counts as
    // sorted any more (the header's arrow goes).
    void clearRows();
    // Appends a row holding copies of `texts`.
    void addRow(const std::vector<std::string>& texts);
    // Appends a row that takes over `texts` (a listing's freshly made row),
    // sparing a copy of every text.
    void addRow(std::vector<std::string>&& texts);
    // Appends an empty row (no texts, no time of day) and returns it for the
    // caller to fill; the row reuses the storage of a row of an earlier
    // listing where it can.
    ResultRow& appendRow();
    int dataRowCount() const;
    // The number of texts in the first stored row; with no row stored, the
    // number of column names, so that the headers and the edit row keep the
    // database's columns after a listing that found nothing.
    int dataColumnCount() const;
    // Widths from each column's name (pad + 8 per byte) and, wider where
    // needed, from the measured texts (pad + width), then a redraw.
    void fitColumnWidths(int pad);
    // Reorders the stored rows by the texts of `column`, compared byte by
    // byte as unsigned characters; descending when `descending` is 1.  A
    // highlighted row stays highlighted at the place its record moves to.
    void sortByColumn(int column, int descending);
    // The stored text at (row, col), or the empty text outside the store.
    const std::string& cellText(int row, int col) const;

    std::vector<ResultRow> rowData;
    int sortDescending = 0; // 0 ascending, 1 descending
    int sortColumn = -1;    // -1: the rows are in no column's order

protected:
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;

private:
    void drawHeader(int col, int x, int y, int w, int h);
    void drawSortArrow(int x, int y, int w, int h) const;
    void drawCell(int row, int col, int x, int y, int w, int h);
    void reportClickedRecord(int row) const;

    // The storage of earlier listings' rows, kept for appendRow to reuse:
    // freeing a large listing text by text costs about as much as fetching
    // it again, and the next listing would only allocate it anew.
    std::vector<ResultRow> spareRows;
    std::vector<std::string> columnNames_;
    RecordClicked recordClicked_;

    friend void onResultTableEvent(Fl_Widget* widget, void* table);
};

// The result table's widget callback (user data: the table).  A left-button
// release on a header sorts by that column, toggling the direction on
// repeated clicks; a release of any button over a cell, on the row where the
// press began, reports that record (onRecordClicked).
void onResultTableEvent(Fl_Widget* widget, void* table);

// The result table's configuration after its creation; returns 0.
int setup_main_table(MyTable* table);
