// CalendarDate: the school calendar's arithmetic, the cycle value beside the day, ordering and
// the event check tool's full-width text.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "save/sections/CalendarDate.h"

namespace {

TEST(CalendarDate, SchoolYearMonthAndDayConvertBothWays) {
    const struct {
        int year, month, day;
        int index, cycle;
    } cases[] = {
        {1, 4, 1, 90, 0},   {1, 1, 1, 360, 0},  {1, 3, 30, 449, 4}, {0, 1, 1, 0, 0},
        {1, 12, 30, 359, 4}, {2, 4, 1, 450, 0}, {1, 4, 0, 449, 4}, // day 0 of April: the last day of March
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.day);
        CalendarDate date;
        date.setDate(c.year, c.month, c.day, true);
        EXPECT_EQ(date.getDay(), c.index);
        EXPECT_EQ(date.getDayCycle(), c.cycle);
        if (c.day >= 1) {
            EXPECT_EQ(date.getYear(), c.year);
            EXPECT_EQ(date.getMonth(), c.month);
            EXPECT_EQ(date.getDayOfMonth(), c.day);
        }
    }
    CalendarDate kept(7);
    kept.setDate(1, 4, 1, false); // the cycle is left as it was
    EXPECT_EQ(kept.getDay(), 90);
    EXPECT_EQ(kept.getDayCycle(), 2);
}

TEST(CalendarDate, DatesFarOutsideTheCalendarSaturate) {
    // Years and days from event data can be any int: the day index stops at the int range.
    CalendarDate date;
    date.setDate(std::numeric_limits<int>::max(), 1, std::numeric_limits<int>::max(), true);
    EXPECT_EQ(date.getDay(), std::numeric_limits<int>::max());
    date.setDate(std::numeric_limits<int>::min(), 5, std::numeric_limits<int>::min(), true);
    EXPECT_EQ(date.getDay(), std::numeric_limits<int>::min());
    date.setDate(2, 4, 1, true);
    EXPECT_EQ(date.getDay(), 450);
}

TEST(CalendarDate, AddingDaysMovesTheCycleAndStopsAtZero) {
    CalendarDate date(89);
    EXPECT_EQ(date.getMonth(), 3);
    EXPECT_EQ(date.getDayOfMonth(), 30);
    EXPECT_EQ(date.getYear(), 0);
    EXPECT_TRUE(date.addDays(1));
    EXPECT_EQ(date.getDay(), 90);
    EXPECT_EQ(date.getDayCycle(), 0);
    EXPECT_EQ(date.getMonth(), 4);
    EXPECT_EQ(date.getDayOfMonth(), 1);
    EXPECT_EQ(date.getYear(), 1);
    EXPECT_FALSE(date.addDays(-3));
    EXPECT_EQ(date.getDay(), 87);
    EXPECT_EQ(date.getDayCycle(), 2);
    EXPECT_FALSE(date.addDays(-100));
    EXPECT_EQ(date.getDay(), 0);
    EXPECT_EQ(date.getDayCycle(), 2); // moved with the days, not recomputed from the clamp

    CalendarDate copy = date; // a copy recomputes the cycle from the day
    EXPECT_EQ(copy.getDayCycle(), 0);
    EXPECT_NE(copy, date);
    copy.clear();
    EXPECT_EQ(copy.getDay(), 0);

    EXPECT_EQ(CalendarDate(44).daysUntilDayOfMonth(20), 5);  // day 15 to day 20
    EXPECT_EQ(CalendarDate(44).daysUntilDayOfMonth(10), 25); // on into the next month
}

TEST(CalendarDate, OrderingComparesTheDayThenTheCycle) {
    EXPECT_TRUE(CalendarDate(10) <= CalendarDate(10));
    EXPECT_TRUE(CalendarDate(10) <= CalendarDate(11));
    EXPECT_FALSE(CalendarDate(11) <= CalendarDate(10));
    CalendarDate day11(11);
    CalendarDate day10(10);
    day11.addDays(0); // cycle 1
    day10.addDays(4);
    day10.addDays(-4); // day 10, cycle 0
    EXPECT_FALSE(day11 <= day10);
    EXPECT_TRUE(day10 == CalendarDate(10));
}

TEST(CalendarDate, TextIsFullWidthInCodePage932) {
    CalendarDate date;
    date.setDate(1, 3, 30, true);
    char text[CalendarDate::kTextCapacity];
    const size_t length = date.formatText(text, sizeof text);
    // " 1年目 3月30日": spaces stay narrow, digits become full width.
    const std::string expected = " \x82\x50\x94\x4e\x96\xda \x82\x52\x8c\x8e\x82\x52\x82\x4f\x93\xfa";
    EXPECT_EQ(std::string(text, length), expected);
    char small[5];
    EXPECT_EQ(date.formatText(small, sizeof small), 3u); // never splits a character
    EXPECT_EQ(std::string(small), " \x82\x50");
}

} // namespace
