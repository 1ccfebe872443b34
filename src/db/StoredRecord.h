// A record as a data step read it, and how its values go back into the
// statements of the Access dialect: as literals that write them, and as the
// conditions that hold only while the stored record is still what was read.
// A write that carries those conditions in its WHERE changes nothing when
// another bench changed the record in between, and says so by the count of
// rows it changed: the check and the write are one statement.  Pure
// functions, tested as tables.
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

// The condition that holds while column `name` still holds `value`:
// "name IS NULL"; "StrComp(name, 'text', 0) = 0"; "name = #date#";
// "name = 12.5"; "name <> 0" or "name = 0".  The empty text when the value
// cannot be compared (an Other column, or a value valueLiteral refuses).
// Names are written as the program writes them (sqlName).
std::string unchangedCondition(const std::string& name, ValueKind kind, const StoredValue& value);

// The conditions of every column of `record` joined with " AND ", the
// columns that cannot be compared left out.
std::string recordUnchanged(const StoredRecord& record);
