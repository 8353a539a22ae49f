// Box tests: the triangle is clipped against the six faces in turn (Sutherland-Hodgman); what is
// left is the part inside.
#include "vxgl/spatial/CollisionBox.h"

#include <algorithm>

namespace vxgl {

namespace {

struct Point {
    float v[3];
};

// Keeps the part of polygon on the inner side of the face (axis, bound, keep below when upper).
int clipAgainst(const Point* in, int count, Point* out, int axis, float bound, bool upper) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const Point& p = in[i];
        const Point& q = in[(i + 1) % count];
        const float dp = upper ? bound - p.v[axis] : p.v[axis] - bound;
        const float dq = upper ? bound - q.v[axis] : q.v[axis] - bound;
        if (dp >= 0.0f)
            out[written++] = p;
        if ((dp >= 0.0f) != (dq >= 0.0f)) {
            const float t = dp / (dp - dq);
            Point r;
            for (int k = 0; k < 3; ++k)
                r.v[k] = p.v[k] + (q.v[k] - p.v[k]) * t;
            r.v[axis] = bound;
            out[written++] = r;
        }
    }
    return written;
}

} // namespace

void CollisionBox::halfExtent(float out[3]) const {
    for (int k = 0; k < 3; ++k)
        out[k] = (max[k] - min[k]) * 0.5f;
}

void CollisionBox::setHalfExtent(const float half[3]) {
    for (int k = 0; k < 3; ++k) {
        const float centre = (max[k] + min[k]) * 0.5f;
        max[k] = centre + half[k];
        min[k] = centre - half[k];
    }
}

bool CollisionBox::containsPoint(const float point[3]) const {
    for (int k = 0; k < 3; ++k) {
        if (!(point[k] > min[k] - kTolerance && point[k] < max[k] + kTolerance))
            return false;
    }
    return true;
}

bool CollisionBox::clipTriangle(const float a[3], const float b[3], const float c[3], CollisionBox& clipped) const {
    // A triangle clipped by six planes has at most nine corners.
    Point buffers[2][12];
    int count = 3;
    for (int k = 0; k < 3; ++k) {
        buffers[0][0].v[k] = a[k];
        buffers[0][1].v[k] = b[k];
        buffers[0][2].v[k] = c[k];
    }
    int current = 0;
    for (int axis = 0; axis < 3 && count > 0; ++axis) {
        count = clipAgainst(buffers[current], count, buffers[1 - current], axis, max[axis], true);
        current = 1 - current;
        if (count == 0)
            break;
        count = clipAgainst(buffers[current], count, buffers[1 - current], axis, min[axis], false);
        current = 1 - current;
    }
    if (count == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        clipped.max[k] = clipped.min[k] = buffers[current][0].v[k];
        for (int i = 1; i < count; ++i) {
            clipped.max[k] = std::max(clipped.max[k], buffers[current][i].v[k]);
            clipped.min[k] = std::min(clipped.min[k], buffers[current][i].v[k]);
        }
    }
    clipped.max[3] = clipped.min[3] = 1.0f;
    return true;
}

} // namespace vxgl
