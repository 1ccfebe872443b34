// The save's database work.
#include "edit/SaveRecord.h"

#include "db/AlertTexts.h"
#include "db/CheckedWrite.h"
#include "db/Query.h"
#include "db/Statements.h"
#include "edit/Validation.h"

#include <iostream>

namespace {

void progress(const std::string& line) {
    std::cout << line << std::endl;
}

enum class Place { Free, Taken, Unknown };

// Whether another record than `oldKey` holds the place the occupancy query
// asks for; Unknown when its rows could not all be read.
Place placeOccupancy(Query& occupancy, int columns, const std::string& oldKey) {
    Place place = Place::Free;
    const QueryEnd end = occupancy.readRows(columns, [&](const ResultColumns& row) {
        if (row.isNull(0))
            return true;
        if (oldKey.empty() || row.text(0) != oldKey) {
            place = Place::Taken;
            return false;
        }
        return true;
    });
    return end == QueryEnd::FetchFailed ? Place::Unknown : place;
}

// The statement that writes the row under `key`.
std::string writeStatement(const SaveRequest& request, int columns, const std::string& key) {
    const std::vector<std::string> names(request.columnNames.begin(),
                                         request.columnNames.begin() + columns);
    std::vector<std::string> values = request.row;
    values[0] = key;
    if (request.dateColumn >= 0)
        values[request.dateColumn] = request.dateToWrite;
    const std::string& oldKey = request.row[0];
    return oldKey.empty() ? insertStatement(names, values, request.dateColumn)
                          : updateStatement(names, values, request.dateColumn, oldKey);
}

// The UPDATE `text` run with the check of the loaded record added to its
// WHERE.  Returns the alert of a failure; a record not found as loaded ends
// the save with `outcome.conflict`.
Alert writeChecked(const DbConnection& connection, const SaveRequest& request,
                   const std::string& text, SaveOutcome& outcome) {
    const int n = static_cast<int>(request.row.size());
    const std::vector<std::string> names(request.columnNames.begin(),
                                         request.columnNames.begin() + n);
    Diagnostic why;
    switch (writeIfUnchanged(connection, text, names,
                             storedValues(*request.loaded, request.dateColumn), &why)) {
    case WriteEnd::Written:
        outcome.updated = true;
        return std::nullopt;
    case WriteEnd::NoMatch:
        outcome.conflict =
            findWhereabouts(connection, request.columnNames, request.row[0], request.dateColumn);
        return std::nullopt;
    case WriteEnd::Failed:
        break;
    }
    return withReason(kWriteFailed, why.message);
}

// The occupancy check and the write.  Returns the alert that stops the save.
Alert writeRow(const DbConnection& connection, const SaveRequest& request, const std::string& key,
               SaveOutcome& outcome) {
    const int n = static_cast<int>(request.row.size());
    const std::string& oldKey = request.row[0];
    {
        Query occupancy(connection, occupancyStatement(request.columnNames[0], key));
        if (!occupancy.executed())
            return withReason(kOccupancyFailed, occupancy.reason());
        progress("update 08");
        const int k = occupancy.columnCount();
        if (k == 0)
            return kNoColumnsOccupied;
        // Every position needs a value and a name: a table changed behind
        // the program's back is not written at all.
        if (k != n || static_cast<int>(request.columnNames.size()) < k)
            return columnCountMismatch(k, n);
        progress("update 09");
        const Place place = placeOccupancy(occupancy, k, oldKey);
        if (place == Place::Taken)
            return kPlaceTaken;
        if (place != Place::Free)
            return withReason(kOccupancyFailed, occupancy.reason());
    }

    const std::string text = writeStatement(request, n, key);
    progress(text);
    const bool isUpdate = !oldKey.empty();
    if (isUpdate && request.loaded)
        return writeChecked(connection, request, text, outcome);
    Query write(connection, text);
    // A compliant driver answers an UPDATE that matched nothing with
    // SQL_NO_DATA; either way the record it was meant for is gone.
    if (isUpdate &&
        (write.executeResult() == SQL_NO_DATA || (write.executed() && write.rowCount() == 0)))
        return recordGone(oldKey);
    if (!write.executed())
        return withReason(kWriteFailed, write.reason());
    // Only now is the record stored under its new key: a refused statement
    // leaves the edit row on the key the record still has, so that the user
    // can correct the row and save the move again.
    outcome.updated = isUpdate;
    outcome.inserted = !isUpdate;
    return std::nullopt;
}

} // namespace

SaveOutcome saveRecord(const SaveRequest& request) {
    SaveOutcome outcome;
    progress("update 01");
    OpenOptions options;
    options.onStepDone = [](OpenStep step) {
        progress("update 0" + std::to_string(static_cast<int>(step) + 1));
    };
    OpenedConnection opened = openConnection(request.path, kLabelSave, options);
    if (!opened.connection) {
        outcome.alert = opened.alert;
        return outcome;
    }
    if (placeMissing(request.row)) {
        outcome.alert = placeMissingMessage(request.columnNames);
        return outcome;
    }
    progress("update 07");
    outcome.key = placeKey(request.row);
    outcome.alert = writeRow(*opened.connection, request, outcome.key, outcome);
    if (outcome.alert || outcome.conflict)
        return outcome;

    outcome.alert = readDateBounds(*opened.connection, kSaveDateTexts, outcome.bounds);
    outcome.finished = !outcome.alert;
    return outcome;
}
