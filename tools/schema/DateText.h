// Date/Time texts of the tool: the dates a CSV file holds and the day
// numbers of an Access file, read into and written from the stored form
// 'YYYY-MM-DD HH:MM:SS' (StoredDateTime.h, shared with the driver).
#pragma once

#include "StoredDateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace rackbook {

using DateTime = storage::StoredDateTime;

// Reads "YYYY-MM-DD" (midnight) or "YYYY-MM-DD HH:MM:SS"; nothing when the
// text has another shape or names no real day or time.
std::optional<DateTime> parseDateText(std::string_view text);

// The text an export writes for a stored value: "YYYY-MM-DD" at midnight,
// the whole stored text otherwise (a value that is no stored date text is
// passed through unchanged).
std::string exportDateText(std::string_view stored);

// Converts an Access Date/Time value: whole days since 1899-12-30, and a
// fraction that is the time of day measured from midnight whatever the sign
// of the day number (-1.25 is 1899-12-29 06:00).  The time is rounded to the
// nearest second.  Nothing when the value falls outside years 1 to 9999 or
// is not a finite number.
std::optional<DateTime> dateTimeFromAccessDays(double value);

} // namespace rackbook
