// Edit-row operations: fill, empty, keep and restore the one-row edit table.
// None of them touches the database.
#pragma once

#include <string>
#include <vector>

// The edit row := `record` (one text per column), the column count and
// widths those of the result table.  `storedTimeOfDay` is what the stored
// Dates_ID holds after the date that the record shows (" 14:30:00"), kept
// for the save; empty when there is none.  An edit still open in the edit
// row is discarded: its text belongs to the record being replaced.
void loadEditRow(const std::vector<std::string>& record,
                 const std::string& storedTimeOfDay = std::string());
// The edit row := empty texts; an edit still open is discarded.
void newItem();
// templateRow := the edit row's texts but its key; the edit row is unchanged.
void setAsTemplate();
// The edit row := templateRow, each text also written to standard output;
// an edit still open is discarded.
void useTemplate();
