// The window side of column discovery and selector population: the data
// steps read the database (db/ColumnDiscovery.h, db/Selectors.h); these put
// what they found into the widgets and show their alerts once the
// connection is released.
#pragma once

#include "db/DateRange.h"

#include <string>
#include <vector>

class WorkProgress;

// Reads the column names of StockTable at `path` into appState.columnNames,
// appState.columnCount, the two tables' headers and the items of the search
// column chooser.  Both lists are emptied first, so after a failed
// discovery no column of the database opened before is left.  The open
// passes its progress (`openProgress`), whose window closes before an alert.
void set_column_names(const std::string& path, WorkProgress* openProgress = nullptr);

// Ties selector k to column k + 1 up to the Dates_ID column; the selectors
// from Dates_ID on are switched off and captioned "None".
void set_selector_labels();

// Fills every active selector with "*" and the distinct values of its
// column, each repainted as soon as it is filled, and sets the date range
// fields, in one connection on `path`.  The open passes its progress
// (`openProgress`), told as each selector is filled and closed before an
// alert.
void set_selectors(const std::string& path, WorkProgress* openProgress = nullptr);

// The date range fields := the bounds read (a bound not read leaves its
// field as it was); used by selector population and the save.
void showDateBounds(const DateBounds& bounds);

// The column list of the open database wherever it is kept: the
// application state and the headers of both tables.
void setColumnNames(const std::vector<std::string>& names);
