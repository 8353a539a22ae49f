// View volumes as six outward planes built from a view-projection matrix (row vectors: a point
// reaches clip space as p x M), with per-plane sign bytes for the fast box test, the eight corners
// and their bounds, and culling of points, boxes and every convex shape kind. A point is outside
// plane i when its signed distance is greater than 0.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Depth flag bit: clip depth runs from 0 to w (otherwise from -w to w).
inline constexpr uint32_t kFrustumDepthZeroToOne = 2;

struct S_COLL_FRUSTUM {
    // 0 left, 1 right, 2 bottom, 3 top, then near and far as 4 and 5 in the order chosen at build.
    S_COLL_PLANE plane[6];
    // Per plane: bytes 0 to 2 are 1 when a, b or c is negative.
    uint8_t sign[6][4];
};

void buildFrustumPlanes(S_COLL_FRUSTUM& f, const Matrix4& m, bool farFirst, uint32_t depthFlags);
// farFirst taken from the handedness of M.
void buildFrustumPlanesByHandedness(S_COLL_FRUSTUM& f, const Matrix4& m, uint32_t depthFlags);
void computeFrustumPlanes(S_COLL_FRUSTUM& f, const Matrix4& m, bool farFirst, uint32_t depthFlags);
// Must follow any direct change of the planes before the bounds test.
void updateFrustumSigns(S_COLL_FRUSTUM& f);
// A point on a plane is inside.
bool isInsideFrustum(const S_COLL_FRUSTUM& f, const CollVector& p);
void getFrustumCorners(const S_COLL_FRUSTUM& f, CollVector out[8]);
// corners may be null.
void getFrustumBounds(const S_COLL_FRUSTUM& f, S_COLL_BOUNDS& out, CollVector* corners);
bool isPlaneCrossingFrustum(const S_COLL_PLANE& plane, const S_COLL_FRUSTUM& f);
bool isPlaneCrossingFrustum(const S_COLL_FRUSTUM& f, const S_COLL_PLANE& plane);

// True when the shape lies at least partly on the inner side of every plane. A box whose deepest
// corner lies exactly on a plane counts as outside; another shape touching a plane from outside
// counts as inside.
bool isInFrustum(const S_COLL_BOUNDS& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_OBB& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_MESH& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_CAPSULE& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_CYLINDER& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_CONVEX_HULL& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_SEGMENT& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_SPHERE& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_TRIANGLE& shape, const S_COLL_FRUSTUM& f);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_BOUNDS& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_OBB& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_MESH& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CAPSULE& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CYLINDER& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CONVEX_HULL& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_SEGMENT& shape);
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_TRIANGLE& shape);

} // namespace vxgl
