// Triangle against box by separating axes, and the contact built from the recorded separations.
#include "vxgl/collision/TriangleBoxQueries.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/SegmentTriangle.h"
#include "vxgl/collision/ShapeRayCast.h"
#include "vxgl/collision/SpherePairQueries.h"

#include <cfloat>

namespace vxgl {

namespace {

// The triangle's vertices relative to the box centre, and the box's half size.
struct TriangleBoxFrame {
    CollVector a[3];
    CollVector e[3];
    CollVector h;
};

TriangleBoxFrame triangleBoxFrame(const S_COLL_BOUNDS& b, const S_COLL_TRIANGLE& t) {
    TriangleBoxFrame f;
    const CollVector c = scale3(add3(b.max, b.min), 0.5f);
    f.h = sub3(b.max, c);
    for (int i = 0; i < 3; ++i)
        f.a[i] = sub3(t.vertex[i], c);
    f.e[0] = sub3(f.a[1], f.a[0]);
    f.e[1] = sub3(f.a[2], f.a[1]);
    f.e[2] = sub3(f.a[0], f.a[2]);
    return f;
}

// Edge k's vertex and the vertex opposite it: the two that differ in projection on its axes.
constexpr int kEdgeProjected[3][2] = {{0, 2}, {2, 0}, {0, 1}};

// Projection of p on e x (box axis j) and the box radius there.
float triangleBoxEdgeProjection(const CollVector& p, const CollVector& e, int j) {
    switch (j) {
    case 0:
        return p.y() * e.z() - p.z() * e.y();
    case 1:
        return -p.x() * e.z() + p.z() * e.x();
    default:
        return p.x() * e.y() - p.y() * e.x();
    }
}
float triangleBoxEdgeRadius(const CollVector& h, const CollVector& e, int j) {
    switch (j) {
    case 0:
        return h.y() * std::fabs(e.z()) + h.z() * std::fabs(e.y());
    case 1:
        return h.x() * std::fabs(e.z()) + h.z() * std::fabs(e.x());
    default:
        return h.x() * std::fabs(e.y()) + h.y() * std::fabs(e.x());
    }
}

// The separating-axis walk shared by both forms; record is null for the boolean one.
bool runTriangleBoxAxes(const S_COLL_BOUNDS& b, const S_COLL_TRIANGLE& t, S_COLL_BOUNDS_TRIANGLE_SAT* record) {
    const TriangleBoxFrame f = triangleBoxFrame(b, t);
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            const float p0 = triangleBoxEdgeProjection(f.a[kEdgeProjected[k][0]], f.e[k], j);
            const float p1 = triangleBoxEdgeProjection(f.a[kEdgeProjected[k][1]], f.e[k], j);
            const float lo = p0 < p1 ? p0 : p1;
            const float hi = p0 < p1 ? p1 : p0;
            const float r = triangleBoxEdgeRadius(f.h, f.e[k], j);
            if (lo > r || hi < -r)
                return false;
            if (record != nullptr) {
                const int axis = 3 + 3 * j + k;
                if (isWithinAbs(r, COLL_EPSILON)) {
                    record->setSeparation(axis, 0, -FLT_MAX);
                    record->setSeparation(axis, 1, -FLT_MAX);
                } else {
                    record->setSeparation(axis, 0, -r - hi);
                    record->setSeparation(axis, 1, lo - r);
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const float lo = minFloat3(getComponent(f.a[0], i), getComponent(f.a[1], i), getComponent(f.a[2], i));
        const float hi = maxFloat3(getComponent(f.a[0], i), getComponent(f.a[1], i), getComponent(f.a[2], i));
        const float h = getComponent(f.h, i);
        if (lo > h || hi < -h)
            return false;
        if (record != nullptr) {
            record->setSeparation(i, 0, -h - hi);
            record->setSeparation(i, 1, lo - h);
        }
    }
    const CollVector n = planeNormal(t.plane);
    CollVector up, down;
    getBoundsSupport(b, up, n);
    getBoundsSupport(b, down, CollVector(-n.x(), -n.y(), -n.z(), 0.0f));
    const float sUp = planeDistance(t.plane, up);
    const float sDown = planeDistance(t.plane, down);
    if (sUp * sDown > 0.0f)
        return false;
    if (record != nullptr) {
        record->setSeparation(kTriangleBoxPlaneAxis, 0, -std::fabs(sDown));
        record->setSeparation(kTriangleBoxPlaneAxis, 1, -std::fabs(sUp));
    }
    return true;
}

// Closest points of two segments that also copes with a segment of zero length.
void triangleBoxSegmentClosest(CollVector& onA, CollVector& onB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b) {
    if (!(lengthSquared3(sub3(b.end, b.start)) > 0.0f)) {
        onB = b.start;
        closestPointOnSegment(a, onA, onB);
        return;
    }
    getClosestPoints(onA, onB, a, b);
}

} // namespace

bool S_COLL_BOUNDS_TRIANGLE::testOverlap() const {
    return runTriangleBoxAxes(*bounds, *triangle, nullptr);
}

S_COLL_BOUNDS_TRIANGLE_SAT::S_COLL_BOUNDS_TRIANGLE_SAT(const S_COLL_BOUNDS* b, const S_COLL_TRIANGLE* t)
    : bounds(b), triangle(t) {
    for (CollVector& e : edge)
        e.w() = 0.0f;
}

bool S_COLL_BOUNDS_TRIANGLE_SAT::findSeparations() {
    if (!runTriangleBoxAxes(*bounds, *triangle, this))
        return false;
    edge[0] = sub4(triangle->vertex[1], triangle->vertex[0]);
    edge[1] = sub4(triangle->vertex[2], triangle->vertex[1]);
    edge[2] = sub4(triangle->vertex[0], triangle->vertex[2]);
    return true;
}

void S_COLL_BOUNDS_TRIANGLE_SAT::chooseAxis(float& separationOut, CollVector& normalOut, uint64_t& axisOut) {
    for (int k = 0; k < 3; ++k) {
        const CollVector& e = edge[k];
        const float kx = 1.0f / std::sqrt(e.y() * e.y() + e.z() * e.z());
        const float ky = 1.0f / std::sqrt(e.x() * e.x() + e.z() * e.z());
        const float kz = 1.0f / std::sqrt(e.x() * e.x() + e.y() * e.y());
        for (int side = 0; side < 2; ++side) {
            separation[3 + k][side] *= kx;
            separation[6 + k][side] *= ky;
            separation[9 + k][side] *= kz;
        }
    }
    uint64_t axis = 0;
    bool positive = true;
    float best = -FLT_MAX;
    for (int i = 0; i < kTriangleBoxAxisCount; ++i) {
        if (separation[i][1] > best) {
            best = separation[i][1];
            axis = uint64_t(i);
            positive = true;
        }
        if (separation[i][0] > best) {
            best = separation[i][0];
            axis = uint64_t(i);
            positive = false;
        }
    }
    separationOut = best;
    const float s = positive ? 1.0f : -1.0f;
    CollVector n(0.0f, 0.0f, 0.0f, 0.0f);
    if (axis < 3) {
        getComponent(n, int(axis)) = s;
        normalOut = n;
        axisOut = axis;
        return;
    }
    if (axis < 6) {
        const CollVector& e = edge[axis - 3];
        n = CollVector(0.0f, -e.z(), e.y(), 0.0f);
    } else if (axis < 9) {
        const CollVector& e = edge[axis - 6];
        n = CollVector(e.z(), 0.0f, -e.x(), 0.0f);
    } else if (axis < 12) {
        const CollVector& e = edge[axis - 9];
        n = CollVector(-e.y(), e.x(), 0.0f, 0.0f);
    } else {
        n = scale3(planeNormal(triangle->plane), s);
    }
    CollVector centroid;
    getTriangleCentroid(centroid, *triangle);
    const CollVector boxCentre = scale3(add3(bounds->max, bounds->min), 0.5f);
    if (!(dot3(n, sub3(centroid, boxCentre)) >= 0.0f))
        n = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    // A normal along a box axis is that face's axis: the vertex contact serves it.
    if (isWithinAbs(n.y(), COLL_EPSILON) && isWithinAbs(n.z(), COLL_EPSILON)) {
        axis = 0;
        n.x() = n.x() <= 0.0f ? -1.0f : 1.0f;
    } else if (isWithinAbs(n.x(), COLL_EPSILON) && isWithinAbs(n.z(), COLL_EPSILON)) {
        axis = 1;
        n.y() = n.y() <= 0.0f ? -1.0f : 1.0f;
    } else if (isWithinAbs(n.x(), COLL_EPSILON) && isWithinAbs(n.y(), COLL_EPSILON)) {
        axis = 2;
        n.z() = n.z() <= 0.0f ? -1.0f : 1.0f;
    }
    normalOut = n;
    axisOut = axis;
}

bool S_COLL_BOUNDS_TRIANGLE_SAT::castEdgesFromVertex(CollVector& point, int vertexIndex) const {
    const int i = vertexIndex;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const int rays[3][2] = {{i, j}, {i, k}, {j, k}};
    for (const auto& r : rays) {
        const CollVector& from = triangle->vertex[r[0]];
        const CollVector along = sub3(triangle->vertex[r[1]], from);
        if (!(lengthSquared3(along) > 0.0f))
            continue;
        const S_COLL_RAY ray{withW(from, 0.0f), normalize3(along)};
        CollVector hit, n;
        if (rayCastAabb(hit, n, *bounds, ray)) {
            point = withW(hit, 1.0f);
            return true;
        }
    }
    return false;
}

void S_COLL_BOUNDS_TRIANGLE_SAT::buildContact(CollVector& first, CollVector& second, CollVector* normal) {
    float depth;
    CollVector n;
    uint64_t axis;
    chooseAxis(depth, n, axis);
    if (axis < 3) {
        const int v = getTriangleSupportIndex(*triangle, CollVector(-n.x(), -n.y(), -n.z(), 0.0f));
        const CollVector& vertex = triangle->vertex[v];
        CollVector p = vertex;
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const float x = getComponent(vertex, c);
            if (!(getComponent(bounds->min, c) - COLL_EPSILON < x && x < getComponent(bounds->max, c) + COLL_EPSILON))
                inside = false;
        }
        if (!inside && !castEdgesFromVertex(p, v))
            closestPointOnBounds(*bounds, p, vertex);
        second = p;
        first = sub4(p, scale4(n, depth));
    } else if (axis < kTriangleBoxPlaneAxis) {
        S_COLL_SEGMENT boxEdge;
        for (int c = 0; c < 3; ++c) {
            const float nc = getComponent(n, c);
            if (isWithinAbs(nc, COLL_EPSILON)) {
                getComponent(boxEdge.start, c) = getComponent(bounds->min, c);
                getComponent(boxEdge.end, c) = getComponent(bounds->max, c);
            } else {
                const float at = nc > 0.0f ? getComponent(bounds->max, c) : getComponent(bounds->min, c);
                getComponent(boxEdge.start, c) = at;
                getComponent(boxEdge.end, c) = at;
            }
        }
        boxEdge.start.w() = 0.0f;
        boxEdge.end.w() = 0.0f;
        const int k = int(axis % 3);
        const S_COLL_SEGMENT triangleEdge{withW(triangle->vertex[k], 0.0f), withW(triangle->vertex[(k + 1) % 3], 0.0f)};
        triangleBoxSegmentClosest(first, second, boxEdge, triangleEdge);
    } else {
        getBoundsSupport(*bounds, first, n);
        const S_COLL_PLANE& plane = triangle->plane;
        second = withW(sub3(first, scale3(planeNormal(plane), planeDistance(plane, first))), 0.0f);
    }
    if (normal == nullptr)
        return;
    CollVector unit = withW(normalize3(n), n.w());
    if (!isNearlyEqual(first, second, COLL_EPSILON)) {
        if (!(dot3(sub3(first, second), unit) >= 0.0f))
            negate3(unit);
    } else {
        CollVector centroid;
        getTriangleCentroid(centroid, *triangle);
        const CollVector boxCentre = scale3(add3(bounds->max, bounds->min), 0.5f);
        if (dot3(unit, sub3(boxCentre, centroid)) > 0.0f)
            negate3(unit);
    }
    *normal = unit;
}

bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_TRIANGLE& triangle) {
    return S_COLL_BOUNDS_TRIANGLE(&bounds, &triangle).testOverlap();
}
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_BOUNDS& bounds) {
    return S_COLL_BOUNDS_TRIANGLE(&bounds, &triangle).testOverlap();
}

