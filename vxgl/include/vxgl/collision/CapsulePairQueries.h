// Capsule pair queries: a capsule against a bounds record, an oriented box, a triangle, a segment and
// another capsule. Each runs the matching segment query on the capsule's core segment and moves the
// witness out by the radius. Both argument orders exist; the first output lies on the first shape and
// normals point from the first shape towards the second. A capsule of zero half length is a sphere
// about its centre.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnCapsule, const S_COLL_BOUNDS& bounds,
                      const S_COLL_CAPSULE& capsule);
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnBounds, const S_COLL_CAPSULE& capsule,
                      const S_COLL_BOUNDS& bounds);
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnCapsule, const S_COLL_BOUNDS& bounds,
                    const S_COLL_CAPSULE& capsule, CollVector* normal);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnBounds, const S_COLL_CAPSULE& capsule,
                    const S_COLL_BOUNDS& bounds, CollVector* normal);
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CAPSULE& capsule);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_BOUNDS& bounds);

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnCapsule, const S_COLL_OBB& obb,
                      const S_COLL_CAPSULE& capsule);
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnObb, const S_COLL_CAPSULE& capsule,
                      const S_COLL_OBB& obb);
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnCapsule, const S_COLL_OBB& obb,
                    const S_COLL_CAPSULE& capsule, CollVector* normal);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnObb, const S_COLL_CAPSULE& capsule,
                    const S_COLL_OBB& obb, CollVector* normal);
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_CAPSULE& capsule);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_OBB& obb);

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnCapsule, const S_COLL_TRIANGLE& triangle,
                      const S_COLL_CAPSULE& capsule);
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnTriangle, const S_COLL_CAPSULE& capsule,
                      const S_COLL_TRIANGLE& triangle);
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnCapsule, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_CAPSULE& capsule, CollVector* normal);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnTriangle, const S_COLL_CAPSULE& capsule,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal);
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_CAPSULE& capsule);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_TRIANGLE& triangle);

bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnSegment, const S_COLL_CAPSULE& capsule,
                      const S_COLL_SEGMENT& segment);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnCapsule, const S_COLL_SEGMENT& segment,
                      const S_COLL_CAPSULE& capsule);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnSegment, const S_COLL_CAPSULE& capsule,
                    const S_COLL_SEGMENT& segment, CollVector* normal);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnCapsule, const S_COLL_SEGMENT& segment,
                    const S_COLL_CAPSULE& capsule, CollVector* normal);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_SEGMENT& segment);
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_CAPSULE& capsule);

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b);
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b,
                    CollVector* normal);
bool testOverlap(const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b);

// A bounds record, an oriented box or a triangle paired with a capsule, the capsule's core segment
// computed once when the pair is made (w = 0). Its queries answer as the free forms with the shape
// first.
template <class Shape> struct S_COLL_CAPSULE_PAIR {
    const Shape* shape;
    const S_COLL_CAPSULE* capsule;
    S_COLL_SEGMENT core;

    S_COLL_CAPSULE_PAIR(const Shape& pairedShape, const S_COLL_CAPSULE& pairedCapsule)
        : shape(&pairedShape), capsule(&pairedCapsule) {
        getCoreSegment(pairedCapsule, core);
        core.start.w() = 0.0f;
        core.end.w() = 0.0f;
    }

    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnCapsule) const {
        return vxgl::getClosestPoints(pointOnShape, pointOnCapsule, *shape, *capsule);
    }
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnCapsule, CollVector* normal) const {
        return vxgl::getPenetration(pointOnShape, pointOnCapsule, *shape, *capsule, normal);
    }
    bool testOverlap() const { return vxgl::testOverlap(*shape, *capsule); }
};

} // namespace vxgl
