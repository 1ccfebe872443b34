// The earliest and latest Dates_ID of StockTable, the data step shared by
// selector population and the save, which differ only in the texts of their
// alerts.
#pragma once

#include "db/AlertTexts.h"
#include "db/DbConnection.h"

#include <optional>
#include <string>

// The bounds as read: each the date (first 10 characters) of the last
// non-NULL value its query gave; nothing when it gave none or did not run.
struct DateBounds {
    std::optional<std::string> earliest;
    std::optional<std::string> latest;
};

// Runs the MIN and then the MAX query on the open connection into `bounds`;
// `texts` are the operation's alerts (kSelectorDateTexts, kSaveDateTexts).
// Returns the alert of the query that failed (the MAX query does not run
// after a failed MIN query); the bound read before a failure stays.
Alert readDateBounds(const DbConnection& connection, const DateBoundTexts& texts,
                     DateBounds& bounds);
