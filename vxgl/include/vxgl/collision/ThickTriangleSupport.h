// A single mesh triangle given volume for the portal refinement: the prism between the triangle and
// its copy moved 2r back along the face normal. Contact generation against a mesh wraps each candidate
// triangle in one of these so the refinement sees a solid behind the face.
#pragma once

#include "vxgl/collision/SupportCallback.h"

namespace vxgl {

// The triangle the adapter reads; owned by the caller and outliving every call.
struct S_THICK_TRIANGLE {
    CollVector corners[3];
    // Unit face normal, out of the solid side; w not read.
    CollVector normal;
    // Half the depth of the prism; 0 makes the prism the plain triangle.
    float thickness;
};

class CThickTriangleSupport final : public CCollisionSupport {
public:
    explicit CThickTriangleSupport(const S_THICK_TRIANGLE& triangle) : m_triangle(&triangle) {}
    // The middle of the prism: the centroid moved back by the thickness.
    void getCenter(CollVector& out) const override;
    // The triangle's support corner, moved by -2r n when the direction points into the surface.
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    // The nearest point of the plain triangle (the extrusion plays no part).
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_THICK_TRIANGLE* m_triangle;
};

} // namespace vxgl
