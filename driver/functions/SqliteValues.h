// The arguments and results of the driver's SQLite functions (the Access
// functions' SQLite forms and the operators): values read as Access reads
// them, results written as a file holds them, and the errors Access raises.
//
// Values: texts are UTF-8; a Date/Time value is the text 'YYYY-MM-DD
// HH:MM:SS' (numbers are read as Access's day numbers where a date is
// wanted); True is 1 and False 0. Numbers come back as integers when whole.
//
// An error that Access raises (invalid use of Null, type mismatch, overflow,
// division by zero, an invalid argument) is thrown as an AccessError; the
// registration (core/AccessFunctions.cpp) fails the statement with a message
// that begins with the SQLSTATE between brackets, e.g. "[22012] Division by
// zero", which sqlstateFor() in SqliteErrors reads from there.
#pragma once

#include "AccessValues.h"
#include "Decimal.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mdblite::sqlite {

using Args = sqlite3_value**;

// --- Errors --------------------------------------------------------------------

struct AccessError {
    const char* sqlstate;
    std::string message;
};

[[noreturn]] void invalidUseOfNull(const char* function);
[[noreturn]] void typeMismatch(const char* function);
[[noreturn]] void invalidArgument(const char* function, const std::string& why);
[[noreturn]] void overflow(const char* function);
[[noreturn]] void divisionByZero();

// --- Arguments -----------------------------------------------------------------

// The bytes of a value's text (empty for NULL).
inline std::string_view rawText(sqlite3_value* v) {
    const unsigned char* data = sqlite3_value_text(v);
    if (!data)
        return {};
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

inline bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// The text of a value as Access converts it: numbers in general format.
std::string textOf(sqlite3_value* v);

// The date a stored Date/Time text holds; nothing for any other value.
std::optional<access::DateTime> storedDate(sqlite3_value* v);

// The number a value stands for: a date its day number, a text the number it
// reads as; a type mismatch otherwise.
double numberOf(sqlite3_value* v, const char* function);

// The exact decimal of a value, when it is a number or reads as one.
bool decimalOf(sqlite3_value* v, Decimal& out);

// The date a value stands for: a day number, or a text read as CDate reads
// it; an overflow or a type mismatch otherwise.
access::DateTime dateOf(sqlite3_value* v, const char* function);

// A whole number from a value rounded half to even, as Access passes a number
// where a Long is wanted; invalid use of Null for NULL.
std::int64_t wholeOf(sqlite3_value* v, const char* function);

// True or false as Access reads a value in a condition.
bool truthOf(sqlite3_value* v, const char* function);

// Argument `index` as a whole number, or `fallback` when it is not given or
// NULL.
int optionalInt(int n, Args a, int index, int fallback, const char* function);

// --- Results -------------------------------------------------------------------

void resultText(sqlite3_context* ctx, const std::string& text);
// An integer when whole; an overflow for an infinity or NaN.
void resultNumber(sqlite3_context* ctx, double value, const char* function);
// An exact value: an integer when whole, a double when it has at most 15
// significant digits, else the exact-value blob (StoredNumber.h).
void resultDecimal(sqlite3_context* ctx, const Decimal& d, const char* function);
// A Double's value: an integer when whole, else the nearest double.
void resultApproximate(sqlite3_context* ctx, const Decimal& d, const char* function);
// Invalid outside the years 100 to 9999.
void resultDate(sqlite3_context* ctx, const access::DateTime& dt, const char* function);
void resultBool(sqlite3_context* ctx, bool value);

} // namespace mdblite::sqlite
