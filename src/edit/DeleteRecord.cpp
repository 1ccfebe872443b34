// The delete's database work.
#include "edit/DeleteRecord.h"

#include "db/AlertTexts.h"
#include "db/Query.h"
#include "db/Statements.h"

Alert deleteRecord(const std::string& path, const std::vector<std::string>& columnNames,
                   const std::string& key) {
    OpenedConnection opened = openConnection(path, kLabelSave);
    if (!opened.connection)
        return opened.alert;
    if (columnNames.empty())
        return kColumnsUnknown;
    const Query deletion(*opened.connection, deleteStatement(columnNames[0], key));
    // SQL_NO_DATA: the key matched no record (another program removed it);
    // nothing was deleted and the listing shows how things stand.
    if (!deletion.executed() && deletion.executeResult() != SQL_NO_DATA)
        return withReason(kWriteFailed, deletion.reason());
    return std::nullopt;
}
