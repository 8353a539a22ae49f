// Support mappings and support features of the primitive shapes.
#include "vxgl/collision/CollisionSupport.h"

namespace vxgl {

namespace {

const CollVector& supportAxisOf(const S_COLL_OBB& o, int i) {
    return i == 0 ? o.axisX : i == 1 ? o.axisY : o.axisZ;
}

// Largest |v_i| over the three axes; a later axis must be strictly larger to win.
int largestAxis(const float v[3]) {
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

} // namespace

void getBoundsSupport(const S_COLL_BOUNDS& b, CollVector& out, const CollVector& d) {
    for (int i = 0; i < 3; ++i)
        getComponent(out, i) = getComponent(d, i) <= 0.0f ? getComponent(b.min, i) : getComponent(b.max, i);
    out.w() = 0.0f;
}

void getCapsuleSupport(const S_COLL_CAPSULE& c, CollVector& out, const CollVector& d) {
    S_COLL_SEGMENT core;
    getCoreSegment(c, core);
    const CollVector& p = dot3(d, sub3(core.end, core.start)) > 0.0f ? core.end : core.start;
    out = addScaled4(p, d, c.radius);
}

void getSegmentSupport(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& d) {
    out = dot3(d, sub3(s.end, s.start)) > 0.0f ? s.end : s.start;
}

void getSphereSupport(const S_COLL_SPHERE& s, CollVector& out, const CollVector& d) {
    out = addScaled4(s.centre, d, s.radius);
}

int getTriangleSupportIndex(const S_COLL_TRIANGLE& t, const CollVector& d) {
    const float k[3] = {dot3(t.vertex[0], d), dot3(t.vertex[1], d), dot3(t.vertex[2], d)};
    const int i = k[0] < k[1] ? 1 : 0;
    return k[i] <= k[2] ? 2 : i;
}

void getTriangleSupport(const S_COLL_TRIANGLE& t, CollVector& out, const CollVector& d) {
    out = t.vertex[getTriangleSupportIndex(t, d)];
}

void buildBoundsFace(const S_COLL_BOUNDS& b, S_COLL_POINT_SET& out, int axis, bool maxSide) {
    static constexpr int kOther[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    const int u = kOther[axis][0], v = kOther[axis][1];
    for (CollVector& p : out.points)
        p = b.min;
    getComponent(out.points[1], u) = getComponent(b.max, u);
    getComponent(out.points[2], u) = getComponent(b.max, u);
    getComponent(out.points[2], v) = getComponent(b.max, v);
    getComponent(out.points[3], v) = getComponent(b.max, v);
    if (maxSide)
        for (CollVector& p : out.points)
            getComponent(p, axis) = getComponent(b.max, axis);
    out.count = 4;
}

void getBoundsSupportFace(const S_COLL_BOUNDS& b, S_COLL_POINT_SET& out, const CollVector& d) {
    const float v[3] = {d.x(), d.y(), d.z()};
    const int axis = largestAxis(v);
    buildBoundsFace(b, out, axis, v[axis] > 0.0f);
}

void buildObbFace(const S_COLL_OBB& o, S_COLL_POINT_SET& out, int i, float s) {
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const CollVector f = addScaled4(o.centre, supportAxisOf(o, i), s * getComponent(o.halfExtents, i));
    const CollVector n = scale4(supportAxisOf(o, j), getComponent(o.halfExtents, j));
    const CollVector m = scale4(supportAxisOf(o, k), getComponent(o.halfExtents, k));
    out.points[0] = add4(add4(f, n), m);
    out.points[1] = sub4(add4(f, n), m);
    out.points[2] = sub4(sub4(f, n), m);
    out.points[3] = add4(sub4(f, n), m);
    out.count = 4;
}

void getObbSupportFace(const S_COLL_OBB& o, S_COLL_POINT_SET& out, const CollVector& d) {
    const float v[3] = {dot3(o.axisX, d), dot3(o.axisY, d), dot3(o.axisZ, d)};
    const int i = largestAxis(v);
    buildObbFace(o, out, i, v[i] > 0.0f ? 1.0f : -1.0f);
}

bool getCylinderSideEdge(const S_COLL_CYLINDER& c, S_COLL_POINT_SET& out, const CollVector& d,
                         float* axisDot) {
    const float g = dot3(c.axis, d);
    if (axisDot != nullptr)
        *axisDot = g;
    const CollVector v = cross(cross(c.axis, d), c.axis);
    const float m = length3(v);
    if (m <= COLL_FINE_EPSILON)
        return false;
    if (std::fabs(g) >= c.radius * kCollSideEdgeSine / (2.0f * c.halfHeight))
        return false;
    const CollVector o = scale4(v, c.radius / m);
    out.points[0] = sub4(add4(c.centre, o), scale4(c.axis, c.halfHeight));
    out.points[1] = add4(add4(c.centre, o), scale4(c.axis, c.halfHeight));
    out.count = 2;
    return true;
}

bool getCapsuleSideEdge(const S_COLL_CAPSULE& c, S_COLL_POINT_SET& out, const CollVector& d, float* axisDot) {
    return getCylinderSideEdge(c, out, d, axisDot);
}

void getCapsuleSupportFeature(const S_COLL_CAPSULE& c, S_COLL_POINT_SET& out, const CollVector& d) {
    float g;
    if (getCapsuleSideEdge(c, out, d, &g))
        return;
    const float s = g > 0.0f ? 1.0f : -1.0f;
    out.points[0] = add3(add3(c.centre, scale3(c.axis, s * c.halfHeight)), scale3(d, c.radius), c.centre.w());
    out.count = 1;
}

void getCylinderSupportFeature(const S_COLL_CYLINDER& c, S_COLL_POINT_SET& out, const CollVector& d) {
    if (getCylinderSideEdge(c, out, d, nullptr))
        return;
    getCylinderSupport(c, out.points[0], d);
    out.count = 1;
}

void getSegmentSupportFeature(const S_COLL_SEGMENT& s, S_COLL_POINT_SET& out, const CollVector& d) {
    const CollVector e = sub3(s.end, s.start);
    const float ud = dot3(normalize3(e), d);
    if (-COLL_FINE_EPSILON <= ud && ud <= COLL_FINE_EPSILON) {
        out.points[0] = s.start;
        out.points[1] = s.end;
        out.count = 2;
        return;
    }
    out.points[0] = dot3(e, d) > 0.0f ? s.end : s.start;
    out.count = 1;
}

void getSphereSupportFeature(const S_COLL_SPHERE& s, S_COLL_POINT_SET& out, const CollVector& d) {
    out.points[0] = addScaled4(s.centre, d, s.radius);
    out.count = 1;
}

} // namespace vxgl
