// What the character core and the element core ask of the field character kinds beyond the
// base character: the player's strike reach, an enemy's placement and kind, the model resources
// an overlay unloads, and the event-command hooks of each character's executors. Every operation
// has a neutral body, so a kind that lacks one simply does nothing.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class EventCmdArgList;
struct EventQueryResult;

class FMCharacterSteps {
public:
    virtual ~FMCharacterSteps() = default;

    // ---- the player's skirt cloth, set back while the player leaves the ground ----
    virtual void resetSkirtCloth() {}

    // ---- the player's strike reach ----
    virtual bool isInWandHitWindow() const { return false; }
    virtual Vector3 getFrontPosition() const { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual float getReachRadius() const { return 0.0f; }

    // ---- enemies: the placement id, the enemy record id and the kind they were made with ----
    virtual int32_t getPlacementId() const { return -1; }
    virtual int32_t getEnemyRecordId() const { return -1; }
    virtual int32_t getEnemyKind() const { return -1; }

    // ---- NPCs ----
    virtual bool isDistanceFading() const { return false; }

    // ---- model resources while an overlay covers the field ----
    virtual void unloadModelResources() {}
    virtual void reloadModelResources() {}

    // ---- events ----
    virtual void onEventStart() {}
    virtual void onEventEnd() {}
    virtual bool pushEventCommand(float dt, const EventCmdArgList& list) { return false; }
    virtual bool acceptEventCommand(const EventCmdArgList& list) { return false; }
    virtual bool canAcceptEventCommand(const EventCmdArgList& list) { return false; }
    virtual bool queryEventCommand(const EventCmdArgList& list, EventQueryResult& result) { return false; }
    virtual bool checkEventWait(const EventCmdArgList& list, bool& done) { return false; }
    virtual void runEventCommands(float dt) {}
};
