// What the filtered listing and the custom search share, the data step:
// one connection, one SELECT, every fetched row handed over as texts.
#pragma once

#include "browse/ListingStop.h"
#include "browse/ResultRow.h"
#include "db/AlertTexts.h"
#include "db/DbConnection.h"

#include <optional>
#include <string>
#include <vector>

struct ListedRows {
    bool connected = false; // the connection opened
    bool listed = false;    // the SELECT ran: its rows (maybe cut short) were handed over
    bool stopped = false;   // stopped on request: the rows handed over are no listing
    Alert alert;            // none when stopped
};

// Opens a connection on `path` with `label` and the alerts `texts`
// (kListingTexts, kSearchTexts); runs `statement` when there is
// one, handing every row to `takeRow`: the empty text for NULL, the date
// alone (first 10 characters) for the Dates_ID column of `columnNames`, whose
// time of day goes with the row as its stored time of day.  The connection
// is released (result set first) before it returns.  A request of `stop`
// (when given; from another thread) ends the reading at the next row, or
// cancels the statement while it runs: the result is then `stopped`.
ListedRows readResultRows(const std::string& path, const std::string& label,
                          const std::optional<std::string>& statement, const ListingTexts& texts,
                          const std::vector<std::string>& columnNames, const RowSink& takeRow,
                          ListingStop* stop = nullptr);
