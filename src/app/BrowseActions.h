// The window side of the filtered listing and the custom search: read the
// selectors, the date fields or the search fields, let the data step list
// the records (browse/Listing.h, browse/Search.h) into the result table,
// shape the table and show the alert once the connection is released.  The
// data step runs aside while a progress window shows how far it has come,
// when it takes long (app/WorkProgress.h).
#pragma once

#include <string>

class WorkProgress;

// The listing of the database named in the Path field, the one every
// selector and date field runs.
void checkState();

// The same listing of the database at `path`: the open sequence lists the
// database it is loading, whatever the Path field shows meanwhile, and
// reports to its own progress (`openProgress`); without it a listing that
// takes long shows a progress window of its own.  An open's listing also
// fits the result table's column widths to what it lists
// (MyTable::fitColumnWidths, pad 3).  A listing cannot be stopped: its
// selectors already show what it lists.
void listRecords(const std::string& path, WorkProgress* openProgress = nullptr);

// The custom search.  Returns -1 after a failure (already shown to the
// user), 0 otherwise.  A search that takes long shows a progress window with
// Cancel; a search stopped there leaves the result table as it was.
int search_cb();
