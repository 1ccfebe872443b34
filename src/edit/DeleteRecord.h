// The delete, the data step: removing one record by its key.  Given the
// record as this bench loaded it, the DELETE runs with the record check
// added to its WHERE (db/RecordCheck.h), so that a record another bench has
// changed or moved meanwhile is not deleted unseen: the outcome says where
// it stands now, for the user to decide.
#pragma once

#include "db/DbConnection.h"
#include "edit/LoadedRecord.h"
#include "edit/Whereabouts.h"

#include <optional>
#include <string>
#include <vector>

// Deletes the record of StockTable at `path` whose first column (the first
// of `columnNames`) holds `key`, whatever it holds.  A key that matches no
// record deletes nothing and is no failure.  Returns the alert of a failure.
Alert deleteRecord(const std::string& path, const std::vector<std::string>& columnNames,
                   const std::string& key);

struct DeleteOutcome {
    Alert alert;
    // The record was not found as loaded, but is still there (changed, or
    // moved to another key): nothing was deleted.
    std::optional<Whereabouts> conflict;
};

// The same, only while the record still holds `loaded`.  A record deleted
// meanwhile deletes nothing and is no failure.
DeleteOutcome deleteLoadedRecord(const std::string& path,
                                 const std::vector<std::string>& columnNames,
                                 const std::string& key, const LoadedRecord& loaded);
