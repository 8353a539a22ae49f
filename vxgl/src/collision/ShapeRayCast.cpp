// Ray queries of the primitive shape kinds.
#include "vxgl/collision/ShapeRayCast.h"

#include "vxgl/collision/RayRoutines.h"

namespace vxgl {

namespace {

// Casts a ray against the primitive shapes, giving either a hit point with its normal or a plain
// yes or no. Each cast calls a hit routine and, through the short-circuiting &&, converts its
// record only on a hit, so a miss leaves point and normal unwritten. The two converters return
// true just to fit that chain. Box hits carry a ray distance that still has to be turned into a
// point, while the round shapes deliver the point itself.
bool fromSlab(CollVector& point, CollVector& normal, const S_COLL_SLAB_HIT& slab, const S_COLL_RAY& ray) {
    point = withW(addScaled4(ray.origin, ray.direction, slab.t), 1.0f);
    normal = slab.normal;
    return true;
}

bool fromHit(CollVector& point, CollVector& normal, const S_COLL_RAY_HIT& hit) {
    point = withW(hit.point, 1.0f);
    normal = hit.normal;
    return true;
}

} // namespace

bool rayCastObb(CollVector& point, CollVector& normal, const S_COLL_OBB& box, const S_COLL_RAY& ray) {
    S_COLL_SLAB_HIT slab;
    return hitObbSlabs(slab, box, ray) && fromSlab(point, normal, slab, ray);
}

bool rayCastAabb(CollVector& point, CollVector& normal, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray) {
    S_COLL_SLAB_HIT slab;
    return hitBoundsSlabs(slab, bounds, ray) && fromSlab(point, normal, slab, ray);
}

bool rayCastSphere(CollVector& point, CollVector& normal, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray) {
    S_COLL_RAY_HIT hit{};
    return hitSphere(hit, sphere, ray) && fromHit(point, normal, hit);
}

bool rayCastCylinder(CollVector& point, CollVector& normal, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray) {
    S_COLL_RAY_HIT hit{};
    return hitCylinder(hit, cylinder, ray) && fromHit(point, normal, hit);
}

bool rayCastCapsule(CollVector& point, CollVector& normal, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    S_COLL_RAY_HIT hit{};
    return hitCapsule(hit, capsule, ray) && fromHit(point, normal, hit);
}

bool rayTestObb(const S_COLL_OBB& box, const S_COLL_RAY& ray) {
    // The slab record is needed by the shared routine but dropped here, so the test gives the same
    // answer as rayCastObb.
    S_COLL_SLAB_HIT slab;
    return hitObbSlabs(slab, box, ray);
}

bool rayTestAabb(const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray) {
    S_COLL_SLAB_HIT slab;
    return hitBoundsSlabs(slab, bounds, ray);
}

bool rayTestSphere(const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray) {
    // Asks touchesSphere rather than the hitSphere behind rayCastSphere, so a change to the hit
    // rule has to consider both routines.
    return touchesSphere(sphere, ray);
}

bool rayTestCylinder(const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray) {
    S_COLL_RAY_HIT scratch{};
    return touchesCylinder(scratch, cylinder, ray);
}

bool rayTestCapsule(const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    S_COLL_RAY_HIT scratch{};
    return touchesCapsule(scratch, capsule, ray);
}

bool rayTestTriangle(const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray) {
    CollVector point;
    return hitTriangle(point, triangle, ray);
}

} // namespace vxgl
