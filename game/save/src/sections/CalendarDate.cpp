// Calendar arithmetic of CalendarDate and its code page 932 text.
#include "save/sections/CalendarDate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

int cycleOf(int value) {
    const int cycle = value % CalendarDate::kCycleLength;
    return cycle < 0 ? cycle + CalendarDate::kCycleLength : cycle;
}

// "%2d年目%2d月%2d日" in code page 932.
constexpr char kDatePattern[] = "%2d\x94\x4e\x96\xda%2d\x8c\x8e%2d\x93\xfa";

struct FullWidthPair {
    char narrow;
    unsigned char wide[2];
};
// Code page 932 full-width forms of the characters the text converts.
constexpr FullWidthPair kFullWidth[] = {
    {'0', {0x82, 0x4f}}, {'1', {0x82, 0x50}}, {'2', {0x82, 0x51}}, {'3', {0x82, 0x52}}, {'4', {0x82, 0x53}},
    {'5', {0x82, 0x54}}, {'6', {0x82, 0x55}}, {'7', {0x82, 0x56}}, {'8', {0x82, 0x57}}, {'9', {0x82, 0x58}},
    {'.', {0x81, 0x44}}, {'+', {0x81, 0x7b}}, {'-', {0x81, 0x7c}},
};

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Rewrites the narrow characters of text that have a full-width form, stepping over double-byte
// characters whole so their trail bytes are never taken for narrow ones.
size_t toFullWidth(const char* text, char* out, size_t capacity) {
    size_t length = 0;
    for (size_t i = 0; text[i] != 0;) {
        const auto c = static_cast<unsigned char>(text[i]);
        const FullWidthPair* pair = nullptr;
        for (const FullWidthPair& candidate : kFullWidth)
            if (candidate.narrow == text[i])
                pair = &candidate;
        const size_t width = (pair != nullptr || (isLeadByte(c) && text[i + 1] != 0)) ? 2 : 1;
        if (length + width >= capacity)
            break;
        if (pair != nullptr) {
            out[length++] = static_cast<char>(pair->wide[0]);
            out[length++] = static_cast<char>(pair->wide[1]);
            i += 1;
        } else {
            std::memcpy(out + length, text + i, width);
            length += width;
            i += width;
        }
    }
    out[length] = 0;
    return length;
}

} // namespace

void CalendarDate::set(int day) {
    m_day = day;
    m_dayCycle = cycleOf(day);
}

void CalendarDate::setDate(int year, int month, int day, bool withCycle) {
    const bool beforeTurn = month < kSchoolYearFirstMonth || (month == kSchoolYearFirstMonth && day <= 0);
    const int64_t calendarYear = beforeTurn ? int64_t(year) + 1 : year;
    // d = D + 360 Y' + 30 M - 391: day 1 of month 1 of calendar year 1 is day index 360.
    // Computed wide: a date from data far outside the calendar saturates instead of overflowing.
    const int64_t index = int64_t(day) + int64_t(kDaysPerYear) * calendarYear + int64_t(kDaysPerMonth) * month -
                          (kDaysPerYear + kDaysPerMonth + 1);
    m_day = int(std::clamp<int64_t>(index, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (withCycle)
        m_dayCycle = cycleOf(m_day);
}

int CalendarDate::getMonth() const { return (m_day / kDaysPerMonth) % kMonthsPerYear + 1; }

int CalendarDate::getDayOfMonth() const { return m_day % kDaysPerMonth + 1; }

int CalendarDate::getYear() const { return m_day / kDaysPerYear + (getMonth() >= kSchoolYearFirstMonth ? 1 : 0); }

bool CalendarDate::addDays(int n) {
    m_day += n;
    m_dayCycle = cycleOf(m_dayCycle + n);
    if (m_day < 0)
        m_day = 0;
    return n > 0;
}

int CalendarDate::daysUntilDayOfMonth(int target) const {
    const int days = target - getDayOfMonth();
    return days < 0 ? days + kDaysPerMonth : days;
}

size_t CalendarDate::formatText(char* out, size_t capacity) const {
    if (out == nullptr || capacity == 0)
        return 0;
    char narrow[kTextCapacity];
    std::snprintf(narrow, sizeof narrow, kDatePattern, getYear(), getMonth(), getDayOfMonth());
    return toFullWidth(narrow, out, capacity);
}
