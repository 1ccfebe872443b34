// The save, the data step: in one connection the place check, the occupancy
// query, the UPDATE or INSERT, and the refreshed date range.  Progress lines
// "update 01" to "update 09" and the statement go to standard output.
#pragma once

#include "db/DateRange.h"
#include "db/DbConnection.h"

#include <string>
#include <vector>

struct SaveRequest {
    std::string path;
    std::vector<std::string> row;         // the working row, past the checks
    std::vector<std::string> columnNames; // the names the row was checked against
    int dateColumn = -1;                  // index of Dates_ID in the row
    std::string dateToWrite;              // the value written for it
};

struct SaveOutcome {
    // An UPDATE went in: the record's key is now `key` (its placeKey).
    bool updated = false;
    std::string key;
    // The date range read after the write.
    DateBounds bounds;
    // True when everything ran: the records are listed again.
    bool finished = false;
    Alert alert;
};

// Writes the working row to StockTable at `path` under its placeKey: an
// UPDATE of the record with the row's old key (text 0), or an INSERT when
// it has none.  Refuses a place another record holds, a row whose column
// count differs from the table's, and an UPDATE whose record is gone.
SaveOutcome saveRecord(const SaveRequest& request);
