// The Access functions and operators as SQLite functions of a connection: the
// translator writes UCase(x) as mdb_ucase(x), a & b as mdb_concat(a, b),
// a LIKE p as mdb_like(p, a), Sum(x) as mdb_sum(x) and so on (see
// SqliteEmitter.h), and these compute what Access computes.
//
// Values: texts are UTF-8; a Date/Time value is the text 'YYYY-MM-DD
// HH:MM:SS' (numbers are read as Access's day numbers where a date is
// wanted); True is 1 and False 0. Numbers come back as integers when whole.
// Arithmetic on numbers with fractions is exact on their shortest decimal
// forms (Decimal.h). Texts are compared without regard to case, as Access
// compares them in a database (InStr, Replace, StrComp, LIKE).
//
// An error that Access raises (invalid use of Null, type mismatch, overflow,
// division by zero, an invalid argument) fails the statement with a message
// that begins with the SQLSTATE between brackets, e.g. "[22012] Division by
// zero"; sqlstateFor() in SqliteErrors reads it from there.
#pragma once

#include <sqlite3.h>

namespace mdblite {

// Registers every mdb_* function on `db`; returns SQLite's result code.
int registerAccessFunctions(sqlite3* db);

} // namespace mdblite
