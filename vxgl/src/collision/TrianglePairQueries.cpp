// Triangle against triangle: intersection, contact and approximate closest points.
#include "vxgl/collision/TrianglePairQueries.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/SegmentTriangle.h"

#include <cfloat>

namespace vxgl {

namespace {

CollVector trianglePairCentroid(const S_COLL_TRIANGLE& t) {
    return scale4(add4(add4(t.vertex[0], t.vertex[1]), t.vertex[2]), COLL_ONE_THIRD);
}

// Level of a cut point against the first triangle's inward edge normals: how many edge tests, in
// order, it passes before the first failure.
int trianglePairLevel(const CollVector& p, const S_COLL_TRIANGLE& t, const CollVector m[3]) {
    int level = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(dot3(sub3(p, t.vertex[i]), m[i]) >= 0.0f))
            break;
        level = i + 1;
    }
    return level;
}

} // namespace

bool S_COLL_TRIANGLE_PAIR::testPlanes() {
    float dp[3], dq[3];
    for (int i = 0; i < 3; ++i)
        dp[i] = planeDistance(second->plane, first->vertex[i]);
    if (dp[1] * dp[0] > 0.0f && dp[2] * dp[0] > 0.0f)
        return false;
    for (int i = 0; i < 3; ++i)
        dq[i] = planeDistance(first->plane, second->vertex[i]);
    if (dq[1] * dq[0] > 0.0f && dq[2] * dq[0] > 0.0f)
        return false;
    for (int i = 0; i < 3; ++i) {
        distance[i] = dp[i];
        distance[3 + i] = dq[i];
    }
    return true;
}

int S_COLL_TRIANGLE_PAIR::cutByPlane(CollVector points[3], int which) const {
    const S_COLL_TRIANGLE& t = which == 0 ? *first : *second;
    const float* d = which == 0 ? distance : distance + 3;
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        const float b = d[k], c = d[next];
        if (b * c >= 0.0f || std::isnan(b * c)) {
            if (b == 0.0f || std::isnan(b))
                points[count++] = t.vertex[k];
            continue;
        }
        const float s = -b / (c - b);
        const CollVector& p = t.vertex[k];
        const CollVector& q = t.vertex[next];
        points[count++] = CollVector((1.0f - s) * p.x() + s * q.x(), (1.0f - s) * p.y() + s * q.y(),
                                     (1.0f - s) * p.z() + s * q.z(), 0.0f);
    }
    return count;
}

bool S_COLL_TRIANGLE_PAIR::overlap() {
    if (!testPlanes())
        return false;
    const S_COLL_TRIANGLE& t = *first;
    const CollVector n = planeNormal(t.plane);
    const CollVector m[3] = {cross(n, sub3(t.vertex[1], t.vertex[0])), cross(n, sub3(t.vertex[2], t.vertex[1])),
                             cross(n, sub3(t.vertex[0], t.vertex[2]))};
    CollVector cut[3];
    const int count = cutByPlane(cut, 1);
    if (count == 0)
        return false;
    const int first = trianglePairLevel(cut[0], t, m);
    const int second = count > 1 ? trianglePairLevel(cut[1], t, m) : 0;
    return first != second || first == 3;
}

bool S_COLL_TRIANGLE_PAIR::closestPoints(CollVector& pointOnFirst, CollVector& pointOnSecond) {
    if (overlap())
        return false;
    const CollVector d = sub4(trianglePairCentroid(*second), trianglePairCentroid(*first));
    CollVector s, t1, a, b;
    getTriangleSupport(*first, s, d);
    closestPointOnTriangle(*second, t1, s);
    closestPointOnTriangle(*first, a, t1);
    closestPointOnTriangle(*second, b, a);
    pointOnFirst = withW(a, 1.0f);
    pointOnSecond = withW(b, 1.0f);
    return true;
}

float triangleAxisSeparation(const S_COLL_TRIANGLE& first, const S_COLL_TRIANGLE& second,
                             const CollVector& firstCentroid, const CollVector& secondCentroid,
                             const CollVector& centroidDifference, CollVector& axis) {
    if (!(dot3(axis, centroidDifference) >= 0.0f))
        negate3(axis);
    CollVector s1, s2;
    getTriangleSupport(first, s1, CollVector(-axis.x(), -axis.y(), -axis.z(), axis.w()));
    getTriangleSupport(second, s2, axis);
    return std::fabs(dot3(axis, centroidDifference)) -
           (std::fabs(dot3(axis, sub3(s1, firstCentroid))) + std::fabs(dot3(axis, sub3(s2, secondCentroid))));
}

