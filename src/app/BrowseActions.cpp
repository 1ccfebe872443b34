// Listing and search in the result table.
#include "app/BrowseActions.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "app/WorkProgress.h"
#include "browse/Listing.h"
#include "browse/ListingStop.h"
#include "browse/Search.h"
#include "widgets/MenuText.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// clearRows() and clear() on the result table, before any database work:
// a failure leaves it empty.
void emptyResultTable() {
    appState.mainTable->clearRows();
    appState.mainTable->clear();
}

// A listing's rows as they arrive, counted by the thread that reads them and
// shown by the window's thread every so many rows.
class RowsRead {
public:
    void add() {
        if (++counted_ % kShownEvery == 0)
            shown_.store(counted_, std::memory_order_relaxed);
    }
    long count() const { return shown_.load(std::memory_order_relaxed); }

private:
    static constexpr long kShownEvery = 1024;
    long counted_ = 0;
    std::atomic<long> shown_{0};
};

// What the progress window shows while `what` reads rows: the count so far,
// and a bar that fills ever more slowly, as the count to come is not known.
WorkProgress::Status readingStatus(const std::string& what, const RowsRead& read) {
    const long count = read.count();
    constexpr double kHalfWay = 250000; // records at which the bar is half full
    return {count / (count + kHalfWay), what + ": " + std::to_string(count) + " records"};
}

// The pad of the column widths an open fits (MyTable::fitColumnWidths).
constexpr int kColumnPad = 3;

// Whether a listing fits the column widths to its rows (an open's does).
enum class WidthFit { Keep, Fit };

// The result table's rows and columns as listed, each column as wide as the
// edit table's column of the same index, or with `fit` as its texts need.
void shapeResultTable(WidthFit fit) {
    MyTable& table = *appState.mainTable;
    // The columns first, while the table has one row: every change of a
    // column's width makes the table add up the heights of all its rows.
    // New rows take the height of the last row there is; giving that row 19
    // first lets row_height_all find nothing to change, where changing each
    // of n rows one by one would recompute the table's height n times.
    table.rows(1);
    table.row_height(0, 19);
    table.cols(table.dataColumnCount());
    // Columns beyond the edit row's grid have no width to follow there; they
    // keep the width a new column gets rather than vanishing.
    const int followed = std::min(table.cols(), SingleInput::kGridColumns);
    for (int c = 0; c < followed; ++c)
        table.col_width(c, appState.editTable->col_width(c));
    if (fit == WidthFit::Fit)
        table.fitColumnWidths(kColumnPad);
    table.rows(table.dataRowCount());
    table.row_height_all(19);
}

// What follows a listing's data step: the table shaped and repainted when
// rows were read, then the alert, with the progress window closed first.
// With `fit` (an open's listing) the column widths are fitted, to the rows
// read or, with none, to the column names.  Returns false after a failure.
bool showListed(const ListedRows& listed, WorkProgress& progress, WidthFit fit) {
    if (fit == WidthFit::Fit)
        progress.carryOn(1, "Fitting the column widths");
    if (listed.listed) {
        shapeResultTable(fit);
        Fl::check();
    } else if (fit == WidthFit::Fit) {
        appState.mainTable->fitColumnWidths(kColumnPad);
    }
    if (listed.alert) {
        progress.close();
        showError(*listed.alert);
        return false;
    }
    return true;
}

// One term per selector before the first caption "None" whose chosen item
// is past "*".
std::vector<FilterTerm> selectorTerms() {
    std::vector<FilterTerm> terms;
    for (int k = 0; k < kSelectorCount; ++k) {
        const char* caption = appState.selectorCaptions[k]->value();
        if (std::strcmp(caption, "None") == 0)
            break;
        const Fl_Choice& selector = *appState.selectors[k];
        if (selector.value() <= 0)
            continue;
        if (const std::optional<std::string> value = chosenMenuValue(selector))
            terms.push_back({caption, *value});
    }
    return terms;
}

// Right after an open no item of "Field ID" is chosen; the search then takes
// the first column (the key).
bool searchTakesFirstColumn(const Fl_Choice& choice) {
    return choice.value() < 0 && choice.size() > 1;
}

// The column chosen in "Field ID", or the one the search takes.
std::optional<std::string> searchColumn(const Fl_Choice& choice) {
    if (searchTakesFirstColumn(choice))
        return std::string(choice.menu()[0].text);
    return chosenMenuValue(choice);
}

// The listing proper, its data step run aside while `progress` shows it;
// `fit` as showListed takes it.
void listInto(const std::string& path, WorkProgress& progress, WidthFit fit) {
    emptyResultTable();
    // Everything the data step needs is read from the widgets first: it runs
    // on a thread of its own, which touches nothing of the toolkit.
    const std::vector<FilterTerm> terms = selectorTerms();
    const std::string start = appState.startDateInput->value();
    const std::string end = appState.endDateInput->value();
    const std::vector<std::string> names = appState.columnNames;
    MyTable& table = *appState.mainTable;
    RowsRead read;
    ListedRows listed;
    // The table shows no row while its rows are appended (the listing emptied
    // it above), so its drawing never reads a row being written.
    progress.runAside(
        [&] {
            listed = readListing(
                path, terms, start, end, names,
                [&](const std::vector<std::string_view>& texts, std::string_view storedTimeOfDay) {
                    table.appendRow(texts, storedTimeOfDay);
                    read.add();
                });
        },
        [&] { return readingStatus("Listing the records", read); });
    showListed(listed, progress, fit);
}

} // namespace

void checkState() {
    listRecords(appState.pathInput->value());
}

void listRecords(const std::string& path, WorkProgress* openProgress) {
    if (openProgress != nullptr) {
        listInto(path, *openProgress, WidthFit::Fit);
        return;
    }
    WorkProgress progress("Listing", Cancelling::NotAllowed);
    listInto(path, progress, WidthFit::Keep);
}

int search_cb() {
    const std::string path = appState.pathInput->value();
    Fl_Choice& choice = *appState.searchFieldChoice;
    const std::optional<std::string> column = searchColumn(choice);
    const std::string text = appState.searchInput->value();
    const std::vector<std::string> names = appState.columnNames;
    MyTable& table = *appState.mainTable;

    // The found records are kept aside until the search has them all: a
    // search the user stops leaves the listing it would have replaced.
    WorkProgress progress("Searching", Cancelling::Allowed);
    ListingStop stop;
    RowsRead read;
    ListedRows listed;
    table.beginPendingRows();
    progress.runAside(
        [&] {
            listed = readSearch(
                path, column, text, names,
                [&](const std::vector<std::string_view>& texts, std::string_view storedTimeOfDay) {
                    table.appendPendingRow(texts, storedTimeOfDay);
                    read.add();
                },
                &stop);
        },
        [&] { return readingStatus("Searching", read); }, [&] { stop.request(); });
    if (listed.stopped) {
        table.dropPendingRows();
        return 0;
    }
    if (listed.listed) {
        table.takePendingRows();
        table.clear();
    } else {
        table.dropPendingRows();
        emptyResultTable();
    }
    // The column the search took shows as chosen, so the user sees which
    // column was searched.
    if (listed.connected && searchTakesFirstColumn(choice))
        choice.value(0);
    return showListed(listed, progress, WidthFit::Keep) ? 0 : -1;
}
