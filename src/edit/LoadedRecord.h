// A record as this bench loaded it into the edit row: what a save or a
// delete checks the stored record against, so that it writes over nothing
// this bench has not seen.
#pragma once

#include <string>
#include <vector>

struct LoadedRecord {
    // One text per column, as the tables show them: whole (long texts
    // included), the Dates_ID column's date alone, NULL as the empty text.
    std::vector<std::string> texts;
    // What the stored Dates_ID holds after the shown date (" 14:30:00"),
    // or the empty text for a date at midnight or none.
    std::string timeOfDay;

    bool operator==(const LoadedRecord& other) const {
        return texts == other.texts && timeOfDay == other.timeOfDay;
    }
};

// The record's values as stored: its texts with the time of day put back
// behind the date of `dateColumn` (-1: none).
std::vector<std::string> storedValues(const LoadedRecord& record, int dateColumn);
