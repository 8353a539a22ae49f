// The collision library's axis-aligned box as the hierarchy builder uses it: maximum and minimum
// corners (x, y, z, w), half extents about the centre, a point test with a small tolerance, and the
// clipping of a triangle against the box.
#pragma once

namespace vxgl {

struct CollisionBox {
    // Points this close outside a face still count as inside (625 x 2^-19).
    static constexpr float kTolerance = 625.0f / 524288.0f;

    float max[4] = {};
    float min[4] = {};

    // Half of maximum minus minimum per axis.
    void halfExtent(float out[3]) const;
    // Moves the faces so that the half extents are the given ones about the unchanged centre.
    void setHalfExtent(const float half[3]);
    // Each coordinate strictly between minimum - tolerance and maximum + tolerance.
    bool containsPoint(const float point[3]) const;
    // The bounding box of the part of the triangle inside this box (w components 1.0); false when
    // they do not intersect.
    bool clipTriangle(const float a[3], const float b[3], const float c[3], CollisionBox& clipped) const;
};

} // namespace vxgl
