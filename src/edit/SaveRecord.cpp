// The save: the edit row's checks, then in one connection the place check,
// the occupancy query, the UPDATE or INSERT, and the refreshed date range;
// afterwards the records are listed again.  Progress lines "update 01" to
// "update 09" and the statement go to standard output.
#include "edit/SaveRecord.h"

#include "app/ApplicationState.h"
#include "browse/Listing.h"
#include "db/DateRange.h"
#include "db/DbConnection.h"
#include "db/ResultColumns.h"
#include "db/ShowError.h"
#include "db/Statements.h"
#include "edit/Validation.h"
#include "widgets/MyTable.h"
#include "widgets/SingleInput.h"

#include <FL/Fl_Input.H>

#include <iostream>

namespace {

const char* const kOccupancyFailed = "Error SQLExecDirect()\n,in the update fcn";
const char* const kNoColumnsOccupied = "Error!\nthis place is already occupied!";
const char* const kPlaceTaken = "Error!\nThis field is already occupied";
const char* const kStatementFailed = "Error SQLExecDirect()\n,in the update fcn 2";

void progress(const std::string& line) {
    std::cout << line << std::endl;
}

std::string columnCountMismatch(int databaseColumns, int rowColumns) {
    return "Error!\nThe database reports " + std::to_string(databaseColumns) +
           " columns in StockTable,\nbut the edit row has " + std::to_string(rowColumns) +
           ".\nNothing was saved; please open the database again";
}

std::string tooManyColumns(int columns) {
    return "Error!\nStockTable has " + std::to_string(columns) +
           " columns, but the edit row holds at most " + std::to_string(SingleInput::kGridColumns) +
           ":\nthe columns beyond them would be written empty.\nNothing was saved";
}

std::string recordGone(const std::string& key) {
    return "Error!\nThe record " + key +
           " no longer exists in the database\n(another program removed it).\nNothing was saved";
}

// The edit row's first n texts, after committing an edit still open.
std::vector<std::string> workingRow(int n) {
    appState.editTable->commitEdit();
    std::vector<std::string> row;
    for (int c = 0; c < n; ++c)
        row.push_back(appState.editTable->getCell(0, c));
    return row;
}

enum class Place { Free, Taken, Unknown };

// Whether another record than `oldKey` holds the place the occupancy query
// asked for; Unknown when its rows could not all be read.
Place placeOccupancy(const DbConnection& connection, int columns, const std::string& oldKey) {
    ResultColumns result(connection, columns);
    FetchResult fetched;
    while ((fetched = result.fetch()) == FetchResult::Row) {
        if (result.isNull(0))
            continue;
        if (oldKey.empty() || result.text(0) != oldKey)
            return Place::Taken;
    }
    return fetched == FetchResult::Failed ? Place::Unknown : Place::Free;
}

// The value written for the date column: the cell's text, or, while the
// cell still shows the stored date of the loaded record, that date with its
// stored time of day, so that an unchanged date is written back as stored.
std::string dateToWrite(const std::string& cell) {
    const ApplicationState::StoredDate& stored = appState.editRowStoredDate;
    if (!stored.timeOfDay.empty() && cell == stored.date)
        return cell + stored.timeOfDay;
    return cell;
}

} // namespace

void updateItem() {
    const int n = appState.mainTable->dataColumnCount();
    std::vector<std::string> row = workingRow(n);
    if (n > SingleInput::kGridColumns) {
        showError(tooManyColumns(n));
        return;
    }
    // A copy: the names must stay those the row was checked against, whatever
    // runs while an alert is open.
    const std::vector<std::string> names = appState.columnNames;
    const RowCheck check = checkEditRow(row, names);
    if (!check.passed()) {
        showError(check.refusal);
        return;
    }

    progress("update 01");
    OpenOptions options;
    options.onStepDone = [](OpenStep step) {
        progress("update 0" + std::to_string(static_cast<int>(step) + 1));
    };
    std::optional<DbConnection> connection =
        openConnection(appState.pathInput->value(), kLabelSave, options);
    if (!connection)
        return;
    SQLHSTMT statement = connection->statement();

    if (placeMissing(row)) {
        closeConnection(*connection, false);
        showError(placeMissingMessage(names));
        return;
    }
    progress("update 07");
    const std::string key = placeKey(row);
    const std::string oldKey = row[0];

    if (!succeeded(executeStatement(statement, occupancyStatement(names[0], key)))) {
        closeConnection(*connection, false);
        showError(kOccupancyFailed);
        return;
    }
    progress("update 08");
    const int k = resultColumnCount(statement);
    if (k == 0) {
        closeConnection(*connection, true);
        showError(kNoColumnsOccupied);
        return;
    }
    // Every position needs a value and a name: a table changed behind the
    // program's back is not written at all.
    if (k != n || static_cast<int>(names.size()) < k) {
        closeConnection(*connection, true);
        showError(columnCountMismatch(k, n));
        return;
    }
    progress("update 09");
    const Place place = placeOccupancy(*connection, k, oldKey);
    if (place != Place::Free) {
        closeConnection(*connection, true);
        showError(place == Place::Taken ? kPlaceTaken : kOccupancyFailed);
        return;
    }
    SQLFreeStmt(statement, SQL_CLOSE);

    const std::vector<std::string> columns(names.begin(), names.begin() + k);
    std::vector<std::string> values = row;
    values[0] = key;
    if (check.dateColumn >= 0)
        values[check.dateColumn] = dateToWrite(row[check.dateColumn]);
    const bool isUpdate = !oldKey.empty();
    const std::string text = isUpdate ? updateStatement(columns, values, check.dateColumn, oldKey)
                                      : insertStatement(columns, values, check.dateColumn);
    progress(text);

    const SQLRETURN executed = executeStatement(statement, text);
    SQLLEN changed = -1;
    if (succeeded(executed))
        SQLRowCount(statement, &changed);
    // A compliant driver answers an UPDATE that matched nothing with
    // SQL_NO_DATA; either way the record it was meant for is gone.
    if (isUpdate && (executed == SQL_NO_DATA || (succeeded(executed) && changed == 0))) {
        closeConnection(*connection, false);
        showError(recordGone(oldKey));
        return;
    }
    if (!succeeded(executed)) {
        closeConnection(*connection, false);
        showError(kStatementFailed);
        return;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    // Only now is the record stored under its new key: a refused statement
    // leaves the edit row on the key the record still has, so that the user
    // can correct the row and save the move again.
    if (isUpdate) {
        appState.editTable->setCell(0, 0, key);
        appState.editTable->cols(n);
        if (check.dateColumn >= 0 && values[check.dateColumn] == row[check.dateColumn])
            appState.editRowStoredDate = {}; // the date went in without a time
    }

    DateBoundTexts texts;
    texts.minFailed = "Error SQLExecDirect(), setting the MinDates\nin update fcn";
    texts.minNoColumns = "SQLExecDirect(), setting the MinDates\nin update fcn";
    if (!readDateBounds(*connection, texts))
        return;
    closeConnection(*connection, false);
    checkState();
}
