#include "vxgl/collision/ThickTriangleSupport.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"

namespace vxgl {

namespace {

S_COLL_TRIANGLE plainTriangle(const S_THICK_TRIANGLE& t) {
    S_COLL_TRIANGLE out;
    for (int k = 0; k < 3; ++k)
        out.vertex[k] = t.corners[k];
    out.plane = S_COLL_PLANE{t.normal.x(), t.normal.y(), t.normal.z(), -dot3(t.normal, t.corners[0])};
    return out;
}

} // namespace

void CThickTriangleSupport::getCenter(CollVector& out) const {
    const S_THICK_TRIANGLE& t = *m_triangle;
    const CollVector sum = add4(add4(t.corners[0], t.corners[1]), t.corners[2]);
    const CollVector centroid = scale4(sum, COLL_ONE_THIRD);
    out = CollVector(centroid.x() - t.thickness * t.normal.x(), centroid.y() - t.thickness * t.normal.y(),
                     centroid.z() - t.thickness * t.normal.z(), centroid.w());
}

void CThickTriangleSupport::getSupport(CollVector& out, const CollVector& direction, uint32_t&) const {
    const S_THICK_TRIANGLE& t = *m_triangle;
    const S_COLL_TRIANGLE plain = plainTriangle(t);
    CollVector corner = plain.vertex[getTriangleSupportIndex(plain, direction)];
    if (-dot3(t.normal, direction) > 0.0f) {
        const float depth = 2.0f * t.thickness;
        corner = CollVector(corner.x() - t.normal.x() * depth, corner.y() - t.normal.y() * depth,
                            corner.z() - t.normal.z() * depth, corner.w());
    }
    out = corner;
}

void CThickTriangleSupport::getClosestPoint(CollVector& out, const CollVector& point) const {
    const S_COLL_TRIANGLE plain = plainTriangle(*m_triangle);
    closestPointOnTriangle(plain, out, point);
}

} // namespace vxgl
