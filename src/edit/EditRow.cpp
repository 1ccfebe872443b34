// Edit-row operations on the result table and the edit table.  The column
// count n is read afresh from the result table each time, so the edit row
// always has as many columns as the listed records.
#include "edit/EditRow.h"

#include "app/ApplicationState.h"
#include "db/ResultColumns.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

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

} // namespace

void loadEditRow(const std::vector<std::string>& record, const std::string& storedTimeOfDay) {
    const int n = resultColumnCount();
    SingleInput& edit = editTableWithoutOpenEdit();
    for (int c = 0; c < n; ++c)
        edit.setCell(0, c, c < static_cast<int>(record.size()) ? record[c] : std::string());
    edit.cols(n);
    edit.copyColumnWidths(*appState.mainTable);

    const int date = dateColumnIndex(appState.columnNames);
    ApplicationState::StoredDate stored;
    if (!storedTimeOfDay.empty() && date >= 0 && date < static_cast<int>(record.size()))
        stored = {record[date], storedTimeOfDay};
    appState.editRowStoredDate = stored;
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
    appState.editRowStoredDate = {};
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
    appState.editRowStoredDate = {};
}
