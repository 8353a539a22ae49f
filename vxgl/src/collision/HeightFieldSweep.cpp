// Capsule sweep against the triangles of a height field around the capsule's start.
#include "vxgl/collision/HeightFieldSweep.h"

#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/HeightFieldQuery.h"

namespace vxgl {

namespace {

// Sweeps a capsule along a displacement against the triangles around its start and reports the
// earliest touch. The triangles are first shifted so that the capsule starts at the origin; those
// facing the motion are then approached one by one in closest-point steps. Times are fractions of
// the displacement, from 0 to 1. The helper leaves the capsule copy at its touching position, and
// the caller derives the contact normal from it.
constexpr int kSweepTriangleCount = 18;

// Advances the capsule towards one triangle; true with the time and the capsule's surface point
// when they touch within the step.
bool sweepTowardsTriangle(float& time, CollVector& contact, S_COLL_CAPSULE& moving, const S_COLL_TRIANGLE& triangle,
                          const CollVector& d, float length) {
    const float startW = moving.centre.w();
    float s = 0.0f;
    for (int steps = 0;;) {
        CollVector onCapsule, onTriangle;
        // Without closest points the pair is tried as overlapping. On the first step that gives
        // time 0, for a capsule already in contact.
        if (!getClosestPoints(onCapsule, onTriangle, moving, triangle)) {
            if (!getPenetration(onCapsule, onTriangle, moving, triangle, nullptr))
                return false;
            time = s;
            contact = onCapsule;
            return true;
        }
        const CollVector gap = sub3(onTriangle, onCapsule);
        const float g = length3(gap);
        if (g < COLL_EPSILON) {
            time = s;
            contact = onCapsule;
            return true;
        }
        const float approach = dot3(scale3(gap, 1.0f / g), d);
        // Also true for NaN: a damaged triangle is passed over.
        if (!(approach >= length * kSweepMinApproach + COLL_EPSILON))
            return false;
        // Advances by the share of the displacement that closes the gap along its own direction.
        // With d = (0, -2, 0) and a gap of 0.5 straight down, approach is 2 and s grows by 0.25.
        s += g / approach;
        if (s > 1.0f)
            return false;
        // Placed from the origin by the total s, so the capsule must come in centred there.
        moving.centre = CollVector(d.x() * s, d.y() * s, d.z() * s, startW + d.w() * s);
        if (++steps >= kSweepAdvanceLimit)
            return false;
    }
}

} // namespace

bool sweepCapsuleHeightField(const CHeightField& field, float& outTime, CollVector& outNormal,
                             const S_COLL_CAPSULE& capsule, const CollVector& displacement) {
    const CollVector c = capsule.centre;
    S_COLL_TRIANGLE triangles[kSweepTriangleCount];
    getHeightFieldTriangles(field, triangles, c.x(), c.z());
    const CollVector back(-c.x(), -c.y(), -c.z(), 0.0f);
    for (S_COLL_TRIANGLE& t : triangles)
        translateTriangle(t, back);

    // Set before the early exit, so a miss reports the full step. outNormal is written only on a
    // hit.
    outTime = 1.0f;
    bool found = false;
    const float length = length3(displacement);
    // No motion meets nothing new.
    if (!(length > 0.0f))
        return false;
    const CollVector dn = scale3(displacement, 1.0f / length);
    CollVector best(0.0f, 0.0f, 0.0f, 0.0f);
    for (const S_COLL_TRIANGLE& t : triangles) {
        const CollVector n = planeNormal(t.plane);
        if (!(dot3(n, dn) <= -COLL_EPSILON))
            continue;
        // A fresh copy for each triangle, because the helper moves it.
        S_COLL_CAPSULE moving = capsule;
        moving.centre = CollVector(0.0f, 0.0f, 0.0f, capsule.centre.w());
        float s;
        CollVector p;
        if (!sweepTowardsTriangle(s, p, moving, t, displacement, length))
            continue;
        S_COLL_SEGMENT core;
        getCoreSegment(moving, core);
        CollVector k;
        closestPointOnSegment(core, k, p);
        const CollVector towardsCore = sub3(k, p);
        // A capsule of radius 0 touches with its core: the triangle's own normal stands in.
        const CollVector m = lengthSquared3(towardsCore) > 0.0f ? normalize3(towardsCore) : n;
        // The strict comparison keeps the first of equal times and drops a touch at exactly 1.
        if (s < outTime && dot3(m, dn) < -COLL_EPSILON) {
            outTime = s;
            best = m;
            found = true;
        }
    }
    if (found)
        outNormal = normalize3(best);
    return found;
}

bool sweepCapsuleHeightFieldShape(const S_COLL_HEIGHT_FIELD& shape, float& outTime, CollVector& outNormal,
                                  const S_COLL_CAPSULE& capsule, const CollVector& displacement) {
    return sweepCapsuleHeightField(*shape.data, outTime, outNormal, capsule, displacement);
}

} // namespace vxgl