bool testOverlap(const S_COLL_TRIANGLE& first, const S_COLL_TRIANGLE& second) {
    S_COLL_TRIANGLE_PAIR pair(&first, &second);
    return pair.overlap();
}

bool getClosestPoints(CollVector& pointOnFirst, CollVector& pointOnSecond, const S_COLL_TRIANGLE& first,
                      const S_COLL_TRIANGLE& second) {
    S_COLL_TRIANGLE_PAIR pair(&first, &second);
    return pair.closestPoints(pointOnFirst, pointOnSecond);
}

bool getPenetration(CollVector& pointOnFirst, CollVector& pointOnSecond, const S_COLL_TRIANGLE& first,
                    const S_COLL_TRIANGLE& second, CollVector* normal) {
    const CollVector c1 = trianglePairCentroid(first);
    const CollVector c2 = trianglePairCentroid(second);
    const CollVector d = sub4(c1, c2);

    // -1 no axis yet, 0 and 1 the plane normals, 2 + i edge pair i.
    int best = -1;
    float bestValue = -FLT_MAX;
    CollVector bestAxis(0.0f, 1.0f, 0.0f, 0.0f);

    CollVector axis = withW(planeNormal(first.plane), 0.0f);
    float v = triangleAxisSeparation(first, second, c1, c2, d, axis);
    if (v > 0.0f)
        return false;
    if (v > -FLT_MAX) {
        best = 0;
        bestValue = v;
        bestAxis = axis;
    }
    axis = withW(planeNormal(second.plane), 0.0f);
    v = triangleAxisSeparation(first, second, c1, c2, d, axis);
    if (v > 0.0f)
        return false;
    if (bestValue < v) {
        best = 1;
        bestValue = v;
        bestAxis = axis;
    }
    for (int i = 0; i < 9; ++i) {
        const int j = i / 3, k = i % 3;
        const CollVector e1 = sub3(first.vertex[(j + 1) % 3], first.vertex[j]);
        const CollVector e2 = sub3(second.vertex[(k + 1) % 3], second.vertex[k]);
        axis = cross(e1, e2);
        if (isWithinAbs(axis.x(), COLL_EPSILON) && isWithinAbs(axis.y(), COLL_EPSILON) &&
            isWithinAbs(axis.z(), COLL_EPSILON))
            continue;
        axis = normalize3(axis);
        v = triangleAxisSeparation(first, second, c1, c2, d, axis);
        if (v > 0.0f)
            return false;
        if (bestValue < v) {
            best = 2 + i;
            bestValue = v * kTriangleEdgeAxisBias;
            bestAxis = axis;
        }
    }
    // Every axis value NaN (damaged coordinates): no contact can be named.
    if (best < 0)
        return false;

    CollVector onFirst, onSecond;
    if (best < 2) {
        // The incident triangle's vertex farthest along minus the axis, whichever normal won.
        const CollVector down(-bestAxis.x(), -bestAxis.y(), -bestAxis.z(), 0.0f);
        const S_COLL_TRIANGLE& face = best == 0 ? first : second;
        const S_COLL_TRIANGLE& incident = best == 0 ? second : first;
        CollVector vertex;
        getTriangleSupport(incident, vertex, down);
        const CollVector projected =
            sub3(vertex, scale3(planeNormal(face.plane), planeDistance(face.plane, vertex)), vertex.w());
        onFirst = best == 0 ? projected : vertex;
        onSecond = best == 0 ? vertex : projected;
    } else {
        const int j = (best - 2) / 3, k = (best - 2) % 3;
        const S_COLL_SEGMENT s1{withW(first.vertex[j], 0.0f), withW(first.vertex[(j + 1) % 3], 0.0f)};
        const S_COLL_SEGMENT s2{withW(second.vertex[k], 0.0f), withW(second.vertex[(k + 1) % 3], 0.0f)};
        getClosestPoints(onFirst, onSecond, s1, s2);
    }
    pointOnFirst = withW(onFirst, 1.0f);
    pointOnSecond = withW(onSecond, 1.0f);
    if (normal != nullptr) {
        CollVector n = withW(bestAxis, 0.0f);
        if (dot3(n, sub3(c1, c2)) > 0.0f)
            negate3(n);
        *normal = n;
    }
    return true;
}

} // namespace vxgl
