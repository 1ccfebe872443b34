// The check that makes a save or a delete write over nothing it has not
// seen: a condition, added to the WHERE of the UPDATE or DELETE, that holds
// only while the record still holds every value this bench loaded.  Check
// and write are then one statement, with no gap between them for another
// bench's change; a record changed meanwhile matches nothing and is left as
// it is.
//
// The condition is Access SQL that the project's driver and Microsoft's
// Access driver both read (Access has no triggers and no transactions the
// program could rely on).  Each value is compared the way its column's type
// compares exactly:
//
//   text        StrComp(name, ?, 0) = 0      byte for byte (the dialect's
//                                            `=` is blind to case)
//   date        name = #YYYY-MM-DD HH:MM:SS#  by value
//   Yes/No      name <> 0, name = 0          Access's True is -1, ODBC's 1
//   whole or exact number   name = 12.5      by value
//   fraction    name BETWEEN lo AND hi       by value, to the digits the
//                                            driver shows (15 for a double,
//                                            6 for a single), so that a value
//                                            shown rounded still matches
//   binary      not compared                 the program shows no bytes
//
// A value the program shows empty was NULL or an empty text: the program
// reads both as the empty text and writes the empty text back, so either
// passes (`name IS NULL OR name = ''` for text, `name IS NULL` otherwise).
// Texts travel as parameters, whole and unquoted; everything else is
// written into the statement.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a column's values compare exactly: from the column's ODBC type.
enum class ColumnKind { Text, DateTime, YesNo, ExactNumber, Double, Single, Binary };

// The kind of an ODBC SQL data type (SQLColumns' DATA_TYPE); an unknown
// type compares as text.
ColumnKind columnKindOfSqlType(int sqlType);

// A condition and the values of its parameters, in the order of its `?`.
struct RecordCondition {
    std::string text;
    std::vector<std::string> parameters;
};

// The condition that the record holds `values` (one per column of `names`,
// in the column order; a date column's value with its stored time of day,
// "2003-05-17 14:30:00", or the date alone for midnight).  `kinds` gives
// each column's kind; a column without one compares as text.  The terms are
// joined with " AND ", one per column.
RecordCondition recordCondition(const std::vector<std::string>& names,
                                const std::vector<ColumnKind>& kinds,
                                const std::vector<std::string>& values);

// `statement` (an UPDATE or DELETE whose WHERE finds the record by its key)
// with the condition added to its WHERE: statement + " AND " + condition.
std::string withCondition(const std::string& statement, const RecordCondition& condition);

// The range of doubles that a number shown with `significant` digits stands
// for: the value of `text` less and plus half a unit of its last shown
// digit, each written as a literal that reads back as itself.  nullopt when
// `text` is no plain number.
std::optional<std::pair<std::string, std::string>> shownNumberRange(const std::string& text,
                                                                    int significant);