void makeObbLocalTriangle(S_COLL_TRIANGLE& triangleOut, S_COLL_BOUNDS& boundsOut, const S_COLL_OBB& obb,
                          const S_COLL_TRIANGLE& triangle) {
    triangleOut = triangle;
    for (int i = 0; i < 3; ++i)
        obbPointToLocal(obb, triangleOut.vertex[i], triangle.vertex[i]);
    for (CollVector& v : triangleOut.vertex)
        v.w() = 0.0f;
    planeFromPoints(triangleOut.plane, triangleOut.vertex[0], triangleOut.vertex[1], triangleOut.vertex[2]);
    boundsOut.max = obb.halfExtents;
    boundsOut.min = CollVector(-obb.halfExtents.x(), -obb.halfExtents.y(), -obb.halfExtents.z(), 0.0f);
}

bool testOverlap(const S_COLL_OBB& obb, const S_COLL_TRIANGLE& triangle) {
    S_COLL_TRIANGLE local;
    S_COLL_BOUNDS bounds;
    makeObbLocalTriangle(local, bounds, obb, triangle);
    return S_COLL_BOUNDS_TRIANGLE(&bounds, &local).testOverlap();
}
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_OBB& obb) {
    return testOverlap(obb, triangle);
}

bool getPenetration(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_BOUNDS& bounds,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal) {
    S_COLL_BOUNDS_TRIANGLE_SAT sat(&bounds, &triangle);
    if (!sat.findSeparations())
        return false;
    sat.buildContact(pointOnBox, pointOnTriangle, normal);
    pointOnBox.w() = 1.0f;
    pointOnTriangle.w() = 1.0f;
    return true;
}

