// The window side of the filtered listing and the custom search: read the
// selectors, the date fields or the search fields, let the data step list
// the records (browse/Listing.h, browse/Search.h) into the result table,
// shape the table and show the alert once the connection is released.
#pragma once

#include <string>

// The listing of the database named in the Path field, the one every
// selector and date field runs.
void checkState();

// The same listing of the database at `path`: the open sequence lists the
// database it is loading, whatever the Path field shows meanwhile.
void listRecords(const std::string& path);

// The custom search.  Returns -1 after a failure (already shown to the
// user), 0 otherwise.
int search_cb();
