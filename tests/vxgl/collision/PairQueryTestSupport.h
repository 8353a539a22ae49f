// Shared helpers of the pair-query tests: seeded random shapes of every convex kind, the point
// operations each kind answers (closest surface point, containment), and a brute-force oracle that
// measures two shapes by dense sampling: their distance (from surface samples of each to the other
// shape) and how deep a sample of one lies inside the other.
#pragma once

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/ConvexHull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace pairtest {

using namespace vxgl;

// Points and directions alike carry w = 0 here.
inline CollVector point(float x, float y, float z) {
    return CollVector(x, y, z, 0.0f);
}

// Draws from lo up to but not including hi, rounding aside. The distribution is made afresh for
// each call, so the generator holds all the state that carries over between draws.
inline float uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// The three draws are arguments, and C++ leaves their order open, so one seed can give other
// coordinates with another compiler.
inline CollVector randomPoint(std::mt19937& rng, float extent) {
    return point(uniform(rng, -extent, extent), uniform(rng, -extent, extent), uniform(rng, -extent, extent));
}

inline CollVector randomUnit(std::mt19937& rng) {
    for (;;) {
        const CollVector v = randomPoint(rng, 1.0f);
        const float l = length3(v);
        // Rejecting points outside the unit ball keeps the directions even; points of the whole
        // cube would crowd towards its corners. The lower bound keeps the division away from tiny
        // lengths. About half of the tries pass.
        if (l > 0.1f && l <= 1.0f)
            return scale3(v, 1.0f / l);
    }
}

inline Quaternion randomRotation(std::mt19937& rng) {
    const CollVector axis = randomUnit(rng);
    // Half a turn is enough, since the axis can point either way. A unit axis makes the quaternion
    // unit too, as sin^2 + cos^2 = 1.
    const float angle = uniform(rng, 0.0f, 3.14159265f);
    const float s = std::sin(angle * 0.5f);
    return Quaternion(axis.x() * s, axis.y() * s, axis.z() * s, std::cos(angle * 0.5f));
}

// --- Random shapes about the origin, sized so that about half of the pairs overlap ---

inline void randomShape(std::mt19937& rng, S_COLL_SPHERE& s) {
    s.centre = randomPoint(rng, 1.6f);
    s.radius = uniform(rng, 0.3f, 1.1f);
}
inline void randomShape(std::mt19937& rng, S_COLL_OBB& o) {
    // Half extents of at least 0.2 keep the box from going flat.
    initObbFromQuaternion(o, randomPoint(rng, 1.6f), randomRotation(rng),
                          point(uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 1.0f)));
}
inline void randomShape(std::mt19937& rng, S_COLL_CYLINDER& c) {
    initCylinder(c, randomPoint(rng, 1.6f), randomUnit(rng), uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 0.8f));
}
inline void randomShape(std::mt19937& rng, S_COLL_CAPSULE& c) {
    initCylinder(c, randomPoint(rng, 1.6f), randomUnit(rng), uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 0.8f));
}
inline void randomShape(std::mt19937& rng, S_COLL_TRIANGLE& t) {
    const CollVector c = randomPoint(rng, 1.4f);
    for (;;) {
        const CollVector p0 = add3(c, randomPoint(rng, 1.2f));
        const CollVector p1 = add3(c, randomPoint(rng, 1.2f));
        const CollVector p2 = add3(c, randomPoint(rng, 1.2f));
        // The cross product's length is twice the area, so a triangle of area 0.15 or less is
        // drawn again. Slivers would have no reliable normal.
        if (length3(cross(sub3(p1, p0), sub3(p2, p0))) > 0.3f) {
            initTriangle(t, p0, p1, p2);
            return;
        }
    }
}
inline void randomShape(std::mt19937& rng, S_COLL_SEGMENT& s) {
    const CollVector c = randomPoint(rng, 1.4f);
    // h is half the segment, so the length runs from 0.6 to 2.4 and the ends never coincide.
    const CollVector h = scale3(randomUnit(rng), uniform(rng, 0.3f, 1.2f));
    s.start = withW(sub3(c, h), 0.0f);
    s.end = withW(add3(c, h), 0.0f);
}
inline void randomShape(std::mt19937& rng, S_COLL_BOUNDS& b) {
    const CollVector c = randomPoint(rng, 1.6f);
    const CollVector h = point(uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 1.0f), uniform(rng, 0.2f, 1.0f));
    // h is positive on each axis, so min stays below max.
    b.max = add3(c, h);
    b.min = sub3(c, h);
}
// The hull keeps its data; only its placement is random.
inline void randomShape(std::mt19937& rng, S_COLL_CONVEX_HULL& h) {
    const CollVector t = randomPoint(rng, 1.6f);
    Matrix4::composeRotationTranslation(&h.transform, randomRotation(rng), Vector3(t.x(), t.y(), t.z()));
}

// --- Point operations of each kind ---

