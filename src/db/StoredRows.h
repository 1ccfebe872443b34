// Reading whole records as values that can be compared and written back
// (db/StoredRecord.h): a query's rows with NULL told apart from the empty
// text, and its columns' names and kinds.  For the data steps that write a
// record only while it is still what they read.
#pragma once

#include "db/DbConnection.h"
#include "db/StoredRecord.h"

#include <optional>
#include <string>
#include <vector>

struct StoredRows {
    std::vector<std::string> names;
    std::vector<ValueKind> kinds;
    std::vector<std::vector<StoredValue>> rows;

    // Row `row` as a record of the named, kinded columns.
    StoredRecord record(std::size_t row) const;
};

// Runs `text` on the connection and reads all its rows.  Returns the
// driver's reason when the statement fails or its rows stop early.
std::optional<std::string> readStoredRows(const DbConnection& connection, const std::string& text,
                                          StoredRows& rows);
