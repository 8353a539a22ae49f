// Dynamic obstacles of the path engine: circles and convex polygons (up to 8 corners) standing on
// one floor. The link-graph search ignores them; they bend or block a walker's steps. Each is
// registered in the cells whose grid strips its box overlaps. Records live in the engine's
// fragment allocator.
#pragma once

#include <cstdint>

#include "vxgl/path/PathGeometry.h"
#include "vxgl/spatial/EngineContainers.h"

namespace vxgl {

struct S_BASE_OBSTACLE;

// Entry of a cell's obstacle list.
struct S_OBSTACLE_CELL_ENTRY {
    S_OBSTACLE_CELL_ENTRY* next;
    S_BASE_OBSTACLE* obstacle;
};

// Entry of an obstacle's list of cells.
struct S_OBSTACLE_LIST_ENTRY {
    S_OBSTACLE_LIST_ENTRY* next;
    int16_t cell;
};

struct S_CELL_OBSTACLES {
    int32_t count;
    S_OBSTACLE_CELL_ENTRY* first;
};

enum : int32_t {
    OBSTACLE_NONE = 0,
    OBSTACLE_CIRCLE = 1,
    OBSTACLE_POLYGON = 2,
};

inline constexpr uint8_t kObstacleNoFloor = 255;
inline constexpr int32_t kObstacleMaxCorners = 8;

// The engine's obstacle list runs through the links of the base.
struct S_BASE_OBSTACLE : CListItem<S_BASE_OBSTACLE> {
    virtual int32_t getType() const { return OBSTACLE_NONE; }
    virtual ~S_BASE_OBSTACLE() = default;
    const S_TRANSFORM2& getShape() const { return shape; }
    S_POINT2 getRotation() const { return {shape.sine, shape.cosine}; }
    void setTransform(S_POINT2 position, int32_t newFloor, float angle);
    // Answers the direction's length.
    float setTransformByDirection(S_POINT2 position, int32_t newFloor, S_POINT2 direction);
    virtual float distanceToSegment(const S_SEGMENT2&, float) const { return 0.0f; }
    virtual float distanceToPoint(S_POINT2, float) const { return 0.0f; }
    virtual bool hitsSegment(const S_SEGMENT2&, float) const { return false; }
    virtual bool containsPoint(S_POINT2, float) const { return false; }
    // Moves out along from -> to past the shape grown by r; a disabled obstacle copies from.
    virtual bool exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2 to, float r, float scale) const;
    // Corners in world space, edges from the last corner to corner 0 onward; answers the count.
    virtual int32_t worldCorners(S_POINT2 out[kObstacleMaxCorners]) const { return 0; }

    S_OBSTACLE_LIST_ENTRY* cells = nullptr;
    uint8_t enabled = 1;
    uint8_t floor = kObstacleNoFloor;
    S_TRANSFORM2 shape;
};

struct S_CIRCLE_OBSTACLE final : S_BASE_OBSTACLE {
    explicit S_CIRCLE_OBSTACLE(float r) : radius(r) {}
    int32_t getType() const override { return OBSTACLE_CIRCLE; }
    float distanceToSegment(const S_SEGMENT2& s, float r) const override;
    float distanceToPoint(S_POINT2 p, float r) const override;
    bool hitsSegment(const S_SEGMENT2& s, float r) const override;
    bool containsPoint(S_POINT2 p, float r) const override;
    bool exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2 to, float r, float scale) const override;
    int32_t worldCorners(S_POINT2 out[kObstacleMaxCorners]) const override;

    float radius;
};

// Corners run so that the outside lies to the left of each edge.
struct S_POLYGON_OBSTACLE final : S_BASE_OBSTACLE {
    S_POLYGON_OBSTACLE(const S_POINT2* corners, int32_t count);
    int32_t getType() const override { return OBSTACLE_POLYGON; }
    float distanceToSegment(const S_SEGMENT2& s, float r) const override;
    float distanceToPoint(S_POINT2 p, float r) const override;
    bool hitsSegment(const S_SEGMENT2& s, float r) const override;
    bool containsPoint(S_POINT2 p, float r) const override;
    bool exitPoint(S_POINT2& out, S_POINT2 from, S_POINT2 to, float r, float scale) const override;
    int32_t worldCorners(S_POINT2 out[kObstacleMaxCorners]) const override;
    // The local corners grown by r along each edge's outward normal.
    void inflate(float r, S_POINT2 out[kObstacleMaxCorners]) const;
    float boundingRadius(const S_POINT2* local) const;

    int32_t cornerCount;
    S_POINT2 corners[kObstacleMaxCorners];
};

inline constexpr uint64_t kCircleObstacleBytes = 64;
inline constexpr uint64_t kPolygonObstacleBytes = 128;
static_assert(sizeof(S_CIRCLE_OBSTACLE) <= kCircleObstacleBytes);
static_assert(sizeof(S_POLYGON_OBSTACLE) <= kPolygonObstacleBytes);

} // namespace vxgl
