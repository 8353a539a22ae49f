// Support mappings (the point of a shape farthest along a direction) and support features (the
// face, edge or point facing a direction) of the convex primitive shapes. The tie-breaks are fixed:
// the same input always gives the same vertex, and contact code relies on the order of the points.
// Capsule and sphere mappings add radius x direction unnormalised, so callers pass unit directions.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Single-precision constant of the side-edge test, close to the sine of 2 degrees.
inline constexpr float kCollSideEdgeSine = 0.034899f;

void getBoundsSupport(const S_COLL_BOUNDS& b, CollVector& out, const CollVector& d);
void getObbSupport(const S_COLL_OBB& o, CollVector& out, const CollVector& d);
void getCapsuleSupport(const S_COLL_CAPSULE& c, CollVector& out, const CollVector& d);
void getCylinderSupport(const S_COLL_CYLINDER& c, CollVector& out, const CollVector& d);
void getSegmentSupport(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& d);
void getSphereSupport(const S_COLL_SPHERE& s, CollVector& out, const CollVector& d);
void getTriangleSupport(const S_COLL_TRIANGLE& t, CollVector& out, const CollVector& d);
// Vertex 0 wins a tie with vertex 1; vertex 2 wins a tie with the best of them.
int getTriangleSupportIndex(const S_COLL_TRIANGLE& t, const CollVector& d);

void getBoundsSupportFace(const S_COLL_BOUNDS& b, S_COLL_POINT_SET& out, const CollVector& d);
// The face of the bounds on the given axis (0..2), on the max side when maxSide.
void buildBoundsFace(const S_COLL_BOUNDS& b, S_COLL_POINT_SET& out, int axis, bool maxSide);
void getObbSupportFace(const S_COLL_OBB& o, S_COLL_POINT_SET& out, const CollVector& d);
// The face of the box on axis i, on the positive side when s > 0.
void buildObbFace(const S_COLL_OBB& o, S_COLL_POINT_SET& out, int i, float s);
void getCapsuleSupportFeature(const S_COLL_CAPSULE& c, S_COLL_POINT_SET& out, const CollVector& d);
void getCylinderSupportFeature(const S_COLL_CYLINDER& c, S_COLL_POINT_SET& out, const CollVector& d);
void getSegmentSupportFeature(const S_COLL_SEGMENT& s, S_COLL_POINT_SET& out, const CollVector& d);
void getSphereSupportFeature(const S_COLL_SPHERE& s, S_COLL_POINT_SET& out, const CollVector& d);

// True (count 2, the side line) when d is close enough to perpendicular to the axis that the whole
// side faces it. *axisDot receives axis . d in every case.
bool getCapsuleSideEdge(const S_COLL_CAPSULE& c, S_COLL_POINT_SET& out, const CollVector& d, float* axisDot);
bool getCylinderSideEdge(const S_COLL_CYLINDER& c, S_COLL_POINT_SET& out, const CollVector& d,
                         float* axisDot);

} // namespace vxgl
