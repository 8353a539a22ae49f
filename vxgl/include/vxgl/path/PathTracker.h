// One walker's path and its progress along it. The tracker is the holder of path requests: the
// engine writes a found path into it and reads its radius and user pointer. Each frame the caller
// steps it by the distance to cover and gets the new position and a result code: 0 invalid,
// 1 moving, 2 arrived, 3 warped, -2 blocked by obstacles, -3 blocked by a closed or one-way link.
#pragma once

#include <cstdint>

#include "vxgl/path/PathGeometry.h"
#include "vxgl/path/PathMesh.h"
#include "vxgl/path/PathTypes.h"

namespace vxgl {

class CPathEngine;
struct S_BASE_OBSTACLE;

enum : int32_t {
    PATH_STEP_INVALID = 0,
    PATH_STEP_MOVING = 1,
    PATH_STEP_ARRIVED = 2,
    PATH_STEP_WARPED = 3,
    PATH_STEP_BLOCKED_OBSTACLE = -2,
    PATH_STEP_BLOCKED_LINK = -3,
};

class CPathTracker {
public:
    CPathTracker() = default;
    // Releases the held path; a request still queued for this tracker is dropped first.
    virtual ~CPathTracker();
    CPathTracker(const CPathTracker&) = delete;
    CPathTracker& operator=(const CPathTracker&) = delete;

    bool initialize(float radius, bool smoothing, void* user);
    void setRadius(float radius) { m_radius = radius; }
    float getRadius() const { return m_radius; }
    void setSmoothing(bool on) { m_smoothing = on ? 1 : 0; }
    bool getSmoothing() const { return m_smoothing != 0; }
    void setUserData(void* user) { m_user = user; }
    void* getUserData() const { return m_user; }
    bool isReady() const { return m_ready != 0; }

    void clearPath();
    void restart();
    int32_t step(S_POINT2& position, int32_t& floor, float distance);
    int32_t stepAvoiding(S_POINT2& position, int32_t& floor, float distance, bool detour);
    int32_t advanceNode(S_POINT2& position, int32_t& floor, int32_t* cell);
    void smoothCorner(S_POINT2 position);
    void smoothPath(int32_t passes);
    float nodeHeight(const S_PATH_NODE* node, int32_t previousCell) const;
    float remainingLength(S_POINT2 position, int32_t floor) const;
    // 1 node with a successor, 2 last node, 3 warp entry, -1 no such node.
    int32_t peekNode(S_POINT2& point, int32_t& floor, int32_t offset) const;
    bool reanchor(S_POINT2& position, int32_t floor);

    // ---- queries (neutral answers without a path) ----
    S_PATH* getPath() const { return m_path; }
    S_PATH_NODE* getCurrentNode() const { return m_current; }
    bool hasPath() const { return m_path != nullptr; }
    int32_t nodeCount() const { return m_path != nullptr ? m_path->nodeCount : 0; }
    float pathLength() const { return m_path != nullptr ? m_path->length : 0.0f; }
    float pathCost() const { return m_path != nullptr ? m_path->cost : 0.0f; }
    bool nodeAt(int32_t index, S_POINT2& point, int32_t& floor) const;
    const S_PATH_NODE* nodeAtOffset(int32_t offset) const;
    // The corner count of the offset node's cell (0 for none).
    int32_t nodeCornerCount(int32_t offset) const;
    // The last node as (x, height, y, 1); false without a path.
    bool lastNodePoint(S_POINT4& out) const;
    // The first node as (x, height, y, 1); false without a path.
    bool firstNodePoint(S_POINT4& out) const;
    // The first node's floor; -1 without a path.
    int32_t firstNodeFloor() const;
    // The last node's point and floor; false without a path.
    bool lastNode(S_POINT2& point, int32_t& floor) const;
    // Up to count nodes from index first: their points, floors and cells (any output may be null);
    // answers the number written, 0 for an index outside the path.
    int32_t nodesFrom(int32_t first, int32_t count, S_POINT2* points, int32_t* floors, int32_t* cells) const;
    // Every node's point and floor, at most capacity of them; answers the number written.
    int32_t allNodes(S_POINT2* points, int32_t* floors, int32_t capacity) const;
    // Every node as (x, height, y, 1) with its floor (floors may be null), at most capacity of them;
    // answers the number written.
    int32_t nodesAsPoints(S_POINT4* out, int32_t* floors, int32_t capacity) const;
    // The edge of the offset node's cell nearest to the node's point, over all its edges; answers
    // as peekNode, -1 also when the node has no cell to measure. The centred form measures
    // about the centroid in double precision and may keep to the cell's portals.
    int32_t nodeNearestEdge(int32_t offset, int32_t& edge) const;
    int32_t nodeNearestEdgeCentred(int32_t offset, bool portalOnly, int32_t& edge) const;
    // Whether the offset node's cell is the cell found at position on floor.
    bool nodeCellIsAt(int32_t offset, S_POINT2 position, int32_t floor) const;
    // Up to capacity corners of the offset node's cell; answers the number written.
    int32_t nodeCorners(int32_t offset, S_POINT2* out, int32_t capacity) const;
    // The corridor attribute of the offset node's cell (-1 for none) and its attribute record
    // (null for none).
    int32_t nodeAttribute(int32_t offset) const;
    const uint32_t* nodeAttributeRecord(int32_t offset) const;
    // Whether obstacle is listed in the offset node's cell.
    bool nodeCellHasObstacle(int32_t offset, const S_BASE_OBSTACLE* obstacle) const;
    void visitSegments(void (*callback)(S_POINT2 a, S_POINT2 b, void* user, int32_t floor), void* user,
                       int32_t floorFilter) const;

private:
    friend class CPathEngine;
    friend class CDijkstraProcessor;

    CPathEngine* engine() const;
    // Moves to the successor (checked for a passable link); answers -3 or the arrival code.
    int32_t enterSuccessor(S_PATH_NODE* reached, S_POINT2& position, int32_t& floor, S_POINT2 at);

    void* m_user = nullptr;
    S_PATH* m_path = nullptr;
    S_PATH_NODE* m_current = nullptr;
    float m_radius = 0.0f;
    uint8_t m_smoothing = 0;
    uint8_t m_ready = 1;
    // The engine that holds this tracker's queued request, while there is one.
    CPathEngine* m_requestEngine = nullptr;
};

} // namespace vxgl
