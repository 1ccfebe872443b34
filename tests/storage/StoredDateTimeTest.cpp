// The stored Date/Time text and the calendar behind it.
#include "StoredDateTime.h"

#include <gtest/gtest.h>

using namespace rackbook::storage;

namespace {

TEST(Calendar, LeapYearsAreEveryFourthButNotCenturiesUnlessDivisibleBy400) {
    const struct {
        int year;
        bool leap;
    } cases[] = {{2008, true},  {2007, false}, {1900, false}, {2000, true},
                 {2100, false}, {2400, true},  {4, true},     {1, false},
                 {0, true},     {-4, true},    {9996, true},  {9999, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
}

TEST(Calendar, CountsTheDaysOfEachMonth) {
    const struct {
        int year, month, days;
    } cases[] = {
        {2008, 1, 31}, {2008, 2, 29}, {2007, 2, 28},  {1900, 2, 28},  {2000, 2, 29},  {2008, 4, 30},
        {2008, 6, 30}, {2008, 9, 30}, {2008, 11, 30}, {2008, 12, 31}, {2008, 0, 0},   {2008, 13, 0},
        {2008, 3, 31}, {2008, 5, 31}, {2008, 7, 31},  {2008, 8, 31},  {2008, 10, 31}, {2008, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(Calendar, DayNumbersRoundTripOverTheWholeRange) {
    for (std::int64_t day = daysFromCivil(1, 1, 1); day <= daysFromCivil(9999, 12, 31);
         day += 997) {
        CalendarDay date = civilFromDays(day);
        ASSERT_TRUE(isStorable({date.year, date.month, date.day})) << day;
        ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), day);
    }
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(2000, 3, 1) - daysFromCivil(2000, 2, 28), 2);
    EXPECT_EQ(daysFromCivil(1900, 3, 1) - daysFromCivil(1900, 2, 28), 1);
    EXPECT_EQ(daysFromCivil(1899, 12, 30), -25569);
    EXPECT_EQ(daysFromCivil(1, 1, 1), -719162);
    const CalendarDay before = civilFromDays(-719163); // the day before 0001-01-01
    EXPECT_EQ(before.year, 0);
    EXPECT_EQ(before.month, 12);
    EXPECT_EQ(before.day, 31);
}

TEST(StoredText, EveryFieldIsZeroPadded) {
    EXPECT_EQ(storedDateTimeText({1, 2, 3, 4, 5, 6}), "0001-02-03 04:05:06");
    EXPECT_EQ(storedDateTimeText({2008, 12, 14, 23, 59, 59}), "2008-12-14 23:59:59");
    EXPECT_EQ(storedDateTimeText({2008, 12, 14}), "2008-12-14 00:00:00");
}

TEST(StoredText, ReadsOnlyTheExactFormOfARealMoment) {
    const struct {
        const char* text;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"2008-12-14 10:30:05", "2008-12-14 10:30:05"},
        {"0001-01-01 00:00:00", "0001-01-01 00:00:00"},
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
        {"2008-02-29 00:00:00", "2008-02-29 00:00:00"},
        {"2000-02-29 12:00:00", "2000-02-29 12:00:00"},
        {"1900-02-29 00:00:00", nullptr},
        {"2007-02-29 00:00:00", nullptr},
        {"2008-04-31 00:00:00", nullptr},
        {"0000-01-01 00:00:00", nullptr},
        {"2008-00-10 00:00:00", nullptr},
        {"2008-13-10 00:00:00", nullptr},
        {"2008-01-00 00:00:00", nullptr},
        {"2008-12-14 24:00:00", nullptr},
        {"2008-12-14 10:60:00", nullptr},
        {"2008-12-14 10:00:60", nullptr},
        {"2008-12-14T10:00:00", nullptr},
        {"2008/12/14 10:00:00", nullptr},
        {"2008-12-14 10-00-00", nullptr},
        {"2008-12-14", nullptr},
        {"2008-12-14 10:00:00 ", nullptr},
        {" 2008-12-14 10:00:00", nullptr},
        {"2008-1-14 10:00:00x", nullptr},
        {"+008-12-14 10:00:00", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto value = readStoredDateTime(c.text);
        if (!c.stored) {
            EXPECT_FALSE(value.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(storedDateTimeText(*value), c.stored);
    }
}

TEST(StoredText, StorableMomentsLieInYearsOneTo9999) {
    EXPECT_TRUE(isStorable({1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(isStorable({9999, 12, 31, 23, 59, 59}));
    EXPECT_FALSE(isStorable({0, 12, 31, 0, 0, 0}));
    EXPECT_FALSE(isStorable({10000, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(isStorable({2008, 12, 14, -1, 0, 0}));
    EXPECT_FALSE(isStorable({2008, 12, 14, 0, -1, 0}));
    EXPECT_FALSE(isStorable({2008, 12, 14, 0, 0, -1}));
}

} // namespace
