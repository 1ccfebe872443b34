// The statement of a record's departure from a key; see HistoryTrail.h.
#include "db/HistoryTrail.h"

#include "db/SqlText.h"

std::string departureStatement(const std::string& key) {
    return "SELECT TOP 1 Kind, KeyAfter FROM StockHistory WHERE KeyBefore='" + escapeValue(key) +
           "' AND (KeyAfter IS NULL OR KeyAfter <> KeyBefore) ORDER BY History_ID DESC";
}