inline CollVector closestOn(const S_COLL_SPHERE& s, const CollVector& p) {
    // The closestOn overloads give the templates below one name for each kind's own function. A
    // new kind needs closestOn, contains and centreOf before it can be measured.
    CollVector out;
    closestPointOnSphere(s, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_OBB& o, const CollVector& p) {
    CollVector out;
    closestPointOnObb(o, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_CAPSULE& c, const CollVector& p) {
    CollVector out;
    closestPointOnCapsule(c, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_CYLINDER& c, const CollVector& p) {
    CollVector out;
    closestPointOnCylinder(c, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_TRIANGLE& t, const CollVector& p) {
    CollVector out;
    closestPointOnTriangle(t, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_SEGMENT& s, const CollVector& p) {
    CollVector out;
    closestPointOnSegment(s, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_BOUNDS& b, const CollVector& p) {
    CollVector out;
    closestPointOnBounds(b, out, p);
    return out;
}
inline CollVector closestOn(const S_COLL_CONVEX_HULL& h, const CollVector& p) {
    CollVector out;
    h.getClosestPoint(out, p);
    return out;
}

inline bool contains(const S_COLL_SPHERE& s, const CollVector& p) {
    // Comparing squares avoids the root. A point right on the surface counts as inside, at depth
    // 0.
    return lengthSquared3(sub3(p, s.centre)) <= s.radius * s.radius;
}
inline bool contains(const S_COLL_OBB& o, const CollVector& p) {
    return isInsideObb(o, p);
}
inline bool contains(const S_COLL_CAPSULE& c, const CollVector& p) {
    return isInsideCapsule(c, p);
}
inline bool contains(const S_COLL_CYLINDER& c, const CollVector& p) {
    return isInsideCylinder(c, p);
}
inline bool contains(const S_COLL_TRIANGLE&, const CollVector&) {
    // A triangle or a segment has no interior, so its depth is 0 and its distance comes from the
    // closest point alone.
    return false;
}
inline bool contains(const S_COLL_SEGMENT&, const CollVector&) {
    return false;
}
inline bool contains(const S_COLL_BOUNDS& b, const CollVector& p) {
    return isInsideBounds(b, p);
}
inline bool contains(const S_COLL_CONVEX_HULL& h, const CollVector& p) {
    return h.containsPoint(p);
}

// Distance of p from the shape: 0 inside.
template <class Shape> float distanceTo(const Shape& s, const CollVector& p) {
    // For a unit sphere at the origin, p = (3, 0, 0) gives 2 and p = (0.5, 0, 0) gives 0. Without
    // the containment test the second would give its distance to the surface, 0.5.
    return contains(s, p) ? 0.0f : length3(sub3(closestOn(s, p), p));
}
// How far inside the shape p lies: 0 outside.
template <class Shape> float depthIn(const Shape& s, const CollVector& p) {
    // Relies on closestOn answering a surface point for an inside p as well: in that unit sphere,
    // (0.5, 0, 0) has depth 1 - 0.5 = 0.5.
    return contains(s, p) ? length3(sub3(closestOn(s, p), p)) : 0.0f;
}

inline CollVector centreOf(const S_COLL_SPHERE& s) {
    return s.centre;
}
inline CollVector centreOf(const S_COLL_OBB& o) {
    return o.centre;
}
inline CollVector centreOf(const S_COLL_CYLINDER& c) {
    return c.centre;
}
inline CollVector centreOf(const S_COLL_TRIANGLE& t) {
    CollVector c;
    getTriangleCentroid(c, t);
    return c;
}
inline CollVector centreOf(const S_COLL_SEGMENT& s) {
    return scale3(add3(s.start, s.end), 0.5f);
}
inline CollVector centreOf(const S_COLL_BOUNDS& b) {
    return scale3(add3(b.max, b.min), 0.5f);
}
inline CollVector centreOf(const S_COLL_CONVEX_HULL& h) {
    CollVector c;
    // The hull's origin as placed, not the mean of its vertices; below it serves as the middle of
    // the sampling region.
    getMatrixTranslation(c, h.transform);
    return c;
}

// Surface samples: random points about the shape projected onto it.
template <class Shape> std::vector<CollVector> surfaceSamples(const Shape& s, std::mt19937& rng, int count) {
    std::vector<CollVector> out;
    out.reserve(count);
    // Offsets of up to 1.8 on each axis start both inside and outside the shape. The projected
    // samples are not spread evenly: around a box, for instance, many outside points land on edges
    // and corners.
    const CollVector c = centreOf(s);
    for (int i = 0; i < count; ++i)
        out.push_back(withW(closestOn(s, add3(c, randomPoint(rng, 1.8f))), 0.0f));
    return out;
}

// Sampling bounds the truth from one side: up to rounding, distance is never below the real gap
// and depth never above the real penetration. Two flat shapes that cross can still report a
// distance above 0, since neither contains a point.
struct Oracle {
    // Smallest sampled distance between the shapes (0 when a sample of one lies in the other).
    float distance = 1e30f;
    // Deepest a sample of one lies inside the other.
    float depth = 0.0f;
};

// Both directions are needed: with a small sphere deep in a large box, only the sphere's samples
// lie inside the other shape. The call moves rng on, so count also affects what the caller draws
// next.
template <class A, class B> Oracle measure(const A& a, const B& b, std::mt19937& rng, int count = 3000) {
    Oracle o;
    const std::vector<CollVector> onA = surfaceSamples(a, rng, count);
    const std::vector<CollVector> onB = surfaceSamples(b, rng, count);
    for (const CollVector& p : onA) {
        // Each sample is measured against the other shape itself, not against its samples, so the
        // sampling error comes from one side only.
        o.distance = std::min(o.distance, distanceTo(b, p));
        o.depth = std::max(o.depth, depthIn(b, p));
    }
    for (const CollVector& p : onB) {
        o.distance = std::min(o.distance, distanceTo(a, p));
        o.depth = std::max(o.depth, depthIn(a, p));
    }
    return o;
}

} // namespace pairtest
