// The delete's database work.
#include "edit/DeleteRecord.h"

#include "db/AlertTexts.h"
#include "db/CheckedWrite.h"
#include "db/Query.h"
#include "db/ResultColumns.h"
#include "db/Statements.h"

#include <algorithm>

namespace {

// The DELETE `statement` with the check of `loaded` added to its WHERE.
DeleteOutcome deleteChecked(const DbConnection& connection,
                            const std::vector<std::string>& columnNames, const std::string& key,
                            const std::string& statement, const LoadedRecord& loaded) {
    DeleteOutcome outcome;
    // Used by storedValues to put the loaded time of day back behind the date, and by
    // findWhereabouts to split it off again.
    const int dateColumn = dateColumnIndex(columnNames);
    std::vector<std::string> names = columnNames;
    // Trimmed to the number of loaded texts, so each checked name has a stored value. For example,
    // 6 names and 5 loaded texts give 5 names.
    names.resize(std::min(names.size(), loaded.texts.size()));
    Diagnostic why;
    switch (
        writeIfUnchanged(connection, statement, names, storedValues(loaded, dateColumn), &why)) {
    case WriteEnd::Written:
        break;
    // The key is looked up, and its trail followed if it moved. Changed or Moved becomes the
    // conflict. Deleted leaves the outcome with neither alert nor conflict.
    case WriteEnd::NoMatch: {
        Whereabouts where = findWhereabouts(connection, columnNames, key, dateColumn);
        // Deleted meanwhile: what the user asked for has happened.
        if (where.kind != Whereabouts::Kind::Deleted)
            outcome.conflict = std::move(where);
        break;
    }
    // The alert carries the reason writeIfUnchanged filled into `why`.
    case WriteEnd::Failed:
        outcome.alert = withReason(kWriteFailed, why.message);
        break;
    }
    return outcome;
}

} // namespace

Alert deleteRecord(const std::string& path, const std::vector<std::string>& columnNames,
                   const std::string& key) {
    OpenedConnection opened = openConnection(path, kLabelSave);
    if (!opened.connection)
        return opened.alert;
    // This is checked only after the connection opened, so an open failure's alert comes first.
    if (columnNames.empty())
        return kColumnsUnknown;
    // Only the first column and the key are matched; the record's other values are not checked
    // here.
    const Query deletion(*opened.connection, deleteStatement(columnNames[0], key));
    // SQL_NO_DATA: the key matched no record (another program removed it);
    // nothing was deleted and the listing shows how things stand.
    if (!deletion.executed() && deletion.executeResult() != SQL_NO_DATA)
        return withReason(kWriteFailed, deletion.reason());
    // This is reached on a deletion, and also when no record matched.
    return std::nullopt;
}

DeleteOutcome deleteLoadedRecord(const std::string& path,
                                 const std::vector<std::string>& columnNames,
                                 const std::string& key, const LoadedRecord& loaded) {
    DeleteOutcome outcome;
    OpenedConnection opened = openConnection(path, kLabelSave);
    if (!opened.connection) {
        outcome.alert = opened.alert;
        return outcome;
    }
    if (columnNames.empty()) {
        outcome.alert = kColumnsUnknown;
        return outcome;
    }
    // The checks run in the same order as deleteRecord's: the connection, then the column names.
    return deleteChecked(*opened.connection, columnNames, key, deleteStatement(columnNames[0], key),
                         loaded);
}
