// One listed record, as the listing and the custom search read it and the
// result table keeps it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ResultRow {
    // One text per result column, in the statement's order.
    std::vector<std::string> texts;
    // What the stored Dates_ID holds after the date that `texts` shows
    // (" 14:30:00"), when that is a time of day other than midnight; the
    // save writes it back with an unchanged date.  Empty otherwise.
    std::string storedTimeOfDay;
};

// Gives the listing an empty row to fill, kept by whoever stores the rows
// (the result table, which reuses the storage of earlier rows).
using NewRow = std::function<ResultRow&()>;
