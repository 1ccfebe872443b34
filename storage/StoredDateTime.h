// Date/Time values as a database stores them: the text
// 'YYYY-MM-DD HH:MM:SS' with a four-digit year from 0001 to 9999, and the
// proleptic Gregorian calendar the driver and the database tool check it
// against.  Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rackbook::storage {

struct StoredDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct CalendarDay {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// Gregorian leap years: every fourth year, but not a century unless it is
// divisible by 400.
bool isLeapYear(int year);

// Number of days in `month` (1..12) of `year`; 0 for a month outside 1..12.
int daysInMonth(int year, int month);

// Days from 1970-01-01 to the given day (negative before it), and back; exact
// for every year, also before the first of the common era.
std::int64_t daysFromCivil(int year, int month, int day);
CalendarDay civilFromDays(std::int64_t days);

// True when the fields name a real moment of a year from 1 to 9999.
bool isStorable(const StoredDateTime& value);

// The stored text of the fields, each zero-padded ("%04d-%02d-%02d
// %02d:%02d:%02d"); the fields are written as they are, unchecked.
std::string storedDateTimeText(const StoredDateTime& value);

// Reads exactly the stored form 'YYYY-MM-DD HH:MM:SS'; nothing when the text
// has another shape or names no real moment (see isStorable).
std::optional<StoredDateTime> readStoredDateTime(std::string_view text);

} // namespace rackbook::storage
