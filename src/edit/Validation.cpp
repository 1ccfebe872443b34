// The edit row checks of the save.
#include "edit/Validation.h"

#include "db/StockNames.h"

#include <cstdlib>

namespace {

// The number in date[first..first+length), read as atoi reads it.
int numberAt(const std::string& date, size_t first, size_t length) {
    // A substring running past the end is cut short. atoi reads leading digits only, so "20x4"
    // gives 20, and a text starting with no digit gives 0, which every range below refuses.
    return std::atoi(date.substr(first, length).c_str());
}

} // namespace

std::string checkDateText(const std::string& date) {
    if (date.empty())
        return std::string();
    // Only the length is checked here. For example, "2024-13-01" passes this and the year, then is
    // refused as month 13.
    if (date.size() != 10)
        return kDateFormMessage;
    const int year = numberAt(date, 0, 4);
    if (year < 1800 || year > 2500)
        return kYearMessage;
    const int month = numberAt(date, 5, 2);
    if (month < 1 || month > 12)
        return kMonthMessage;
    const int day = numberAt(date, 8, 2);
    if (day < 1 || day > 31)
        return kDayMessage;
    return std::string();
}

RowCheck checkEditRow(const std::vector<std::string>& row,
                      const std::vector<std::string>& columnNames) {
    RowCheck check;
    // The size check runs before the date column search, so a short row is refused as too short
    // even without Dates_ID.
    if (row.size() < 4 || columnNames.size() < 4) {
        check.refusal = kTooFewColumnsMessage;
        return check;
    }
    // With duplicate names, the last Dates_ID within the row wins.
    for (size_t c = 0; c < row.size() && c < columnNames.size(); ++c) {
        if (columnNames[c] == kDateColumn)
            check.dateColumn = static_cast<int>(c);
    }
    if (check.dateColumn < 0) {
        check.refusal = kNoDateColumnMessage;
        return check;
    }
    // The first offending text decides the refusal. Within one text, a slash is reported before an
    // apostrophe.
    for (const std::string& text : row) {
        if (text.find('/') != std::string::npos) {
            check.refusal = kSlashMessage;
            return check;
        }
        if (text.find('\'') != std::string::npos) {
            check.refusal = kApostropheMessage;
            return check;
        }
    }
    // This index is valid, because the search stopped at the row's size.
    check.refusal = checkDateText(row[check.dateColumn]);
    return check;
}

bool placeMissing(const std::vector<std::string>& row) {
    // The size test comes first, so indexes 1 to 3 are only read on a row of four or more.
    return row.size() < 4 || row[1].empty() || row[2].empty() || row[3].empty();
}

std::string placeKey(const std::vector<std::string>& row) {
    if (row.size() < 4)
        return std::string();
    // For example, texts 1 to 3 "A", "3", "B" give "A_3_B".
    return row[1] + "_" + row[2] + "_" + row[3];
}
