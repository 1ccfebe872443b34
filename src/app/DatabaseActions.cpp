// Column names, selector captions, selector values and the date range in
// the widgets.
#include "app/DatabaseActions.h"

#include "app/ApplicationState.h"
#include "app/Dialogs.h"
#include "app/WorkProgress.h"
#include "db/ColumnDiscovery.h"
#include "db/Selectors.h"
#include "db/StockNames.h"
#include "widgets/MenuText.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <algorithm>

namespace {

// The selectors as selector population fills them, told to the open's
// progress (when there is one) selector by selector.
class SelectorWidgets : public SelectorSink {
public:
    SelectorWidgets(WorkProgress* progress, int count) : progress_(progress), count_(count) {}

    void begin(int k) override {
        selector(k).clear();
        selector(k).add("*");
        if (progress_ != nullptr)
            progress_->carryOn(static_cast<double>(k) / (count_ + 1),
                               std::string("Reading the values of ") +
                                   appState.selectorCaptions[k]->value());
    }
    void add(int k, const std::string& value) override { addMenuValue(selector(k), value); }
    void filled(int k, bool complete) override {
        selector(k).value(0);
        if (complete)
            Fl::check(); // each selector shows its values as soon as it has them
        if (progress_ != nullptr && k + 1 == count_)
            progress_->carryOn(static_cast<double>(count_) / (count_ + 1),
                               "Reading the earliest and the latest date");
    }
    void alertBeforeRelease(const std::string& text) override {
        if (progress_ != nullptr)
            progress_->close();
        showError(text);
    }

private:
    static Fl_Choice& selector(int k) { return *appState.selectors[k]; }
    WorkProgress* progress_;
    int count_;
};

// The captions of the active selectors: those before the first "None".
std::vector<std::string> activeCaptions() {
    std::vector<std::string> captions;
    for (int k = 0; k < kSelectorCount; ++k) {
        const std::string caption = appState.selectorCaptions[k]->value();
        if (caption == "None")
            break;
        captions.push_back(caption);
    }
    return captions;
}

} // namespace

void showDateBounds(const DateBounds& bounds) {
    if (bounds.earliest)
        appState.startDateInput->value(bounds.earliest->c_str());
    if (bounds.latest)
        appState.endDateInput->value(bounds.latest->c_str());
}

void setColumnNames(const std::vector<std::string>& names) {
    appState.columnNames = names;
    appState.mainTable->setColumnNames(names);
    appState.editTable->setColumnNames(names);
}

void set_column_names(const std::string& path, WorkProgress* openProgress) {
    // The count goes with the names: after a failed discovery nothing may
    // size the edit row by the columns of the database opened before.
    setColumnNames({});
    appState.columnCount = 0;

    const DiscoveredColumns found = readColumnNames(path);
    if (found.listed) {
        Fl_Choice& searchField = *appState.searchFieldChoice;
        searchField.clear();
        for (const std::string& name : found.names)
            addMenuValue(searchField, name);
        setColumnNames(found.names);
        appState.columnCount = static_cast<int>(found.names.size());
        Fl::check();
    }
    if (found.alert) {
        if (openProgress != nullptr)
            openProgress->close();
        showError(*found.alert);
    }
}

void set_selector_labels() {
    // A copy: the Fl::check() calls below let other callbacks run, and the
    // loop must not read names that one of them has emptied meanwhile.
    const std::vector<std::string> names = appState.columnNames;
    if (names.size() < 2)
        return;
    const int last = std::min<int>(kSelectorCount, static_cast<int>(names.size()) - 1);
    for (int c = 1; c <= last; ++c) {
        if (names[c] != kDateColumn) {
            appState.selectors[c - 1]->activate();
            appState.selectorCaptions[c - 1]->value(names[c].c_str());
            Fl::check();
            continue;
        }
        for (int k = c - 1; k < kSelectorCount; ++k) {
            appState.selectors[k]->deactivate();
            appState.selectorCaptions[k]->value("None");
            Fl::check();
        }
        return;
    }
    Fl::check();
}

void set_selectors(const std::string& path, WorkProgress* openProgress) {
    const std::vector<std::string> captions = activeCaptions();
    SelectorWidgets selectors(openProgress, static_cast<int>(captions.size()));
    const SelectorValues read = readSelectorValues(path, captions, selectors);
    showDateBounds(read.bounds);
    if (read.alert) {
        if (openProgress != nullptr)
            openProgress->close();
        showError(*read.alert);
    } else if (read.finished) {
        Fl::check();
    }
}
