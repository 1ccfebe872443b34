// The result table: a read-only grid that keeps its own copy of the listed
// records, draws the column headers from the column names it is given,
// sorts its rows by a header click and reports a clicked record to whoever
// asked for it (the window hands it to the edit row).  How the rows are
// stored is its own affair (a compact RowStore): callers add rows and read
// them back by (row, column), as views of the stored texts.
#pragma once

#include "widgets/LongWork.h"
#include "widgets/RowStore.h"

#include <FL/Fl_Table_Row.H>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Fl_Widget;

class MyTable : public Fl_Table_Row {
public:
    // The most columns that get a header; further columns show empty headers.
    static constexpr int kMaxHeaderColumns = 256;

    // A record the user clicked: its texts (dataColumnCount() of them) and
    // its stored time of day.
    using RecordClicked =
        std::function<void(const std::vector<std::string>& record, std::string_view timeOfDay)>;

    // One stored row, read only.  It stays valid until the rows change
    // (added, cleared or sorted).
    class RowView {
    public:
        // The number of texts the row holds.
        int size() const;
        // The text of column `col`, or the empty text outside the row.
        std::string_view text(int col) const;
        // What the stored Dates_ID holds after the date the row shows, or
        // the empty text.
        std::string_view storedTimeOfDay() const;
        // Copies of the row's texts: a record to hand on.
        std::vector<std::string> texts() const;

    private:
        friend class MyTable;
        RowView(const RowStore* store, int row) : store_(store), row_(row) {}
        const RowStore* store_; // null: an empty row
        int row_;
    };

    MyTable(int x, int y, int w, int h, const char* label = nullptr);
    ~MyTable() override;

    // The names the column headers show, column c under name c; they also
    // count the columns while no row is stored.
    void setColumnNames(std::vector<std::string> names);
    const std::vector<std::string>& columnNames() const { return columnNames_; }
    // Called when the user releases a mouse button over a listed record.
    void onRecordClicked(RecordClicked callback);
    // How a sort reports its progress and hears a request to stop; without
    // it a sort runs to its end unseen.
    void onLongWork(LongWorkStarter starter);

    // The rows.  Each is stored as copies of the texts it is given, so the
    // caller's texts (a listing's fetch buffers) need live only for the call.
    //
    // Removes every stored row; rows() and cols() are left alone.  The rows
    // that come next are in the database's order, so no column counts as
    // sorted any more (the header's arrow goes).
    void clearRows();
    // Appends a row of `texts`, one per column, without a stored time of day.
    void addRow(const std::vector<std::string>& texts);
    // Appends a row of `texts`, one per column, with `storedTimeOfDay` (see
    // RowView): what a listing hands over for each record it reads.  A
    // listing may append from a thread of its own while the table shows no
    // row (rows() is 0) and nothing else touches the rows.
    void appendRow(const std::vector<std::string_view>& texts, std::string_view storedTimeOfDay);

    // Rows read while the stored ones stay shown: a search that the user may
    // stop keeps the listing it would replace until it has all its rows.
    // beginPendingRows starts an empty set; appendPendingRow adds to it (from
    // any one thread, while the table's rows are only drawn); then either
    // takePendingRows makes them the stored rows, exactly as clearRows and
    // appendRow of each would, or dropPendingRows forgets them.
    void beginPendingRows();
    void appendPendingRow(const std::vector<std::string_view>& texts,
                          std::string_view storedTimeOfDay);
    void takePendingRows();
    void dropPendingRows();
    int pendingRowCount() const { return pending_.rowCount(); }

    int dataRowCount() const;
    // The number of texts in the first stored row; with no row stored, the
    // number of column names, so that the headers and the edit row keep the
    // database's columns after a listing that found nothing.
    int dataColumnCount() const;
    // Stored row `row`; an empty row outside the store.
    RowView row(int row) const;
    // The stored text at (row, col), or the empty text outside the store.
    std::string_view cellText(int row, int col) const;

    // Widths from each column's name (pad + 8 per byte) and, wider where
    // needed, from the measured texts (pad + width), then a redraw.  Only
    // texts that could be wider than their column so far are measured, and
    // the widths found are kept while the rows stay the same.
    void fitColumnWidths(int pad);

    // Reorders the stored rows by the texts of `column`, compared byte by
    // byte as unsigned characters; descending when `descending` is 1.  A
    // highlighted row stays highlighted at the place its record moves to.
    // The header of `column` then shows the arrow of that direction.  A long
    // sort reports to the long-work starter; stopped there, it leaves the
    // rows, the highlight and the arrow as they were and returns false.
    bool sortByColumn(int column, int descending);
    // The column the rows stand sorted by (its header shows the arrow), or
    // -1 when they are in the database's order.
    int sortColumn() const { return sortColumn_; }
    // 1 when that order is descending, 0 when ascending.
    int sortDescending() const { return sortDescending_; }

protected:
    void draw_cell(TableContext context, int row, int col, int x, int y, int w, int h) override;

private:
    // What the last fit found, for as long as the rows and its inputs stay.
    struct FittedWidths {
        std::uint64_t generation = 0;
        int pad = 0;
        std::vector<int> from; // the widths the fit started from
        std::vector<int> to;   // the widths it gave
    };

    bool storedCell(int row, int col) const;
    std::vector<int> widthsFor(int pad, std::vector<int> widths) const;
    void sortByHeaderClick(int col);
    void handleTableEvent();
    void drawHeader(int col, int x, int y, int w, int h);
    void drawSortArrow(int x, int y, int w, int h) const;
    void drawCell(int row, int col, int x, int y, int w, int h);
    void reportClickedRecord(int row) const;

    RowStore rows_;
    RowStore pending_;
    int sortDescending_ = 0; // 0 ascending, 1 descending
    int sortColumn_ = -1;    // -1: the rows are in no column's order
    std::vector<std::string> columnNames_;
    RecordClicked recordClicked_;
    LongWorkStarter longWork_;
    FittedWidths fitted_;
    std::string drawn_; // the text of the cell being drawn, ended by a zero for the toolkit

    friend void onResultTableEvent(Fl_Widget* widget, void* table);
};

// The result table's widget callback (user data: the table).  A left-button
// release on a header sorts by that column, toggling the direction on
// repeated clicks; a release of any button over a cell, on the row where the
// press began, reports that record (onRecordClicked).
void onResultTableEvent(Fl_Widget* widget, void* table);

// The result table's configuration after its creation; returns 0.
int setup_main_table(MyTable* table);
