// The history window: its body, the list of changes and the restore.
#include "app/HistoryWindow.h"

#include "app/ApplicationState.h"
#include "app/BrowseActions.h"
#include "app/Dialogs.h"
#include "app/EditActions.h"
#include "history/HistoryTexts.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>

namespace {

constexpr int kWidth = 820;
constexpr int kHeight = 560;
// Tab stops of the list of changes: when, who, kind, keys.
const int kChangeColumns[] = {190, 220, 70, 0};

// Answer index of the third button of a question.
constexpr int kAnswerThird = 2;

std::string keyText(const std::optional<std::string>& key) {
    return key ? *key : std::string("-");
}

std::string whoText(const HistoryChange& change) {
    std::string who = change.who.empty() ? "-" : change.who;
    if (!change.role.empty())
        who += " (role " + change.role + ")";
    return who;
}

// A browser line: its tabs split the columns; nothing else in it is markup
// (the browsers' format character is off).
std::string changeLine(const HistoryChange& change) {
    return change.when + " UTC\t" + whoText(change) + "\t" + change.kind + "\t" +
           keyText(change.keyBefore) + " -> " + keyText(change.keyAfter);
}

// Adds `text` to `browser`, a line per line of the text.
void addLines(Fl_Browser& browser, const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        browser.add(text.substr(start, end - start).c_str());
    browser.add(text.substr(start).c_str());
}

} // namespace

HistoryWindow::HistoryWindow()
    : SecondaryWindow(kWidth, kHeight, "History", Modality::Floating, OnClose::Delete) {
    title_ = new Fl_Box(10, 10, kWidth - 20, 25);
    title_->box(FL_FLAT_BOX);
    title_->labelfont(FL_HELVETICA_BOLD);
    title_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    changes_ = new Fl_Hold_Browser(10, 40, kWidth - 20, 230);
    changes_->format_char(0);
    changes_->column_char('\t');
    changes_->column_widths(kChangeColumns);
    changes_->callback(onChangeChosen, this);
    changes_->when(FL_WHEN_CHANGED); // a click or an arrow key shows the change chosen
    details_ = new Fl_Browser(10, 280, kWidth - 20, 220);
    details_->format_char(0);
    ButtonRow buttons(10, kWidth - 10, 515, 30, 10);
    restore_ = buttons.fromLeft(160, "Restore this version", onRestore, this);
    restore_->deactivate();
    Fl_Box* status = addStatusLine(180, 515, kWidth - 300, 30);
    status->align(status->align() | FL_ALIGN_WRAP);
    buttons.fromRight(100, "Close", onClose, this);
    resizable(details_);
    end();
    setPlacement(Placement::AtTop); // clear of the edit row, which shows a restored record
}

std::string HistoryWindow::titleText() const {
    return title_->label() ? title_->label() : "";
}

void HistoryWindow::showRecord(const std::string& key) {
    path_ = appState.pathInput->value();
    columnNames_ = appState.columnNames;
    history_ = RecordHistory{};
    changes_->clear();
    details_->clear();
    restore_->deactivate();
    setStatus("");
    if (key.empty()) {
        title_->copy_label("No record");
        details_->add("Load a stored record into the edit row (click it in the list or in the "
                      "box map) to see its history.");
        return;
    }
    title_->copy_label(literalLabel("History of the record " + key).c_str());
    RecordHistory read = readRecordHistory(path_, columnNames_, key);
    if (read.alert) {
        showError(*read.alert);
        return;
    }
    history_ = std::move(read);
    if (!history_.kept) {
        addLines(*details_, noHistoryText(path_));
        return;
    }
    fillChanges();
}

void HistoryWindow::fillChanges() {
    if (history_.changes.empty()) {
        details_->add("The database keeps no change of this record: it is as it was when the "
                      "history was turned on.");
        return;
    }
    // Newest first.
    for (auto change = history_.changes.rbegin(); change != history_.changes.rend(); ++change)
        changes_->add(changeLine(*change).c_str());
    changes_->value(1);
    showDetails();
    if (!history_.currentKey)
        setStatus("The record is deleted; restoring a version brings it back.");
}

int HistoryWindow::entryOfLine(int line) const {
    const int count = static_cast<int>(history_.changes.size());
    if (line < 1 || line > count)
        return -1;
    return count - line;
}

void HistoryWindow::showDetails() {
    details_->clear();
    const int entry = entryOfLine(changes_->value());
    if (entry < 0) {
        restore_->deactivate();
        return;
    }
    const HistoryChange& change = history_.changes[static_cast<std::size_t>(entry)];
    details_->add((change.kind + " at " + change.when + " UTC by " + whoText(change)).c_str());
    for (const FieldChange& field : changedFields(change)) {
        std::string line = "    " + field.name + ": ";
        if (field.before && field.after)
            line += shownValue(*field.before) + " -> " + shownValue(*field.after);
        else if (field.before)
            line += shownValue(*field.before) + " -> (deleted)";
        else if (field.after)
            line += shownValue(*field.after);
        details_->add(line.c_str());
    }
    if (versionOf(change))
        restore_->activate();
    else
        restore_->deactivate();
}

void HistoryWindow::restoreChosen() {
    const int entry = entryOfLine(changes_->value());
    if (entry < 0)
        return;
    const HistoryChange& change = history_.changes[static_cast<std::size_t>(entry)];
    const std::optional<Version> version = versionOf(change);
    if (!version)
        return;
    useDialogIcon(stopIcon());
    const std::string question = "Restore the record " + version->key +
                                 (change.kind == "DELETE" ? " as it was when it was deleted at "
                                                          : " as it was after its change at ") +
                                 change.when + " UTC?";
    if (askChoiceDialog(question, "Cancel", nullptr, "Restore") != kAnswerThird)
        return;
    const RestoreOutcome outcome =
        restoreVersion(path_, history_, static_cast<std::size_t>(entry), columnNames_);
    if (outcome.alert) {
        showError(*outcome.alert);
        if (outcome.changedMeanwhile) {
            const std::string key = history_.key; // showRecord empties history_ first
            showRecord(key);
        }
        return;
    }
    if (!outcome.texts.empty())
        loadEditRow(outcome.texts, outcome.storedTimeOfDay);
    checkState(); // the listing shows the record as restored
    showRecord(outcome.key);
    setStatus(outcome.report + ".");
}

void HistoryWindow::onChangeChosen(Fl_Widget* /*list*/, void* window) {
    auto* self = static_cast<HistoryWindow*>(window);
    self->fenced([&] { self->showDetails(); });
}

void HistoryWindow::onRestore(Fl_Widget* /*button*/, void* window) {
    auto* self = static_cast<HistoryWindow*>(window);
    self->fenced([&] { self->restoreChosen(); });
}

void HistoryWindow::onClose(Fl_Widget* /*button*/, void* window) {
    static_cast<HistoryWindow*>(window)->close();
}

void showHistory() {
    const std::string key = appState.editTable->getCell(0, 0);
    showOnly<HistoryWindow>(*appState.mainWindow).showRecord(key);
}
