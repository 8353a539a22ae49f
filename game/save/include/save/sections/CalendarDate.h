// The game's date: a day index on the school calendar (30-day months, 360-day years, the school
// year turning on day 1 of month 4) with the five-day cycle value kept beside it. Copied by value
// and stored in save sections as two 32-bit elements.
#pragma once

#include <cstddef>
#include <cstdint>

class CalendarDate {
public:
    static constexpr int kDaysPerMonth = 30;
    static constexpr int kMonthsPerYear = 12;
    static constexpr int kDaysPerYear = kDaysPerMonth * kMonthsPerYear;
    static constexpr int kCycleLength = 5;
    // The month on whose first day the school year turns.
    static constexpr int kSchoolYearFirstMonth = 4;
    // Bytes formatText writes into, terminator included.
    static constexpr size_t kTextCapacity = 256;

    CalendarDate() = default;
    explicit CalendarDate(int day) { set(day); }
    CalendarDate(const CalendarDate& other) { set(other.m_day); }
    CalendarDate& operator=(const CalendarDate& other) {
        set(other.m_day);
        return *this;
    }

    void clear() { m_day = m_dayCycle = 0; }
    // Takes the day index; the cycle is computed from it.
    void set(int day);
    int getDay() const { return m_day; }
    int getDayCycle() const { return m_dayCycle; }

    // The day index of day `day` of month `month` in school year `year`; the cycle is recomputed
    // only when withCycle is set.
    void setDate(int year, int month, int day, bool withCycle);
    int getYear() const;
    int getMonth() const;
    int getDayOfMonth() const;

    // Moves by n days, the cycle with it; a day index below 0 becomes 0 (the cycle stays as moved).
    // True when n is positive.
    bool addDays(int n);
    // Days from the current day of month forward to the target day of month (0 to 29 for targets
    // 1 to 30).
    int daysUntilDayOfMonth(int target) const;

    bool operator==(const CalendarDate& other) const { return m_day == other.m_day && m_dayCycle == other.m_dayCycle; }
    bool operator!=(const CalendarDate& other) const { return !(*this == other); }
    bool operator<=(const CalendarDate& other) const {
        return m_day < other.m_day || (m_day == other.m_day && m_dayCycle <= other.m_dayCycle);
    }

    // School year, month and day in the event check tool's Japanese pattern, code page 932, with
    // digits, '.', '+' and '-' in their full-width forms; out receives at most capacity - 1 bytes
    // and a terminator. Answers the length written.
    size_t formatText(char* out, size_t capacity) const;

private:
    int m_day = 0;
    int m_dayCycle = 0;
};
static_assert(sizeof(CalendarDate) == 8);
