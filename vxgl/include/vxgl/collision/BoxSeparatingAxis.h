// Overlap of boxes by separating axes: two oriented boxes (15 candidate axes in a fixed order, the
// first separating one ends the test), an oriented box and an axis-aligned box, two axis-aligned
// boxes. The working record keeps every separation computed, from which the box pair queries pick
// the axis of least penetration.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// An edge axis's depth is multiplied by this so that it loses against a face axis of nearly the
// same depth.
inline constexpr float kObbEdgeAxisBias = 1.0005f;
inline constexpr int kObbSeparatingAxisCount = 15;

struct S_COLL_OBB_SAT {
    const S_COLL_OBB* a;
    const S_COLL_OBB* b;
    // R[i][j] = A axis i . B axis j.
    float r[3][3];
    // t[i] = T . A axis i, T = B centre - A centre.
    float t[3];
    float absR[3][3];
    // Sum of both projected radii minus the projected centre distance: negative exactly when the axis
    // separates. Slots 0-2 A's axes, 3-5 B's, 6 + 3i + j A axis i x B axis j; FLT_MAX marks a skipped axis.
    float sep[kObbSeparatingAxisCount];
    uint64_t axis;
    CollVector normal;

    S_COLL_OBB_SAT(const S_COLL_OBB& boxA, const S_COLL_OBB& boxB) : a(&boxA), b(&boxB) { normal.w() = 0.0f; }
};

struct S_COLL_BOUNDS_PAIR {
    const S_COLL_BOUNDS* a;
    const S_COLL_BOUNDS* b;
};

bool testObbOverlap(const S_COLL_OBB& a, const S_COLL_OBB& b);
bool testObbBoundsOverlap(const S_COLL_OBB& obb, const S_COLL_BOUNDS& bounds);
bool testObbBoundsOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_OBB& obb);
// Boxes that only touch overlap.
bool testBoundsOverlap(const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b);
bool testBoundsOverlap(const S_COLL_BOUNDS_PAIR& pair);
// True = overlap (no axis separates).
bool runObbSeparatingAxes(S_COLL_OBB_SAT& sat, const CollVector& t);
// The least separation after an overlap, its slot stored in sat.axis; ties keep the lower slot.
float pickObbContactAxis(S_COLL_OBB_SAT& sat);
// Separation along B's face axis j.
float obbSeparationOnB(const S_COLL_OBB_SAT& sat, const CollVector& t, int j);
// An edge slot's separation over the length of its cross product, times the edge bias.
float normalizeObbEdgeSeparation(const S_COLL_OBB_SAT& sat, int i, int j);

} // namespace vxgl
