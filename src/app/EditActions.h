// The window side of editing: the edit-row operations, which touch no
// database, and the save and the delete, which check and read the edit row,
// let the data step do the database work (edit/SaveRecord.h,
// edit/DeleteRecord.h), then show its outcome once the connection is
// released.
//
// The edit row keeps the record as this bench loaded it (appState.
// editRowLoaded), and a save or a delete writes only while the stored record
// still holds it.  When another bench changed or moved it meanwhile, the
// conflict window (app/ConflictWindow.h) lets the user merge, take theirs or
// go back; when another bench deleted it, a save asks whether to save the
// edit again as a new record or drop it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The edit row := `record` (one text per column), the column count and
// widths those of the result table; the record counts as loaded.
// `storedTimeOfDay` is what the stored Dates_ID holds after the date that
// the record shows (" 14:30:00"), kept for the save; empty when there is
// none.  An edit still open in the edit row is discarded: its text belongs
// to the record being replaced.
void loadEditRow(const std::vector<std::string>& record, std::string_view storedTimeOfDay = {});
// The edit row := empty texts; an edit still open is discarded.
void newItem();
// templateRow := the edit row's texts but its key; the edit row is unchanged.
void setAsTemplate();
// The edit row := templateRow, each text also written to standard output;
// an edit still open is discarded.
void useTemplate();

// "Update Item": the edit row's checks, then the save under its placeKey;
// afterwards the date range is read again and the records are listed again.
// A record changed, moved or deleted on another bench meanwhile is not
// written: the user decides (see above).
void updateItem();

// "Delete Item": the record of the edit row's key, after the STOP-sign
// question; afterwards the records are listed again and the edit row emptied.
// A record changed or moved on another bench meanwhile is not deleted: the
// user decides (see above).
void deleteItem();
