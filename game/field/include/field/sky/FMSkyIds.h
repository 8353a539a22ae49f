// Sky presets of the field: a sky id is time zone x 5 + weather (0 .. 19; -1 none). Time zones:
// 0 morning, 1 day, 2 evening, 3 night; weathers: 0 clear, 1 cloudy, 2 light rain, 3 heavy rain,
// 4 special. The calendar keeps six time parts a day, which fall into the four zones.
#pragma once

#include <cstdint>

// The calendar's time zone now (its time part mapped 0, 0, 1, 1, 2, 3); -1 for a part out of range.
int32_t calendarTimeZone();
// The time zone of a time part; -1 outside 0 .. 5.
int32_t timeZoneOfPart(int32_t part);

// The weather of a tag ("WEATHER_CLEAR" .. "WEATHER_SPECIAL"); -1 for null, empty or unknown text.
int32_t weatherFromTag(const char* tag);
// "WEATHER_NONE" for -1 and anything out of range, else the weather's tag.
const char* weatherName(int32_t weather);
// "FM_SKY_MORNING_CLEAR" .. "FM_SKY_NIGHT_SPECIAL"; "FM_SKY_NONE" for any other id.
const char* skyPresetName(int32_t skyId);
// The same time zone with another weather.
int32_t skyIdWithWeather(int32_t skyId, int32_t weather);
// The sky the calendar and the weather rules ask for: the first rule whose event window holds gives
// the weather, else the calendar's weather; with the calendar's time zone.
int32_t pickSkyId();
