// The calendar: date, time zone, weather odds and the one-step-a-day forecast.
#include "save/sections/UserDataDate.h"

#include "UserDataDateRecords.h"

#include <algorithm>

#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataFMap.h"
#include "vxgl/math/Random.h"

namespace daterecords {

// Holds the one calendar and moves it forward: stepping past the last part of the day advances the
// date, and each day gained shifts the weather queue by one. weather[0] is today, the entries
// after it are the coming days, and kUnset marks a day not drawn yet. The part of the day and its
// category change together in setTimeZone, which the other methods go through.
DateState& state() {
    static DateState s;
    return s;
}

} // namespace daterecords

namespace {

// Time category of each time zone: morning, morning, day, day, evening, night.
constexpr int32_t kTimeCategoryOfZone[UserDataDate::kTimeZoneCount] = {0, 0, 1, 1, 2, 3};
constexpr int32_t kWeatherClear = 0;
using daterecords::kUnset;

using daterecords::DateState;
using daterecords::state;

void clearWeather() {
    for (int32_t& w : state().weather)
        w = kUnset;
}

} // namespace

int32_t UserDataDate::getDay() { return state().date.getDay(); }
CalendarDate UserDataDate::getDate() { return state().date; }
int32_t UserDataDate::getTimeZone() { return state().timeZone; }
int32_t UserDataDate::getTimeCategory() { return state().timeCategory; }
int32_t UserDataDate::getWeather() { return state().weather[0]; }

void UserDataDate::setTimePart(int32_t part) {
    // A part out of range is ignored here, whereas setTimeZone would clamp it: 9 changes nothing
    // here but becomes 5 there.
    if (part < 0 || part >= kTimeZoneCount)
        return;
    setTimeZone(part);
}

int32_t UserDataDate::getTimePart() { return state().timeZone; }

void UserDataDate::setTimeZone(int32_t zone) {
    zone = std::clamp(zone, 0, kTimeZoneCount - 1);
    state().timeZone = zone;
    state().timeCategory = kTimeCategoryOfZone[zone];
}

void UserDataDate::advanceTimeZone() {
    int32_t zone = state().timeZone + 1;
    if (zone >= kTimeZoneCount) {
        // Runs before the part changes, so the sky hook is called while the old part is still set.
        advanceDays(1);
        zone = 0;
    }
    setTimeZone(zone);
}

int32_t UserDataDate::drawWeather() {
    // An unset today means the weather was just cleared, so the generator is seeded for the first
    // draw only.
    if (state().weather[0] == kUnset)
        seedRandom();
    // The limits below are cumulative: a draw of 12 gives 0.12, which passes the first test and
    // returns 2.
    const float x = float(randRange(0, 100)) * 0.01f;
    if (x < 0.05f)
        return 3;
    if (x < 0.15f)
        return 2;
    if (x < 0.35f)
        return 1;
    return kWeatherClear;
}

void UserDataDate::advanceWeather() {
    int32_t* weather = state().weather;
    if (weather[0] == kUnset)
        weather[0] = drawWeather();
    if (weather[1] == kUnset) {
        const int32_t today = weather[0];
        const int32_t target = drawWeather();
        if (target == today) {
            weather[1] = target;
        } else {
            // The weather moves one step a day towards the target. From 0 to a target of 3 the
            // coming days become 1, 2 and 3, and no new target is drawn until they are used up.
            const int32_t step = target < today ? -1 : 1;
            const int32_t days = std::min(std::abs(target - today), kForecastDays);
            for (int32_t d = 1; d <= days; ++d)
                weather[d] = today + step * d;
        }
    }
    for (int32_t d = 0; d < kForecastDays; ++d)
        weather[d] = weather[d + 1];
    // The freed last day becomes unset; once that mark reaches weather[1], a new target is drawn.
    weather[kForecastDays] = kUnset;
}

bool UserDataDate::advanceDays(int32_t count) {
    // The date takes any count, but weather, sky and wet level follow only a positive one.
    state().date.addDays(count);
    if (count <= 0)
        return false;
    for (int32_t d = 0; d < count; ++d)
        advanceWeather();
    if (saveServices().applyCurrentSky != nullptr)
        saveServices().applyCurrentSky();
    UserDataFMap::setWetLevel(0);
    return true;
}

void UserDataDate::setDay(int32_t day) {
    state().date.set(day);
    // Has to come before drawWeather, which seeds the generator only while today is unset.
    clearWeather();
    state().weather[0] = day == 0 ? kWeatherClear : drawWeather();
}

void UserDataDate::resetToStartDate() {
    state().date.set(0);
    setTimeZone(0);
    clearWeather();
    state().weather[0] = drawWeather();
}

void UserDataDate::write() {
    const DateState& s = state();
    const int32_t words[7] = {s.date.getDay(), s.date.getDayCycle(), s.timeZone,  s.weather[0],
                              s.weather[1],    s.weather[2],         s.weather[3]};
    writeBytes(words, sizeof words, 4);
}

bool UserDataDate::read() {
    DateState& s = state();
    // Values a short record lacks read as 0.
    int32_t words[7] = {};
    readBytes(words, sizeof words, 4);
    // A negative stored day becomes 0. The saved day cycle in words[1] is not used; the date is
    // set from the day alone.
    s.date.set(std::max(words[0], 0));
    // The part of the day; a stored value outside 0 to 5 is clamped. Saves written while the field
    // stored its part through the zone table hold 0 to 3 here and load with the same category and
    // sky they had then.
    setTimeZone(words[2]);
    for (int32_t d = 0; d <= kForecastDays; ++d)
        s.weather[d] = words[3 + d];
    return true;
}

int32_t UserDataDate::skyTimeOfPart(int32_t part) {
    constexpr int32_t kSkyTimeOfPart[kTimeZoneCount] = {0, 0, 1, 1, 2, 3};
    return part >= 0 && part < kTimeZoneCount ? kSkyTimeOfPart[part] : -1;
}
