// Date texts and Access day numbers; see DateText.h.
#include "schema/DateText.h"

#include <cmath>
#include <cstdint>

namespace rackbook {

std::optional<DateTime> parseDateText(std::string_view text) {
    // A ten-character text is read as a bare day at midnight; any other length must be the full
    // stored form.
    if (text.size() == 10)
        return storage::readStoredDateTime(std::string(text) + " 00:00:00");
    return storage::readStoredDateTime(text);
}

std::string exportDateText(std::string_view stored) {
    auto value = parseDateText(stored);
    // Shortens only a text that parses, has the full 19-character shape and is exactly midnight:
    // "YYYY-MM-DD 00:00:00" becomes its first ten characters, and anything else comes back
    // unchanged.
    if (value && stored.size() == 19 && value->hour == 0 && value->minute == 0 &&
        value->second == 0)
        return std::string(stored.substr(0, 10));
    return std::string(stored);
}

std::optional<DateTime> dateTimeFromAccessDays(double value) {
    // Years 1 to 9999 lie within about +-3.7 million days of the epoch.
    if (!std::isfinite(value) || std::fabs(value) > 4.0e6)
        return std::nullopt;
    // Truncating toward zero and taking the absolute fraction reads the fraction as time from
    // midnight for negative day numbers too.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    std::int64_t day = static_cast<std::int64_t>(whole);
    // Example: 2.9999999 leaves about 86399.991 seconds, which rounds to 86400, so the value
    // becomes day 3 at 00:00:00.
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    if (seconds >= 86400) { // rounding reached the next midnight
        seconds -= 86400;
        day += 1;
    }
    // The day number is added to the epoch's day count and converted back; storage::isStorable
    // decides the final range.
    storage::CalendarDay date = storage::civilFromDays(storage::daysFromCivil(1899, 12, 30) + day);
    DateTime out;
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    if (!storage::isStorable(out))
        return std::nullopt;
    return out;
}

} // namespace rackbook
