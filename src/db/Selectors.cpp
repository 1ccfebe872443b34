// Selector population: "*" and the distinct values of each captioned column,
// then the earliest and latest Dates_ID, all in one connection.
#include "db/Selectors.h"

#include "db/AlertTexts.h"
#include "db/Query.h"
#include "db/Statements.h"

namespace {

enum class Filled { Complete, Incomplete, Failed };

// Fills selector k from its column.  Failed: the alert has been shown
// through the sink, or, when the diagnostics could not be read, nothing is
// shown.
Filled fillSelector(const DbConnection& connection, int k, const std::string& column,
                    SelectorSink& sink, std::string& reason) {
    sink.begin(k);
    Query query(connection, selectDistinctStatement(column));
    if (!query.executed()) {
        if (query.executeResult() == SQL_ERROR && !writeStatementDiagnostics(query.statement()))
            return Filled::Failed;
        sink.alertBeforeRelease(withReason(kDistinctFailed, query.reason()));
        return Filled::Failed;
    }
    const int columns = query.columnCount();
    if (columns == 0) {
        sink.alertBeforeRelease(kDistinctNoColumns);
        return Filled::Failed;
    }
    const QueryEnd end = query.readRows(columns, [&](const ResultColumns& row) {
        for (int i = 0; i < row.count(); ++i) {
            if (!row.isNull(i))
                sink.add(k, row.text(i));
        }
        return true;
    });
    if (end != QueryEnd::FetchFailed)
        return Filled::Complete;
    reason = query.reason();
    return Filled::Incomplete;
}

} // namespace

SelectorValues readSelectorValues(const std::string& path, const std::vector<std::string>& columns,
                                  SelectorSink& sink) {
    SelectorValues read;
    OpenedConnection opened = openConnection(path, kLabelSelectors);
    if (!opened.connection) {
        read.alert = opened.alert;
        return read;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        std::string reason;
        const Filled filled =
            fillSelector(*opened.connection, static_cast<int>(k), columns[k], sink, reason);
        if (filled == Filled::Failed)
            return read;
        sink.filled(static_cast<int>(k), filled == Filled::Complete);
        if (filled == Filled::Incomplete) {
            read.alert = withReason(distinctIncomplete(columns[k]), reason);
            return read;
        }
    }
    read.alert = readDateBounds(*opened.connection, kSelectorDateTexts, read.bounds);
    read.finished = !read.alert;
    return read;
}
