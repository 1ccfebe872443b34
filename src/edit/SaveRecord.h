// The save, the data step: in one connection the place check, the occupancy
// query, the UPDATE or INSERT, and the refreshed date range.  Progress lines
// "update 01" to "update 09" and the statement go to standard output.
//
// An UPDATE writes over nothing this bench has not seen: given the record as
// it was loaded, the statement that runs is the one printed with the record
// check added to its WHERE (db/RecordCheck.h), so that it finds the record
// only while it still holds every loaded value; check and write are one
// statement.  A record changed, moved or deleted meanwhile is left as it is,
// and the outcome says where it stands now, for the user to decide.
#pragma once

#include "db/DateRange.h"
#include "db/DbConnection.h"
#include "edit/LoadedRecord.h"
#include "edit/Whereabouts.h"

#include <optional>

#include <string>
#include <vector>

struct SaveRequest {
    std::string path;
    std::vector<std::string> row;         // the working row, past the checks
    std::vector<std::string> columnNames; // the names the row was checked against
    int dateColumn = -1;                  // index of Dates_ID in the row
    std::string dateToWrite;              // the value written for it
    // The record as this bench loaded it, for an UPDATE: the write checks
    // the stored record against it.  Without it the UPDATE is written over
    // whatever the record holds.
    std::optional<LoadedRecord> loaded;
};

struct SaveOutcome {
    // An UPDATE went in: the record's key is now `key` (its placeKey).
    bool updated = false;
    // An INSERT went in under `key`.
    bool inserted = false;
    std::string key;
    // The UPDATE found the record otherwise than it was loaded: nothing was
    // written, and this is where the record stands now.
    std::optional<Whereabouts> conflict;
    // The date range read after the write.
    DateBounds bounds;
    // True when everything ran: the records are listed again.
    bool finished = false;
    Alert alert;
};

// Writes the working row to StockTable at `path` under its placeKey: an
// UPDATE of the record with the row's old key (text 0), or an INSERT when
// it has none.  Refuses a place another record holds and a row whose column
// count differs from the table's.  A checked UPDATE that finds no record as
// loaded ends with `conflict`; an unchecked one whose record is gone, with
// an alert.
SaveOutcome saveRecord(const SaveRequest& request);
