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

} // namespace

ListedRows readResultRows(const std::string& path, const std::string& label,
                          const std::optional<std::string>& statement, const ListingTexts& texts,
                          const std::vector<std::string>& columnNames, const RowSink& takeRow) {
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
    Query query(*opened.connection, *statement);
    if (!query.executed()) {
        listed.alert = withReason(texts.executeFailed, query.reason());
        return listed;
    }
    const int columns = query.columnCount();
    if (columns == 0) {
        listed.alert = texts.noColumns;
        return listed;
    }
    const int dateColumn = resultDateColumn(columnNames, columns);
    // The texts go straight from the fetch buffers to whoever keeps them: a
    // large listing spends its time in the database, not in copies and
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
        return true;
    });
    listed.listed = true;
    if (end == QueryEnd::FetchFailed)
        listed.alert = withReason(texts.fetchFailed, query.reason());
    return listed;
}
