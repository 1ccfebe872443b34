// The edit row, the save and the delete in the window.  The column count n
// is read afresh from the result table each time, so the edit row always has
// as many columns as the listed records.
#include "app/EditActions.h"

#include "app/ApplicationState.h"
#include "app/ChangeWatch.h"
#include "app/DatabaseActions.h"
#include "app/Dialogs.h"
#include "db/AlertTexts.h"
#include "db/ResultColumns.h"
#include "db/Statements.h"
#include "edit/DeleteRecord.h"
#include "edit/Merge.h"
#include "edit/SaveRecord.h"
#include "edit/Validation.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Input.H>

#include <iostream>

namespace {

int resultColumnCount() {
    return appState.mainTable->dataColumnCount();
}

// Texts typed into a cell and not yet committed belong to the row that is
// about to be replaced; they must not land in the new one.
SingleInput& editTableWithoutOpenEdit() {
    SingleInput& edit = *appState.editTable;
    edit.cancelEdit();
    return edit;
}

// Answer indexes of the second and third buttons.
constexpr int kThirdButton = 2;
constexpr int kSecondButton = 1;

// The edit row's first n texts, after committing an edit still open.
std::vector<std::string> workingRow(int n) {
    appState.editTable->commitEdit();
    std::vector<std::string> row;
    row.reserve(n);
    for (int c = 0; c < n; ++c)
        row.push_back(appState.editTable->getCell(0, c));
    return row;
}

// The value written for the date column: the cell's text, or, while the
// cell still shows the date of the loaded record, that date with its stored
// time of day, so that an unchanged date is written back as stored.
std::string dateToWrite(const std::string& cell, int dateColumn) {
    const std::optional<LoadedRecord>& loaded = appState.editRowLoaded;
    if (loaded && !loaded->timeOfDay.empty() &&
        dateColumn < static_cast<int>(loaded->texts.size()) && cell == loaded->texts[dateColumn])
        return cell + loaded->timeOfDay;
    return cell;
}

// The record as the database holds it after `request` was written under
// `key`: the row as written, an empty date as the default date it is
// stored as.  The next save of the edit row checks against it.
LoadedRecord writtenRecord(const SaveRequest& request, const std::string& key) {
    LoadedRecord written;
    written.texts = request.row;
    written.texts[0] = key;
    std::string& date = written.texts[request.dateColumn];
    if (date.empty())
        date = kDefaultDate;
    else if (request.dateToWrite.size() > date.size())
        written.timeOfDay = request.dateToWrite.substr(date.size());
    return written;
}

// The edit row := `record`, which now counts as loaded.
void showLoadedRecord(const LoadedRecord& record) {
    const int n = resultColumnCount();
    SingleInput& edit = editTableWithoutOpenEdit();
    for (int c = 0; c < n; ++c)
        edit.setCell(0, c, c < static_cast<int>(record.texts.size()) ? record.texts[c] : "");
    edit.cols(n);
    edit.redraw();
    appState.editRowLoaded = record;
}

// The edit row := `texts` (the merged record), with `record` (the record as
// the database holds it now) counting as loaded.
void showMergedRow(const std::vector<std::string>& texts, const LoadedRecord& record) {
    showLoadedRecord(LoadedRecord{texts, std::string()});
    appState.editRowLoaded = record;
}

enum class SaveKind {
    AsEdited, // the edit row as it is: an update of its key, or a new item
    AsNew,    // a record deleted on another bench, saved again: keeps its key
};

void saveEditRow(SaveKind kind);

// The record of the save was deleted on another bench meanwhile.  Return
// (the middle button) saves the edit again as new: the answer that loses
// nothing; Escape goes back to editing.
void settleDeletedMeanwhile(const std::string& key) {
    useDialogIcon(errorIcon()); // not the picture the last question left
    const int answer =
        askChoiceDialog(recordDeletedQuestion(key), kDeletedBack, kDeletedSaveAsNew, kDeletedDrop);
    if (answer == kSecondButton) {
        // Without its key the row is a new item; the record as loaded stays,
        // so that an unchanged date keeps its time of day.
        appState.editTable->setCell(0, 0, std::string());
        saveEditRow(SaveKind::AsNew);
    } else if (answer == kThirdButton) {
        newItem();
    }
}

// The record of the save was changed or moved on another bench meanwhile:
// the user merges, takes theirs or goes back.
void settleSaveConflict(const SaveRequest& request, const Whereabouts& where) {
    ConflictView view;
    view.mode = ConflictMode::Save;
    view.kind =
        where.kind == Whereabouts::Kind::Moved ? ConflictKind::Moved : ConflictKind::Changed;
    view.loadedKey = request.row[0];
    view.nowKey = where.key;
    const std::vector<std::string> names(request.columnNames.begin(),
                                         request.columnNames.begin() + request.row.size());
    view.fields = compareFields(names, *request.loaded, where.now, request.row, request.dateColumn);
    const ConflictAnswer answer = askConflictDialog(view);
    switch (answer.action) {
    case ConflictAction::Write:
        showMergedRow(mergedRow(view.fields, answer.picks, where.now), where.now);
        saveEditRow(SaveKind::AsEdited);
        break;
    case ConflictAction::TakeTheirs:
        showLoadedRecord(where.now);
        break;
    case ConflictAction::Back:
        break;
    }
}

void saveEditRow(SaveKind kind) {
    const int n = resultColumnCount();
    SaveRequest request;
    request.row = workingRow(n);
    if (n > SingleInput::kGridColumns) {
        showError(tooManyColumnsMessage(n, SingleInput::kGridColumns));
        return;
    }
    // A copy: the names must stay those the row was checked against, whatever
    // runs while an alert is open.
    request.columnNames = appState.columnNames;
    const RowCheck check = checkEditRow(request.row, request.columnNames);
    if (!check.passed()) {
        showError(check.refusal);
        return;
    }
    request.path = appState.pathInput->value();
    request.dateColumn = check.dateColumn;
    request.dateToWrite = dateToWrite(request.row[check.dateColumn], check.dateColumn);
    if (!request.row[0].empty())
        request.loaded = appState.editRowLoaded;

    const SaveOutcome saved = saveRecord(request);
    if (saved.conflict) {
        if (saved.conflict->kind == Whereabouts::Kind::Deleted)
            settleDeletedMeanwhile(request.row[0]);
        else
            settleSaveConflict(request, *saved.conflict);
        return;
    }
    if (saved.updated || (saved.inserted && kind == SaveKind::AsNew)) {
        appState.editTable->setCell(0, 0, saved.key);
        appState.editTable->cols(n);
        appState.editRowLoaded = writtenRecord(request, saved.key);
    }
    showDateBounds(saved.bounds);
    if (saved.alert)
        showError(*saved.alert);
    else if (saved.finished)
        listAgain();
}

// Deletes the record at `key` as `loaded` shows it; a record changed or
// moved meanwhile is the user's to decide on.
void deleteAsLoaded(const std::string& path, const std::string& key,
                    const std::optional<LoadedRecord>& loaded) {
    const std::vector<std::string> names = appState.columnNames;
    // An edit row with a key always holds a loaded record; one filled
    // otherwise is deleted by its key alone.
    const DeleteOutcome deleted = loaded
                                      ? deleteLoadedRecord(path, names, key, *loaded)
                                      : DeleteOutcome{deleteRecord(path, names, key), std::nullopt};
    if (deleted.alert) {
        showError(*deleted.alert);
        return;
    }
    if (deleted.conflict) {
        const Whereabouts& where = *deleted.conflict;
        ConflictView view;
        view.mode = ConflictMode::Delete;
        view.kind =
            where.kind == Whereabouts::Kind::Moved ? ConflictKind::Moved : ConflictKind::Changed;
        view.loadedKey = key;
        view.nowKey = where.key;
        std::vector<std::string> shown = names;
        shown.resize(loaded->texts.size());
        view.fields =
            compareFields(shown, *loaded, where.now, loaded->texts, dateColumnIndex(names));
        const ConflictAnswer answer = askConflictDialog(view);
        if (answer.action == ConflictAction::Write)
            deleteAsLoaded(path, where.key, where.now);
        else if (answer.action == ConflictAction::TakeTheirs)
            showLoadedRecord(where.now);
        return;
    }
    listAgain();
    newItem();
}

} // namespace

