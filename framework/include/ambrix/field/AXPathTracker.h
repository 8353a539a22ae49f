// The framework's handle for one walker on a field path map: it owns one engine path tracker,
// asks the path engine for paths between two positions (x and z of the game's vectors; y is the
// height) and advances a position along the found path by a distance per frame, optionally
// following the navigation mesh's height. It knows nothing of characters: the field's trackers
// embed one and feed it a character's position and walking distance.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace vxgl {
class CPathTracker;
class CPathEngineHandle;
} // namespace vxgl

namespace ambrix {

class FieldPathMap;

class AXPathTracker {
public:
    // Without an engine on the map there is no tracker, and every query answers its neutral value.
    explicit AXPathTracker(FieldPathMap* map);
    ~AXPathTracker();
    AXPathTracker(const AXPathTracker&) = delete;
    AXPathTracker& operator=(const AXPathTracker&) = delete;

    void setRadius(float radius);
    float getRadius() const;
    // Corner-smoothing passes applied at start (0: none).
    void setSmoothing(int32_t passes);

    // A start off the mesh is first moved onto it toward the goal. immediate: a synchronous search;
    // otherwise a request of priority 1 (answered at once when both points share a cell).
    bool findPath(const Vector3& from, int32_t fromFloor, const Vector3& to, int32_t toFloor, bool immediate);
    bool findPathByPosition(const Vector3& from, const Vector3& to);
    bool requestPath(const Vector3& from, int32_t fromFloor, const Vector3& to, int32_t toFloor,
                     int32_t priority);
    bool requestPathByPosition(const Vector3& from, const Vector3& to, int32_t priority);

    // No tracker, or no request of it pending.
    bool isFinished() const;
    bool hasPath() const;
    bool hasTracker() const { return m_tracker != nullptr; }
    bool isSmoothed() const { return m_smoothed; }
    // Set by a start, cleared by the next path asked for: the path found is being walked.
    bool isActive() const { return m_active; }
    bool isOnMesh(const Vector3& position, int32_t floor) const;

    bool start(bool obstacleAware, bool followHeight);
    // Result codes of the engine tracker: 0 invalid, 1 moving, 2 arrived, 3 warped, -2 blocked by
    // obstacles, -3 blocked by a link. Writes x and z (and y when following the height).
    int32_t step(Vector3& position, float distance);
    // The route's points (x, height, z, 1).
    void getRoute(std::vector<Vector4>& route);

    FieldPathMap* getMap() const { return m_map; }
    vxgl::CPathEngineHandle* getPathEngine() const;
    vxgl::CPathTracker* getTracker() const { return m_tracker; }
    int32_t getFloor() const { return m_floor; }

    // Written by the field's tracker set.
    int32_t getSlotIndex() const { return m_slotIndex; }
    void setSlotIndex(int32_t index) { m_slotIndex = index; }
    bool isReleaseRequested() const { return m_releaseRequested; }
    void requestRelease() { m_releaseRequested = true; }
    // Its address is the user value handed to the map's link-cost callback.
    int32_t& userValue() { return m_userValue; }

private:
    void smoothIfDue();

    vxgl::CPathTracker* m_tracker = nullptr;
    float m_positionX = 0.0f;
    float m_positionZ = 0.0f;
    FieldPathMap* m_map;
    int32_t m_userValue = 0;
    int32_t m_smoothingPasses = 0;
    int32_t m_floor = 0;
    int32_t m_slotIndex = 0;
    bool m_smoothed = false;
    bool m_active = false;
    bool m_obstacleAware = false;
    bool m_followHeight = false;
    bool m_releaseRequested = false;
};

} // namespace ambrix
