// What the event's state-changing commands reach above the core library: the field world's sky
// manager and the growth data of the main menu. Both libraries install their entries when they
// exist; a null entry means that part of the game does not exist now, and the command does nothing.
#pragma once

#include <cstdint>

// Sky preset ids: time zone x 5 + weather (0 to 19), -1 none.
inline constexpr int32_t kSkyWeatherCount = 5;
// Area kinds 3 to 11 (the dungeon areas) always have preset 0.
inline constexpr int32_t kFirstSkylessAreaKind = 3;
inline constexpr int32_t kLastSkylessAreaKind = 11;
// Preset 0 while the current field map is a dungeon area; else -1 when either part is none (or out
// of range), so a sky without a time zone never turns into another preset's id.
int32_t skyIdFor(int32_t timeZone, int32_t weather);
// Where skyIdFor learns the current field map's area kind (-1: none); the field installs it.
void setSkyAreaKindSource(int32_t (*source)());
// The time zone of a preset; -1 stays -1.
inline int32_t skyIdToTimePart(int32_t skyId) { return skyId < 0 ? -1 : skyId / kSkyWeatherCount; }
inline int32_t skyIdToWeather(int32_t skyId) { return skyId % kSkyWeatherCount; }

struct EventSkyControl {
    // The field world's sky manager exists; the others are called only then.
    bool (*exists)() = nullptr;
    int32_t (*currentSkyId)() = nullptr;
    // Blends to the preset (mode 1: over the blend time).
    void (*setSky)(int32_t skyId, int32_t mode) = nullptr;
    void (*setSkyImmediate)(int32_t skyId) = nullptr;
    void (*setOverrideWeather)(int32_t skyId) = nullptr;
    void (*clearRequests)() = nullptr;
};

struct EventGrowthUnlocks {
    // Unlocks every growth entry not yet unlocked whose list holds (eventNumber, n).
    void (*unlockForEvent)(int32_t eventNumber, int32_t n) = nullptr;
    // How many growth entries are unlocked now.
    int32_t (*unlockedCount)() = nullptr;
};

void setEventSkyControl(const EventSkyControl& control);
const EventSkyControl& eventSkyControl();
void setEventGrowthUnlocks(const EventGrowthUnlocks& unlocks);
const EventGrowthUnlocks& eventGrowthUnlocks();