bool getPenetration(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_OBB& obb,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal) {
    S_COLL_TRIANGLE local;
    S_COLL_BOUNDS bounds;
    makeObbLocalTriangle(local, bounds, obb, triangle);
    S_COLL_BOUNDS_TRIANGLE_SAT sat(&bounds, &local);
    if (!sat.findSeparations())
        return false;
    CollVector onBox, onTriangle, n;
    sat.buildContact(onBox, onTriangle, &n);
    obbPointToWorld(obb, pointOnBox, withW(onBox, 0.0f));
    obbPointToWorld(obb, pointOnTriangle, withW(onTriangle, 0.0f));
    pointOnBox.w() = 1.0f;
    pointOnTriangle.w() = 1.0f;
    if (normal != nullptr)
        obbDirectionToWorld(obb, *normal, n);
    return true;
}

bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnBox, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_BOUNDS& bounds, CollVector* normal) {
    if (!getPenetration(pointOnBox, pointOnTriangle, bounds, triangle, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}

bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnBox, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_OBB& obb, CollVector* normal) {
    if (!getPenetration(pointOnBox, pointOnTriangle, obb, triangle, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}

void closestPointsBoundsTriangle(CollVector& pointOnBox, CollVector& pointOnTriangle, const S_COLL_BOUNDS& bounds,
                                 const S_COLL_TRIANGLE& triangle) {
    const CollVector c = scale4(add4(bounds.max, bounds.min), 0.5f);
    CollVector t1, b1, t2, b2;
    closestPointOnTriangle(triangle, t1, c);
    closestPointOnBounds(bounds, b1, t1);
    closestPointOnTriangle(triangle, t2, b1);
    closestPointOnBounds(bounds, b2, withW(t2, 0.0f));
    pointOnTriangle = t2;
    pointOnBox = b2;
}

} // namespace vxgl
