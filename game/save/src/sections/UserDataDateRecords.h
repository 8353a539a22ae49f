// The calendar's state that UserDataDate.cpp keeps: the date, the part of the day, its category and
// the weather of today and the forecast days. Private to the save library: the calendar works on
// it, and the tests' reader (tests/support/save) looks at it.
#pragma once

#include <cstdint>

#include "save/sections/UserDataDate.h"

namespace daterecords {

// A weather not drawn yet.
inline constexpr int32_t kUnset = -1;

// The part of the day (0 to 5) is the one value the field, the events and the save share: the
// gate and the bed set it as a time part, events step it, and the save keeps it as the zone word.
// A second copy mapped through the zone table would read the night (part 5) as the day.
struct DateState {
    CalendarDate date;
    int32_t timeZone = 0;
    int32_t timeCategory = 0;
    int32_t weather[1 + UserDataDate::kForecastDays] = {kUnset, kUnset, kUnset, kUnset};
};

// The one calendar's state, made on first use.
DateState& state();

} // namespace daterecords
