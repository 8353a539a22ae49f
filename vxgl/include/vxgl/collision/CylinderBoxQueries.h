// A cylinder against an oriented box (and a bounds record turned into one): separating-axis test
// over five candidates (the closest-point direction of the core segment, the cylinder axis and the
// three box axes), then an alternating closest-point walk for shapes apart or a one-step contact
// along the axis of least penetration for shapes that overlap.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

inline constexpr int kCylinderBoxWalkLimit = 8;

// Signed separation along axis (positive separates); the axis is turned in place to point from the
// cylinder's centre towards the box's.
float getAxisSeparation(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder, CollVector& axis);

// True when apart. Otherwise the contact points are written and, when asked for, the normal from
// the box towards the cylinder; the answer is false.
bool getBoxCylinderClosestPoints(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                                 const S_COLL_CYLINDER& cylinder, CollVector* normal);
// Contact points along axis for a separation s <= 0.
void refineBoxCylinderContact(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder, CollVector& pointOnBox,
                              CollVector& pointOnCylinder, const CollVector& axis, float separation);

bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                      const S_COLL_CYLINDER& cylinder);
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnBox, const S_COLL_CYLINDER& cylinder,
                      const S_COLL_OBB& box);
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnBox, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_OBB& box, CollVector* normal);
bool testOverlap(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder);
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_OBB& box);

bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnCylinder, const S_COLL_BOUNDS& bounds,
                      const S_COLL_CYLINDER& cylinder);
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnBounds, const S_COLL_CYLINDER& cylinder,
                      const S_COLL_BOUNDS& bounds);
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnCylinder, const S_COLL_BOUNDS& bounds,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnBounds, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_BOUNDS& bounds, CollVector* normal);
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CYLINDER& cylinder);
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_BOUNDS& bounds);

} // namespace vxgl
