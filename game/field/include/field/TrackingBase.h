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

    // One frame of walking: the position to place the character at, and whether the walk ended
    // without arriving. The base does nothing and answers false.
    virtual bool update(float dt, Vector3& position, bool& outFlag);

    // Starts the tracker's path (obstacle-aware as made, without height following).
    bool start();
    // Asks for a path from the character's position to target on floor 0 (queued), then starts it
    // when the request was accepted.
    bool goTo(const Vector3& target);
    // A finished request with a path.
    bool isReady() const;

    ambrix::AXPathTracker& getPathTracker() { return m_pathTracker; }
    const ambrix::AXPathTracker& getPathTracker() const { return m_pathTracker; }
    FMICharacter* getCharacter() const { return m_character; }
    int32_t getLastStep() const { return m_lastStep; }

protected:
    static constexpr int32_t kSmoothingPasses = 10;

    ambrix::AXPathTracker m_pathTracker;
    FMICharacter* m_character;
    int32_t m_lastStep = -1;
    bool m_obstacleAware;
};
