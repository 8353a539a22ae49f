// Sky ids, names and the calendar's sky.
#include "field/sky/FMSkyIds.h"

#include <cstring>
#include <iterator>

#include "core/event/EventStateSeams.h"
#include "field/sky/SkyWeatherTable.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Entry 0 is the name for no weather, so weather w stands at w + 1: weather 0 is "WEATHER_CLEAR"
// and weather 4 is "WEATHER_SPECIAL".
const char* const kWeatherNames[] = {"WEATHER_NONE",       "WEATHER_CLEAR",      "WEATHER_CLOUDY",
                                     "WEATHER_LIGHT_RAIN", "WEATHER_HEAVY_RAIN", "WEATHER_SPECIAL"};

// The index is the sky id. Each time of day takes five entries in weather order, so evening (2)
// with light rain (2) is 2 * 5 + 2 = 12. Reordering the names would give ids the wrong name.
const char* const kSkyPresetNames[] = {
    "FM_SKY_MORNING_CLEAR", "FM_SKY_MORNING_CLOUDY", "FM_SKY_MORNING_LIGHT_RAIN", "FM_SKY_MORNING_HEAVY_RAIN",
    "FM_SKY_MORNING_SPECIAL", "FM_SKY_DAY_CLEAR", "FM_SKY_DAY_CLOUDY", "FM_SKY_DAY_LIGHT_RAIN",
    "FM_SKY_DAY_HEAVY_RAIN", "FM_SKY_DAY_SPECIAL", "FM_SKY_EVENING_CLEAR", "FM_SKY_EVENING_CLOUDY",
    "FM_SKY_EVENING_LIGHT_RAIN", "FM_SKY_EVENING_HEAVY_RAIN", "FM_SKY_EVENING_SPECIAL", "FM_SKY_NIGHT_CLEAR",
    "FM_SKY_NIGHT_CLOUDY", "FM_SKY_NIGHT_LIGHT_RAIN", "FM_SKY_NIGHT_HEAVY_RAIN", "FM_SKY_NIGHT_SPECIAL"};

} // namespace

int32_t timeZoneOfPart(int32_t part) { return UserDataDate::skyTimeOfPart(part); }

int32_t calendarTimeZone() {
    // The sky's time of day is the category of the calendar's part of the day.
    return UserDataDate::getTimeCategory();
}

int32_t weatherFromTag(const char* tag) {
    // Null, an empty tag, an unknown tag and "WEATHER_NONE" all end as -1, because the search
    // starts behind the first name.
    if (tag == nullptr || tag[0] == '\0')
        return -1;
    for (int32_t w = 0; w < kSkyWeatherCount; ++w)
        if (std::strcmp(tag, kWeatherNames[w + 1]) == 0)
            return w;
    return -1;
}

const char* weatherName(int32_t weather) {
    return weather >= 0 && weather < kSkyWeatherCount ? kWeatherNames[weather + 1] : kWeatherNames[0];
}

const char* skyPresetName(int32_t skyId) {
    return skyId >= 0 && skyId < int32_t(std::size(kSkyPresetNames)) ? kSkyPresetNames[skyId] : "FM_SKY_NONE";
}

// Keeps the time of day of the given sky and replaces only its weather.
int32_t skyIdWithWeather(int32_t skyId, int32_t weather) { return skyIdFor(skyIdToTimePart(skyId), weather); }

int32_t pickSkyId() {
    int32_t weather = -1;
    bool ruled = false;
    if (const SkyWeatherTable* rules = SkyWeatherTable::getInstance()) {
        // The first rule whose span holds the present decides, so the order of the table is its
        // priority. The flag is kept apart from the weather so that a matching rule counts even if
        // its weather is -1.
        for (size_t i = 0; i < rules->size() && !ruled; ++i) {
            const SkyWeatherRule& rule = *rules->get(int32_t(i));
            // A rule with neither a begin nor an end has no span and is passed over; one with a
            // single open end is still tested.
            if (rule.beginEvent == -1 && rule.endEvent == -1)
                continue;
            if (UserDataEvent::isBetween(rule.beginEvent, rule.endEvent, false)) {
                weather = rule.weather;
                ruled = true;
            }
        }
    }
    // The calendar's weather counts only when no rule has matched. The time of day comes from the
    // calendar in both cases.
    if (!ruled)
        weather = UserDataDate::getWeather();
    return skyIdFor(calendarTimeZone(), weather);
}
