// A record as a data step read it, and how its values go back into the
// statements of the Access dialect as literals that write them.  A write of
// such a record checks it first as db/CheckedWrite.h does.  Pure functions,
// tested as tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

// How a column's values are compared and written.
enum class ValueKind {
    Text,   // texts and memos: compared byte for byte (a change of case is a change)
    Date,   // Date/Time: compared by value
    Number, // whole numbers, fractions, currency: compared by value
    YesNo,  // compared as true or false (Access stores True as -1)
    Other,  // binary and the like: not compared, not written
};

// One value as read: NULL, or a text (numbers and dates as the driver
// writes them as text).
struct StoredValue {
    bool null = true;
    std::string text;
    static StoredValue of(std::string text) { return StoredValue{false, std::move(text)}; }
};

// A record in table order: each column's name, kind and value.
struct StoredRecord {
    std::vector<std::string> names;
    std::vector<ValueKind> kinds;
    std::vector<StoredValue> values;
};

// The literal that writes `value` into a column of `kind`: NULL; a text
// between apostrophes (its own doubled); #YYYY-MM-DD HH:MM:SS# (a "T"
// between date and time and fractions of a second are accepted and dropped);
// a number as written; True or False.  nullopt when the value cannot be
// written so: a number column given something that is no number, a date
// that is no date, a Yes/No that is neither, any value of an Other column.
std::optional<std::string> valueLiteral(ValueKind kind, const StoredValue& value);
