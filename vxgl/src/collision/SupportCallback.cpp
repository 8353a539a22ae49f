// Support-mapping callbacks of the convex shapes, as the portal refinement calls them.
#include "vxgl/collision/SupportCallback.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/ConvexHull.h"

namespace vxgl {

// Lets code that knows only the callback interface ask a convex shape for its centre, its furthest
// point along a direction, and its closest point to a given point. The base versions do nothing
// and leave out as the caller set it. The shape classes read a shape through m_shape, while the
// local hull class builds and holds its own hull record around polytope data. Only the hull
// classes pass the feature argument on; the others leave it untouched.
void CCollisionSupport::getCenter(CollVector&) const {}
void CCollisionSupport::getSupport(CollVector&, const CollVector&, uint32_t&) const {}
void CCollisionSupport::getClosestPoint(CollVector&, const CollVector&) const {}

void CCollisionSupportCylinder::getClosestPoint(CollVector& out, const CollVector& point) const {
    // The result goes into a local first, so out may be the same vector as point without being
    // overwritten while point is still being read.
    CollVector p;
    closestPointOnCylinder(*m_shape, p, point);
    out = p;
}

void CCollisionSupportCapsule::getCenter(CollVector& out) const {
    out = m_shape->centre;
}
void CCollisionSupportCapsule::getSupport(CollVector& out, const CollVector& direction, uint32_t&) const {
    CollVector p;
    getCapsuleSupport(*m_shape, p, direction);
    out = p;
}
void CCollisionSupportCapsule::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    closestPointOnCapsule(*m_shape, p, point);
    out = p;
}

void CCollisionSupportSegment::getCenter(CollVector& out) const {
    // All four components are averaged, so the result has w = 0 only if both ends do.
    out = scale4(add4(m_shape->start, m_shape->end), 0.5f);
}
void CCollisionSupportSegment::getSupport(CollVector& out, const CollVector& direction, uint32_t&) const {
    CollVector p;
    getSegmentSupport(*m_shape, p, direction);
    out = p;
}
void CCollisionSupportSegment::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    closestPointOnSegment(*m_shape, p, point);
    out = p;
}

void CCollisionSupportTriangle::getCenter(CollVector& out) const {
    // The centroid, w included: (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
    out = scale4(add4(add4(m_shape->vertex[0], m_shape->vertex[1]), m_shape->vertex[2]), COLL_ONE_THIRD);
}
void CCollisionSupportTriangle::getSupport(CollVector& out, const CollVector& direction, uint32_t&) const {
    CollVector p;
    getTriangleSupport(*m_shape, p, direction);
    out = p;
}
void CCollisionSupportTriangle::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    closestPointOnTriangle(*m_shape, p, point);
    out = p;
}

void CCollisionSupportObb::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    closestPointOnObb(*m_shape, p, point);
    out = p;
}

void CCollisionSupportSphere::getCenter(CollVector& out) const {
    out = m_shape->centre;
}
void CCollisionSupportSphere::getSupport(CollVector& out, const CollVector& direction, uint32_t&) const {
    // The direction is not normalised here, so it must have unit length: a direction of length 2
    // with radius 3 would land 6 from the centre.
    out = addScaled4(m_shape->centre, direction, m_shape->radius);
}
void CCollisionSupportSphere::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    closestPointOnSphere(*m_shape, p, point);
    out = p;
}

void CCollisionSupportHull::getCenter(CollVector& out) const {
    getMatrixTranslation(out, m_shape->transform);
}
void CCollisionSupportHull::getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const {
    CollVector p;
    m_shape->getSupport(p, direction, &feature);
    // Clears w here, whereas the local hull class below returns its support point as received.
    out = withW(p, 0.0f);
}
void CCollisionSupportHull::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    m_shape->getClosestPoint(p, point);
    out = p;
}

// The hull record keeps the address of data, so data must outlive this object.
CCollisionSupportLocalHull::CCollisionSupportLocalHull(const CPolytopeResource& data) {
    initConvexHullFromData(m_hull, data);
}
void CCollisionSupportLocalHull::getCenter(CollVector& out) const {
    // The constructor sets an identity transform, so this is the origin of the polytope's own
    // space.
    getMatrixTranslation(out, m_hull.transform);
}
void CCollisionSupportLocalHull::getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const {
    CollVector p;
    m_hull.getLocalSupport(p, direction, &feature);
    out = p;
}
void CCollisionSupportLocalHull::getClosestPoint(CollVector& out, const CollVector& point) const {
    CollVector p;
    m_hull.getClosestPoint(p, point);
    out = p;
}

// Puts the hull into a known state with no rotation, offset or scaling, and returns the same
// record for chaining. The w components are cleared before the bounds are computed, so they hold a
// value whether or not that step writes them.
S_COLL_CONVEX_HULL& initConvexHullFromData(S_COLL_CONVEX_HULL& hull, const CPolytopeResource& data) {
    hull.transform = Matrix4::identity();
    hull.scale = 1.0f;
    hull.unused = 0;
    hull.data = &data;
    hull.localBounds.max.w() = 0.0f;
    hull.localBounds.min.w() = 0.0f;
    computeHullVertexBounds(data, hull.localBounds);
    return hull;
}

// Exchanges the polytope but keeps transform and scale, so the hull must have been initialised
// before. The bounds are recomputed with it, as they would otherwise describe the previous
// vertices.
void setConvexHullData(S_COLL_CONVEX_HULL& hull, const CPolytopeResource& data) {
    hull.data = &data;
    computeHullVertexBounds(data, hull.localBounds);
}

} // namespace vxgl
