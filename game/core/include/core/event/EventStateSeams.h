// What the event's state-changing commands reach above the core library: the field world's sky
// manager and the growth data of the main menu. Both libraries install their entries when they
// exist; a null entry means that part of the game does not exist now, and the command does nothing.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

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

// The field's player as the position commands save and restore it.
struct EventPlayerPlacement {
    // A field mode exists (the save takes the position only then).
    bool (*fieldModeExists)() = nullptr;
    // A field world exists whose map is still being set up (no framework field yet).
    bool (*isFieldSettingUp)() = nullptr;
    // The current field map and the player's position and rotation; false without a player.
    bool (*getPlayer)(int32_t& map, Vector3& position, Vector3& rotation) = nullptr;
    // Changes the field map at once.
    void (*changeMap)(int32_t map) = nullptr;
    void (*setPlayer)(const Vector3& position, const Vector3& rotation) = nullptr;
};

// The current field stage's environment parameter block.
struct EventStageEnvironment {
    // Writes the depth-of-field aperture into the block and applies the environment again; does
    // nothing without a field stage.
    void (*setAperture)(float aperture) = nullptr;
};

// The saved player position: one record for the whole program, not per event.
struct SavedPlayerPosition {
    bool saved = false;
    int32_t mapIndex = -1;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};
};

void setEventPlayerPlacement(const EventPlayerPlacement& placement);
const EventPlayerPlacement& eventPlayerPlacement();
const SavedPlayerPosition& savedPlayerPosition();
void resetSavedPlayerPosition();

void setEventStageEnvironment(const EventStageEnvironment& environment);
const EventStageEnvironment& eventStageEnvironment();
void setEventSkyControl(const EventSkyControl& control);
const EventSkyControl& eventSkyControl();
void setEventGrowthUnlocks(const EventGrowthUnlocks& unlocks);
const EventGrowthUnlocks& eventGrowthUnlocks();
