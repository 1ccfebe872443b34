// The stored Date/Time text and its calendar; see StoredDateTime.h.
#include "StoredDateTime.h"

#include <cstdio>

namespace rackbook::storage {

namespace {

// Reads exactly `width` decimal digits at `pos`.
bool readDigits(std::string_view text, std::size_t pos, std::size_t width, int& value) {
    if (pos + width > text.size())
        return false;
    value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil and civil_from_days: eras of 400 years
// keep them exact for every year.
std::int64_t daysFromCivil(int year, int month, int day) {
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarDay civilFromDays(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    CalendarDay out;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
    return out;
}

bool isStorable(const StoredDateTime& v) {
    if (v.year < 1 || v.year > 9999 || v.month < 1 || v.month > 12)
        return false;
    if (v.day < 1 || v.day > daysInMonth(v.year, v.month))
        return false;
    return v.hour >= 0 && v.hour < 24 && v.minute >= 0 && v.minute < 60 && v.second >= 0 &&
           v.second < 60;
}

std::string storedDateTimeText(const StoredDateTime& v) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day,
                  v.hour, v.minute, v.second);
    return text;
}

std::optional<StoredDateTime> readStoredDateTime(std::string_view text) {
    StoredDateTime v;
    if (text.size() != 19 || !readDigits(text, 0, 4, v.year) || text[4] != '-' ||
        !readDigits(text, 5, 2, v.month) || text[7] != '-' || !readDigits(text, 8, 2, v.day) ||
        text[10] != ' ' || !readDigits(text, 11, 2, v.hour) || text[13] != ':' ||
        !readDigits(text, 14, 2, v.minute) || text[16] != ':' || !readDigits(text, 17, 2, v.second))
        return std::nullopt;
    if (!isStorable(v))
        return std::nullopt;
    return v;
}

} // namespace rackbook::storage
