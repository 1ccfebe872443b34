// The delete, the data step: removing one record by its key.
#pragma once

#include "db/DbConnection.h"

#include <string>
#include <vector>

// Deletes the record of StockTable at `path` whose first column (the first
// of `columnNames`) holds `key`.  A key that matches no record deletes
// nothing and is no failure.  Returns the alert of a failure.
Alert deleteRecord(const std::string& path, const std::vector<std::string>& columnNames,
                   const std::string& key);
