// The "date" save section: the calendar day, the part of the day (time zone 0 to 5) and the
// weather of today and the next three days (-1 not decided yet). Days drive the weather steps,
// the field's sky and the player's wetness.
#pragma once

#include <cstdint>

#include "save/sections/CalendarDate.h"
#include "save/archive/UserDataBase.h"

class UserDataDate : public UserDataBase {
public:
    static constexpr int32_t kTimeZoneCount = 6;
    static constexpr int32_t kForecastDays = 3;

    const char* getRecordName() const override { return "date"; }
    void write() override;
    bool read() override;

    static int32_t getDay();
    static CalendarDate getDate();
    static int32_t getTimeZone();
    static int32_t getTimeCategory();
    static int32_t getWeather();
    // Today's weather (0) and the forecast (1 to 3); -1 outside.
    static int32_t getWeatherAt(int32_t day);
    static int32_t getUnsetValue() { return -1; }

    // Zones outside 0 to 5 are clamped (callers are events and scripts).
    static void setTimeZone(int32_t zone);
    // The part of the school day (0 attendance, 1 class, 2 lunch break, 3 afternoon class, 4 after
    // school, 5 night at home) is the time zone itself: setting one sets the zone and its category
    // (getTimeCategory: 0 morning, 1 day, 2 evening, 3 night). Parts outside 0 to 5 are ignored.
    static void setTimePart(int32_t part);
    static int32_t getTimePart();
    // The sky's time of day a part falls in (0 morning, 1 day, 2 evening, 3 night: parts 0 and 1
    // are morning, 2 and 3 day, 4 evening, 5 night); -1 outside 0 to 5.
    static int32_t skyTimeOfPart(int32_t part);
    // The next part of the day; after part 5 the calendar moves on one day and the part is 0.
    static void advanceTimeZone();
    static void nextTimePart() { advanceTimeZone(); }
    static bool advanceDays(int32_t count);
    static void setDay(int32_t day);
    static void resetToStartDate();
    static void reset() { resetToStartDate(); }

    // A weather value from the weather odds (seeding the generator first when today is unset).
    static int32_t drawWeather();
    static void advanceWeather();
};
