// Where a record went that is no longer at its key: the history of
// StockTable (the table StockHistory, where the database keeps one) holds an
// entry for every change, with the key before and after, so the latest entry
// that took a record away from a key says whether it was deleted or moved,
// and where to.
#pragma once

#include <string>

// The latest departure from `key`: "SELECT TOP 1 Kind, KeyAfter FROM
// StockHistory WHERE KeyBefore='key' AND (KeyAfter IS NULL OR KeyAfter <>
// KeyBefore) ORDER BY History_ID DESC".  Its one row gives the kind (UPDATE
// for a move, DELETE) and the key the record moved to (NULL for a delete).
std::string departureStatement(const std::string& key);
