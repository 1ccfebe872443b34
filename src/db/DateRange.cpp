// Reading the date range of StockTable.
#include "db/DateRange.h"

#include "db/Query.h"
#include "db/Statements.h"

namespace {

// Runs one bound's query; each non-NULL value's date becomes the bound.
Alert readBound(const DbConnection& connection, const std::string& statementText,
                std::optional<std::string>& bound, const char* failedText,
                const char* noColumnsText) {
    // Filled by runQuery with the driver's words; only an execute failure puts them into the
    // alert.
    std::string reason;
    const QueryEnd end = runQuery(
        connection, statementText,
        [&](const ResultColumns& row) {
            // Every column of every row is read, and a later non-NULL value overwrites an earlier
            // one, so the bound ends as the last one's date.
            for (int i = 0; i < row.count(); ++i) {
                if (!row.isNull(i))
                    bound = datePart(row.text(i));
            }
            // True asks runQuery for the next row, where false would stop after one.
            return true;
        },
        reason);
    if (end == QueryEnd::ExecuteFailed)
        return withReason(failedText, reason);
    if (end == QueryEnd::NoColumns)
        return noColumnsText;
    // Any other end gives no alert, even when no row set the bound.
    return std::nullopt;
}

} // namespace

Alert readDateBounds(const DbConnection& connection, const DateBoundTexts& texts,
                     DateBounds& bounds) {
    // A failed MIN query returns here, so the MAX query never runs and `latest` keeps whatever it
    // held.
    if (Alert failed = readBound(connection, kMinDatesStatement, bounds.earliest, texts.minFailed,
                                 texts.minNoColumns))
        return failed;
    return readBound(connection, kMaxDatesStatement, bounds.latest, texts.maxFailed,
                     texts.maxNoColumns);
}
