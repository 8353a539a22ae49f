// Support mappings (the point of a shape farthest along a direction) and support features (the
// face, edge or point facing a direction) of the convex primitive shapes. The tie-breaks are fixed:
// the same input always gives the same vertex, and contact code relies on the order of the points.
// Capsule and sphere mappings add radius x direction unnormalised, so callers pass unit directions.
#pragma once

#include <bit>
#include <cstdint>

#include "vxgl/collision/CollisionLanes.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Single-precision constant of the side-edge test, close to the sine of 2 degrees.
inline constexpr float kCollSideEdgeSine = 0.034899f;

void getBoundsSupport(const S_COLL_BOUNDS& b, CollVector& out, const CollVector& d);
void getCapsuleSupport(const S_COLL_CAPSULE& c, CollVector& out, const CollVector& d);
void getSegmentSupport(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& d);
void getSphereSupport(const S_COLL_SPHERE& s, CollVector& out, const CollVector& d);
void getTriangleSupport(const S_COLL_TRIANGLE& t, CollVector& out, const CollVector& d);
// The box and cylinder mappings are inline: the portal refinement calls them in its inner loop.
inline void getObbSupport(const S_COLL_OBB& o, CollVector& out, const CollVector& d) {
    const float sx = dot3(o.axisX, d) > 0.0f ? 1.0f : -1.0f;
    const float sy = dot3(o.axisY, d) > 0.0f ? 1.0f : -1.0f;
    const float sz = dot3(o.axisZ, d) > 0.0f ? 1.0f : -1.0f;
    CollVector p = addScaled4(o.centre, o.axisX, sx * o.halfExtents.x());
    p = addScaled4(p, o.axisY, sy * o.halfExtents.y());
    out = addScaled4(p, o.axisZ, sz * o.halfExtents.z());
}

inline void getCylinderSupport(const S_COLL_CYLINDER& c, CollVector& out, const CollVector& d) {
    const float g = dot3(c.axis, d);
    const float s = g > 0.0f ? 1.0f : -1.0f;
    const float ag = std::fabs(g);
    if (1.0f - COLL_FINE_EPSILON <= ag && ag <= 1.0f + COLL_FINE_EPSILON) {
        out = addScaled4(c.centre, c.axis, s * c.halfHeight);
        return;
    }
    const CollVector q = add3(c.centre, sub3(d, scale3(c.axis, g)), 0.0f);
    if (equals(q, c.centre)) {
        out = addScaled4(c.centre, c.axis, s * c.halfHeight);
        return;
    }
    const CollVector r = normalize3(sub3(q, c.centre));
    out = add3(add3(c.centre, scale3(r, c.radius)), scale3(c.axis, s * c.halfHeight));
    out.w() = c.centre.w() + c.radius * (0.0f - c.centre.w()) + s * c.halfHeight * c.axis.w();
}

// The cylinder's support as the portal refinement asks for it, on its chain of dependent steps: the
// same point as getCylinderSupport up to rounding, the rim point found by scaling the part of d
// across the axis once to the radius (one square root and one division instead of a normalisation
// and a product). The cap centre answers d along the axis, as there.
// Worked in SSE registers (CollisionLanes.h), with the bits of the scalar arithmetic. With
// anyLength, d may have any positive length: the cap centre then answers when the part of d across
// the axis is within the same angle of zero (its square within 2 * COLL_FINE_EPSILON of d's).
template <bool anyLength = false>
inline void getCylinderPortalSupport(const S_COLL_CYLINDER& c, CollVector& out, const CollVector& d) {
    const lanes::Lanes axis = lanes::load(c.axis), dir = lanes::load(d);
    const float g = lanes::dot3(axis, dir);
    // halfHeight with its sign flipped unless g > 0, without a branch on g.
    const float h =
        std::bit_cast<float>(std::bit_cast<uint32_t>(c.halfHeight) ^ (g > 0.0f ? 0u : 0x80000000u));
    const lanes::Lanes cap = lanes::addScaled4(lanes::load(c.centre), axis, h);
    // sub3 clears the w that the product's w would give.
    const lanes::Lanes across = lanes::sub3(dir, lanes::mul(axis, lanes::splat(g)));
    const float across2 = lanes::dot3(across, across);
    bool alongAxis;
    if constexpr (anyLength) {
        alongAxis = !(across2 > 2.0f * COLL_FINE_EPSILON * lanes::dot3(dir, dir));
    } else {
        const float ag = std::fabs(g);
        alongAxis = (1.0f - COLL_FINE_EPSILON <= ag && ag <= 1.0f + COLL_FINE_EPSILON) || !(across2 > 0.0f);
    }
    if (alongAxis) {
        lanes::store(out, cap);
        return;
    }
    // The rim point's w is set on the cap centre beforehand, off the chain of the square root: the w
    // of across is 0, and so is its product with the finite scale.
    const float w = c.centre.w() + c.radius * (0.0f - c.centre.w()) + h * c.axis.w();
    const lanes::Lanes rim =
        lanes::add(lanes::withW(cap, w), lanes::mul(across, lanes::splat(c.radius / std::sqrt(across2))));
    lanes::store(out, rim);
}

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
