// Minkowski portal refinement: overlap, penetration contact and approximate closest points of two
// convex shapes seen only through their support callbacks, over the difference set B - A. Every loop
// is bounded (kMprStepLimit candidate steps, refinement steps per portal and restarts), so damaged
// input ends with a defined answer instead of spinning.
#pragma once

#include <cstdint>

#include "vxgl/collision/SupportCallback.h"

namespace vxgl {

inline constexpr int kMprStepLimit = 128;
// Refinement stops when a new support point advances the portal by no more than this.
inline constexpr float kMprConvergence = 0.0002f;
// Replaces an interior point too close to the origin to give a direction.
inline constexpr float kMprInteriorNudge = 1e-5f;

struct S_COLL_MPR_STATE {
    // Results: a point of A and a point of B.
    CollVector pointA;
    CollVector pointB;
    // p0 the interior point, p1..p3 the portal, p4 the newest support point.
    CollVector diff[5];
    CollVector onA[5];
    CollVector onB[5];
    // The current query direction or portal normal, unit after each step, w = 0.
    CollVector normal;
    const CCollisionSupport* supportA;
    const CCollisionSupport* supportB;
    // Set when the origin is known to lie inside the difference set (or on the segment p0-p1).
    bool hit;
    uint32_t featureA[5];
    uint32_t featureB[5];

    // Clears the w of the eighteen vectors and the hit flag, then runs init.
    S_COLL_MPR_STATE(const CCollisionSupport& a, const CCollisionSupport& b);

    void init(const CCollisionSupport& a, const CCollisionSupport& b);
    void resetHit() { hit = false; }
    // onA[slot] = A's support in -n, onB[slot] = B's support in n, diff[slot] = their difference.
    void supportStep(int slot, const CollVector& n);
    // False when a separating direction is found.
    bool findPortal();
    // False for a degenerate portal (too short or not a number).
    bool computePortalNormal();
    // True when refinement should stop.
    bool refinePortal();
    void expandPortal();
    // False when the origin lies outside the portal triangle; p0 is then moved onto the normal line.
    bool originInPortal();
    void computeContact(CollVector* normalOut);
    // The feature ids of the final portal points 1 to 3: A's in the order 1, 3, 2, B's in the order
    // 1, 2, 3 (-1 where a support recorded none).
    void getPortalFeatureIds(int32_t idsA[3], int32_t idsB[3]) const;
};

bool mprIntersect(S_COLL_MPR_STATE& state);
// On true pointA, pointB and (when given) the normal from A towards B hold the contact.
bool mprPenetration(S_COLL_MPR_STATE& state, CollVector* normalOut);
// False when the shapes overlap (results untouched); otherwise true with approximate closest points.
bool mprClosestPoints(S_COLL_MPR_STATE& state);

} // namespace vxgl
