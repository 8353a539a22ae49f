// The feature of a convex hull at a point of its surface: the face, edge or vertex that holds the
// point, found by walking the hull's triangles (only those of the point's octant when the hull has
// octant face lists). A hint id makes the walk prefer a feature of the hint's kind. Everything runs
// in the hull's own frame on a record on the caller's stack.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// A direction and an edge count as perpendicular within this band of their dot product.
inline constexpr float kHullEdgePerpendicularBand = 0.0016f;

struct S_COLL_HULL_POINT_QUERY {
    // Hull space, w = 0.
    CollVector point;
    // Hull space, unit in x, y, z, w copied from the caller's direction.
    CollVector direction;
    const S_COLL_CONVEX_HULL* hull;
    uint64_t hint;
    uint64_t result;
    // 0 face and 1 vertex found under a face hint, 2 a feature matching an edge or vertex hint,
    // 3 an edge found under a face hint, 4 a face confirmed by snapToFace.
    uint64_t candidate[5];
    // The world point, kept for the closest-face fallback.
    CollVector worldPoint;

    void init(const S_COLL_CONVEX_HULL& shape, const CollVector& worldPointIn, const CollVector& worldDirection,
              const uint64_t* hintIn);
    bool visitOctantFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3], uint32_t triangleIndex);
    bool visitFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3], uint32_t triangleIndex);
    void classifyOnFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3]);
    bool snapToFace(const S_COLL_TRIANGLE& triangle, uint32_t triangleIndex);
    void finish();
    bool storeCandidate(int k);

private:
    bool visitPlaneFace(const S_COLL_TRIANGLE& triangle, const uint16_t vertices[3], uint32_t triangleIndex);
};

// Each answers false when a visitor stopped the walk.
bool walkHullOctantFaces(const CPolytopeResource& data, S_COLL_HULL_POINT_QUERY& query, const CollVector& octantOf);
bool walkHullFaces(const CPolytopeResource& data, S_COLL_HULL_POINT_QUERY& query);
bool walkHullPointFaces(S_COLL_HULL_POINT_QUERY& query, const CPolytopeResource& data);

// The feature id at a world point of the hull's surface. hintInOut, when given, is read as the hint
// and receives the hint as the walk left it.
void findHullPointFeature(uint64_t& resultOut, const S_COLL_CONVEX_HULL& hull, const CollVector& point,
                          const CollVector& direction, uint64_t* hintInOut);

} // namespace vxgl
