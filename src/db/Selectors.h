// Selector population, the data step: the distinct values of each captioned
// column, then the earliest and latest Dates_ID, in one connection.
#pragma once

#include "db/DateRange.h"
#include "db/DbConnection.h"

#include <string>
#include <vector>

// Where the values of each selector go while the connection stays open for
// the next one, so that each selector can be shown as soon as it is filled.
class SelectorSink {
public:
    virtual ~SelectorSink() = default;
    // Selector k is about to be read: from now on it offers "*" alone.
    virtual void begin(int k) = 0;
    // A distinct non-NULL value of selector k's column, in the database's order.
    virtual void add(int k, const std::string& value) = 0;
    // Selector k holds its values; `complete` is false when the fetch
    // stopped early on an error (the alert then follows the release).
    virtual void filled(int k, bool complete) = 0;
    // The one exception to "release, then alert": a SELECT DISTINCT that
    // fails to execute or gives no column is shown while the connection is
    // still open, and the population ends.
    virtual void alertBeforeRelease(const std::string& text) = 0;
};

struct SelectorValues {
    DateBounds bounds;
    // True when every query ran (the dates may still be NULL).
    bool finished = false;
    // Shown after the release; none after alertBeforeRelease.
    Alert alert;
};

// Fills selector k (0, 1, ...) with the distinct values of the column
// `columns[k]` (the captions before the first "None"), then reads the date
// bounds.  A failure ends the population where it happened.
SelectorValues readSelectorValues(const std::string& path, const std::vector<std::string>& columns,
                                  SelectorSink& sink);
