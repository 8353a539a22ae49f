// The mission manager: moves each mission's saved status forward from the in-game goals. A mission
// is issued (status 0 to 1) once its issue goal is achieved and completed (1 or 2 to 3) once its
// targets are; a completion adds the mission's points, marks the events of the ranks those points
// pass, queues the mission's completion event and unlocks the store achievements of the 1st, 25th
// and 50th completion. It also keeps the mission being played in a dungeon (-1 none).
//
// An evaluation runs only when one was requested (loading a save, goals that took an event) and
// walks the missions until a walk changes nothing, at most one change per walk, with every goal
// re-evaluated between two changes. The goal re-evaluation calls back into update; such a nested
// call only leaves its request for the running loop, so the stack stays flat however long the
// chain of changes.
#pragma once

#include <cstdint>

// What an evaluation tells the field while its parts exist; an empty slot means that part is not
// there now (the statuses, points and rank events change all the same).
struct MissionFieldHooks {
    void (*missionIssued)(int32_t mission) = nullptr;
    void (*missionCompleted)(int32_t mission) = nullptr;
    // The field world's queue of pending events (an event already queued is not queued twice).
    void (*queueEvent)(int32_t event) = nullptr;
};

class MissionManager {
public:
    static constexpr int32_t kStatusNew = 1;
    static constexpr int32_t kStatusSeen = 2;
    static constexpr int32_t kStatusCompleted = 3;
    // Store achievements of the 1st, 25th and 50th completed mission.
    static constexpr int32_t kFirstCompletionAchievement = 33;
    static constexpr int32_t kTwentyFifthCompletionAchievement = 34;
    static constexpr int32_t kFiftiethCompletionAchievement = 35;

    // The manager, created on first use; null only without memory.
    static MissionManager* getInstance();
    // The manager when it exists (readers that would find nothing in a new one use this).
    static MissionManager* peekInstance();
    static void release();
    // The field fills its slots while its parts exist (the notice owner the two notices, the
    // world its event queue) and empties each slot it filled when that part goes.
    static MissionFieldHooks& fieldHooks();

    virtual ~MissionManager() = default;

    // The evaluation; nothing unless one was requested.
    virtual void update() = 0;
    virtual void setCurrentMission(int32_t id) = 0;
    virtual void resetCurrentMission() = 0;
    virtual void requestEvaluation() = 0;
    virtual int32_t getCurrentMission() const = 0;
    // Whether a mission with a record has status 1.
    virtual bool hasNewMission() const = 0;
    // Whether a mission with a record and status 1 or 2 lists the goal among its targets; false
    // outside 0 .. 1,240.
    virtual bool isActiveTarget(int32_t achievement) const = 0;
};

// Makes the manager the goals' and the save data's mission services: the current mission, the
// active-target test, the evaluation after goals took an event and the request after a save load.
void installMissionServices(bool install);
