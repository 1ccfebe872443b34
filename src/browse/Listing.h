// The filtered listing: the records that every selector and the date range
// admit, shown in the result table.
#pragma once

#include <string>

// The listing of the database named in the Path field, the one every
// selector and date field runs.
void checkState();

// The same listing of the database at `path`: the open sequence lists the
// database it is loading, whatever the Path field shows meanwhile.
void listRecords(const std::string& path);
