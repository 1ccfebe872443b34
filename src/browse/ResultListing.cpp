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
                          const std::vector<std::string>& columnNames, const NewRow& newRow) {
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
        listed.alert = texts.executeFailed;
        return listed;
    }
    const int columns = query.columnCount();
    if (columns == 0) {
        listed.alert = texts.noColumns;
        return listed;
    }
    const int dateColumn = resultDateColumn(columnNames, columns);
    const QueryEnd end = query.readRows(columns, [&](const ResultColumns& result) {
        // The texts go straight from the fetch buffers into the row storage:
        // a large listing spends its time in the database, not in copies and
        // allocations here.
        ResultRow& row = newRow();
        std::vector<std::string>& cells = row.texts;
        cells.resize(columns);
        for (int i = 0; i < columns; ++i) {
            std::string_view text = result.view(i); // empty for NULL
            if (i == dateColumn) {
                const std::string_view time = timeOfDayPart(text);
                if (!time.empty()) // a new row comes without one
                    row.storedTimeOfDay.assign(time.data(), time.size());
                text = text.substr(0, 10); // the date of a Date/Time value
            }
            cells[i].assign(text.data(), text.size());
        }
        return true;
    });
    listed.listed = true;
    if (end == QueryEnd::FetchFailed)
        listed.alert = texts.fetchFailed;
    return listed;
}
