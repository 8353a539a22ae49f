// A triangle against a box by separating axes (13 candidates: the nine cross products of the
// triangle's edges with the box axes, the three box face normals and the triangle's plane), as a
// boolean test that stops at the first separating axis and as a recording test that keeps how far
// the triangle would have to move on each side of every axis. The recording turns into one contact:
// the axis of least penetration, then a vertex, edge or face contact on it, with a normal from the
// box towards the triangle. An oriented box is handled in its own frame.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Axis numbering: 0-2 box faces X, Y, Z; 3+k edge k x X; 6+k edge k x Y; 9+k edge k x Z;
// 12 the triangle's plane.
inline constexpr int kTriangleBoxAxisCount = 13;
inline constexpr int kTriangleBoxPlaneAxis = 12;

// Largest and smallest of three; a later operand wins a tie.
inline float maxFloat3(float a, float b, float c) {
    const float ab = a > b ? a : b;
    return ab > c ? ab : c;
}
inline float minFloat3(float a, float b, float c) {
    const float ab = a >= b ? b : a;
    return ab >= c ? c : ab;
}

struct S_COLL_BOUNDS_TRIANGLE {
    const S_COLL_BOUNDS* bounds;
    const S_COLL_TRIANGLE* triangle;

    S_COLL_BOUNDS_TRIANGLE(const S_COLL_BOUNDS* b, const S_COLL_TRIANGLE* t) : bounds(b), triangle(t) {}
    // True when they overlap or touch.
    bool testOverlap() const;
};

struct S_COLL_BOUNDS_TRIANGLE_SAT {
    const S_COLL_BOUNDS* bounds;
    const S_COLL_TRIANGLE* triangle;
    // Per axis: [0] how far (negated) the triangle must move the negative way to separate, [1] the
    // positive way. Both 0 or negative once the axis passed; -FLT_MAX marks an axis never chosen.
    float separation[kTriangleBoxAxisCount][2];
    // p1 - p0, p2 - p1, p0 - p2.
    CollVector edge[3];

    S_COLL_BOUNDS_TRIANGLE_SAT(const S_COLL_BOUNDS* b, const S_COLL_TRIANGLE* t);

    // True when no axis separates, every pair filled; false at the first separating axis.
    bool findSeparations();
    void setSeparation(int axis, int side, float value) { separation[axis][side] = value; }
    // The axis of least penetration, its separation and its normal (box towards triangle, not unit).
    void chooseAxis(float& separationOut, CollVector& normalOut, uint64_t& axisOut);
    // Rays along the triangle's edges from a vertex against the box; the first hit replaces point.
    bool castEdgesFromVertex(CollVector& point, int vertexIndex) const;
    // The contact of a filled record: point on the box, point on the triangle, unit normal.
    void buildContact(CollVector& first, CollVector& second, CollVector* normal);
};

bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_TRIANGLE& triangle);
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_BOUNDS& bounds);
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_TRIANGLE& triangle);
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_OBB& obb);
// The triangle in the box's frame (plane rebuilt from the local vertices) and the box's local bounds.
void makeObbLocalTriangle(S_COLL_TRIANGLE& triangleOut, S_COLL_BOUNDS& boundsOut, const S_COLL_OBB& obb,
                          const S_COLL_TRIANGLE& triangle);

// True when touching; points with w = 1, the normal from the first shape towards the second.
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_BOUNDS& bounds,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal);
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_OBB& obb,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal);
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnBox, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_BOUNDS& bounds, CollVector* normal);
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnBox, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_OBB& obb, CollVector* normal);

// Approximate closest points by alternating projections from the box centre; no overlap test.
void closestPointsBoundsTriangle(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_BOUNDS& bounds,
                                 const S_COLL_TRIANGLE& triangle);

} // namespace vxgl
