// A field path tracker: the walker one NPC brain takes from the field's tracker set. It embeds a
// framework path tracker on the field's path map and binds it to one field character; the brain
// asks it to go to targets and steps it every frame through update.
#pragma once

#include <cstdint>

#include "ambrix/field/AXPathTracker.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class FieldPathMap;
}
class FMICharacter;

class TrackingBase {
public:
    TrackingBase(ambrix::FieldPathMap* map, FMICharacter* character, bool obstacleAware);
    virtual ~TrackingBase() = default;
    TrackingBase(const TrackingBase&) = delete;
    TrackingBase& operator=(const TrackingBase&) = delete;

    // One frame of walking: the position to place the character at, and at the end of a walk
    // whether its last step found no way on (the tracker's status 0). The base does nothing and
    // answers false.
    virtual bool update(float dt, Vector3& position, bool& outFlag);

    // Starts the tracker's current path again (obstacle-aware as made, without height following).
    bool restart();
    // Asks for a path from the character's position to destination on floor 0 (queued), sets the
    // look-ahead and starts the path when the request was accepted; true only when both succeed.
    bool setDestination(const Vector3& destination);
    // A finished request with a path.
    // A path is there and has been started.
    bool isTracking() const;
    // No request of the tracker is pending.
    bool isReady() const;

    ambrix::AXPathTracker& getPathTracker() { return m_pathTracker; }
    const ambrix::AXPathTracker& getPathTracker() const { return m_pathTracker; }
    FMICharacter* getCharacter() const { return m_character; }
    // The last tracking step's status (-1 before the first).
    int32_t getStatus() const { return m_status; }

protected:
    static constexpr int32_t kLookAhead = 10;

    ambrix::AXPathTracker m_pathTracker;
    FMICharacter* m_character;
    int32_t m_status = -1;
    bool m_obstacleAware;
};
