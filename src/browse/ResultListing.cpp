// Reading the rows of a listing's SELECT.
#include "browse/ResultListing.h"

#include "db/Query.h"

namespace {

// Index of the date column among the result columns, or -1.  SELECT *
// returns the columns in the order of the column names.
int resultDateColumn(const std::vector<std::string>& columnNames, int resultColumns) {
    const int date = dateColumnIndex(columnNames);
    return date < resultColumns ? date : -1;
}

// Runs `statement` on the open connection and hands its rows over, filling
// `listed`; a request of `stop` cancels the statement while it runs.
void readRows(const DbConnection& connection, const std::string& statement,
              const ListingTexts& texts, const std::vector<std::string>& columnNames,
              const RowSink& takeRow, ListingStop* stop, ListedRows& listed) {
    // Declared before the query, and detached before the query closes its
    // result set: no cancel reaches the statement while it is being closed.
    StoppableStatement stoppable(stop, connection.statement());
    Query query(connection, statement);
    const int columns = query.executed() ? query.columnCount() : 0;
    if (!query.executed()) {
        listed.alert = withReason(texts.executeFailed, query.reason());
    } else if (columns == 0) {
        listed.alert = texts.noColumns;
    } else {
        const int dateColumn = resultDateColumn(columnNames, columns);
        // The texts go straight from the fetch buffers to whoever keeps them:
        // a large listing spends its time in the database, not in copies and
        // allocations here.
        std::vector<std::string_view> cells(columns);
        const QueryEnd end = query.readRows(columns, [&](const ResultColumns& result) {
            std::string_view timeOfDay;
            for (int i = 0; i < columns; ++i) {
                std::string_view text = result.view(i); // empty for NULL
                if (i == dateColumn) {
                    timeOfDay = timeOfDayPart(text);
                    text = text.substr(0, 10); // the date of a Date/Time value
                }
                cells[i] = text;
            }
            takeRow(cells, timeOfDay);
            return stop == nullptr || !stop->requested();
        });
        listed.listed = true;
        if (end == QueryEnd::FetchFailed)
            listed.alert = withReason(texts.fetchFailed, query.reason());
    }
    stoppable.detach();
}

} // namespace

ListedRows readResultRows(const std::string& path, const std::string& label,
                          const std::optional<std::string>& statement, const ListingTexts& texts,
                          const std::vector<std::string>& columnNames, const RowSink& takeRow,
                          ListingStop* stop) {
    ListedRows listed;
    OpenedConnection opened = openConnection(path, label);
    if (!opened.connection) {
        listed.alert = opened.alert;
        return listed;
    }
    listed.connected = true;
    if (!statement) {
        listed.alert = texts.noStatement;
        return listed;
    }
    if (stop == nullptr || !stop->requested())
        readRows(*opened.connection, *statement, texts, columnNames, takeRow, stop, listed);
    if (stop != nullptr && stop->requested()) {
        listed.stopped = true;
        listed.listed = false;
        listed.alert.reset();
    }
    return listed;
}