void loadEditRow(const std::vector<std::string>& record, std::string_view storedTimeOfDay) {
    const int n = resultColumnCount();
    SingleInput& edit = editTableWithoutOpenEdit();
    LoadedRecord loaded;
    for (int c = 0; c < n; ++c) {
        loaded.texts.push_back(c < static_cast<int>(record.size()) ? record[c] : std::string());
        edit.setCell(0, c, loaded.texts.back());
    }
    edit.cols(n);
    edit.copyColumnWidths(*appState.mainTable);
    if (dateColumnIndex(appState.columnNames) >= 0)
        loaded.timeOfDay = std::string(storedTimeOfDay);
    appState.editRowLoaded = loaded;
}

void newItem() {
    const int n = resultColumnCount();
    SingleInput& edit = editTableWithoutOpenEdit();
    // Every cell, not only the n shown: no text of an earlier record may
    // stay behind in the row (a failed open leaves n at 0).
    for (int c = 0; c < SingleInput::kGridColumns; ++c)
        edit.setCell(0, c, std::string());
    edit.cols(n);
    edit.copyColumnWidths(*appState.mainTable);
    appState.editRowLoaded.reset();
}

void setAsTemplate() {
    const int n = resultColumnCount();
    std::vector<std::string> kept{std::string()}; // the record key is never kept
    for (int c = 1; c < n; ++c)
        kept.push_back(appState.editTable->getCell(0, c));
    appState.templateRow = kept;
}

void useTemplate() {
    const int n = resultColumnCount();
    SingleInput& edit = editTableWithoutOpenEdit();
    const std::vector<std::string>& kept = appState.templateRow;
    for (int c = 0; c < n; ++c) {
        const std::string text = c < static_cast<int>(kept.size()) ? kept[c] : std::string();
        std::cout << text << std::endl;
        edit.setCell(0, c, text);
    }
    edit.cols(n);
    appState.editRowLoaded.reset();
}

void updateItem() {
    saveEditRow(SaveKind::AsEdited);
}

void deleteItem() {
    const std::string path = appState.pathInput->value();
    // The key is what cell 0 holds; an edit still open is not committed.
    const std::string key = appState.editTable->getCell(0, 0);
    if (key.empty()) {
        showError(kNewItemNotDeleted);
        return;
    }

    useDialogIcon(stopIcon());
    if (askChoiceDialog(deleteQuestion(key), kDeleteCancel, nullptr, kDeleteOk) != kThirdButton)
        return;
    deleteAsLoaded(path, key, appState.editRowLoaded);
}
