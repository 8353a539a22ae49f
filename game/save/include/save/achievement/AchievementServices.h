// What the goal conditions ask of the game above the save data: the field world's current map and
// area, the missions, the field's item-image log, the bonus table and the monster data live in
// libraries that link this one, so they install these entries when they start. An entry left
// null means that part of the game does not exist now: no field world (scope restricted to a map
// or area fails, field-map goals do not count), no current mission, no bonus applied.
#pragma once

#include <cstdint>

struct AchievementServices {
    // The field world's current field map / field area; false when no field world exists.
    bool (*currentFieldMap)(int32_t& map) = nullptr;
    bool (*currentFieldArea)(int32_t& area) = nullptr;
    // The mission manager's current mission; -1 none.
    int32_t (*currentMission)() = nullptr;
    // Whether an active mission (status 1 or 2) lists the goal.
    bool (*isGoalInActiveMission)(int32_t goal) = nullptr;
    // Queues the goal on the field's item-image log when the field's advertise core exists (a goal
    // already queued is not queued twice).
    void (*queueGoalOnItemLog)(int32_t goal) = nullptr;
    // The mission manager's requestUpdate then update, after goals took an event.
    void (*updateMissions)() = nullptr;
    // Applies bonus 0..243 (its entries: money, event tags and flags, store achievements, goal
    // resets...).
    void (*applyBonus)(int32_t bonus) = nullptr;
    // A monster's race from the monster data; -1 outside 0..145.
    int32_t (*monsterRace)(int32_t monster) = nullptr;
};

// The process-wide entries; the game's libraries fill them at start-up.
AchievementServices& achievementServices();
