// The custom search, the data step: the records whose chosen column contains
// a typed text, whatever the selectors and the date range say.
#pragma once

#include "browse/ResultListing.h"

#include <optional>
#include <string>
#include <vector>

// Lists the records of StockTable at `path` whose `column` contains `text`
// ('%' and '_' keep their pattern meaning).  Without a column nothing is
// searched and the alert says so.  `stop`: see readResultRows.
ListedRows readSearch(const std::string& path, const std::optional<std::string>& column,
                      const std::string& text, const std::vector<std::string>& columnNames,
                      const RowSink& takeRow, ListingStop* stop = nullptr);
