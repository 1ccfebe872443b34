// Column discovery, the data step: the names of StockTable's columns in
// table order, as the driver's catalogue reports them.
#pragma once

#include "db/DbConnection.h"

#include <string>
#include <vector>

struct DiscoveredColumns {
    // True when the catalogue answered: `names` is then the table's column
    // list, cut short when the alert says so.  False when the connection or
    // SQLColumns failed: there is no new list.
    bool listed = false;
    std::vector<std::string> names; // each cut to 63 bytes
    Alert alert;
};

// Reads the column names of StockTable at `path` in one connection (with
// the connection diagnostics on standard output); released before it
// returns.
DiscoveredColumns readColumnNames(const std::string& path);
