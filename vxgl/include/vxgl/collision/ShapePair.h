// The plain pair record of two shapes (two capsules, a capsule and a segment, a box and a cylinder,
// the portal-refinement pairs): it holds the two shapes and asks the pair queries of their kinds.
// The header of the pair's kinds must be included where a method is used.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

template <class A, class B> struct S_COLL_SHAPE_PAIR {
    const A* a;
    const B* b;

    S_COLL_SHAPE_PAIR(const A& shapeA, const B& shapeB) : a(&shapeA), b(&shapeB) {}

    bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB) const {
        return vxgl::getClosestPoints(pointOnA, pointOnB, *a, *b);
    }
    bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, CollVector* normal) const {
        return vxgl::getPenetration(pointOnA, pointOnB, *a, *b, normal);
    }
    bool testOverlap() const { return vxgl::testOverlap(*a, *b); }
    // A box and a cylinder: true when apart, otherwise the contact with its normal.
    bool getBoxCylinderClosestPoints(CollVector& pointOnBox, CollVector& pointOnCylinder, CollVector* normal) const {
        return vxgl::getBoxCylinderClosestPoints(pointOnBox, pointOnCylinder, *a, *b, normal);
    }
};

} // namespace vxgl
