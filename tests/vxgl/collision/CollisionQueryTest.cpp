// Tests of the primitive shapes' bounds, point-inside tests, closest points and support mappings,
// with the bands and tie-breaks the callers rely on.
#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionSupport.h"

#include "CollisionTestSupport.h"

#include <cmath>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

// The value h is half the height: the caps sit at y = -h and y = +h about the origin, so the
// defaults span y from -1 to 1.
S_COLL_CYLINDER uprightCylinder(float h = 1.0f, float r = 1.0f) {
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), h, r);
    return c;
}

// Fills the capsule through its cylinder base, so both shapes share axis, half height and radius.
// The round ends reach a radius further: h = 1, r = 0.5 ends at y = 1.5.
S_COLL_CAPSULE uprightCapsule(float h = 1.0f, float r = 1.0f) {
    S_COLL_CAPSULE c;
    static_cast<S_COLL_CYLINDER&>(c) = uprightCylinder(h, r);
    return c;
}

TEST(CollisionBounds, ShapeBoxes) {
    S_COLL_BOUNDS b;
    getSphereBounds(S_COLL_SPHERE{{1, 2, 3, 0}, 0.0f}, b);
    expectNear(b.max, b.min, 0.0f, false); // radius 0: flat on every axis, not widened
    // The segment has no extent in y and z. There the minimum alone is lowered by the epsilon and
    // the maximum stays at 0, while x, with extent 2, is left exact.
    getSegmentBounds(S_COLL_SEGMENT{{0, 0, 0, 0}, {2, 0, 0, 0}}, b);
    expectNear(b.max, CollVector(2, 0, 0, 0), 0.0f, false);
    expectNear(b.min, CollVector(0, -COLL_EPSILON, -COLL_EPSILON, 0), 0.0f, false);
    S_COLL_TRIANGLE t;
    // All three corners have y = 2, and the box stays exactly flat there: triangles do not get the
    // widening that segments do.
    initTriangle(t, CollVector(0, 2, 0, 0), CollVector(1, 2, 5, 0), CollVector(-3, 2, 1, 0));
    getTriangleBounds(t, b);
    EXPECT_EQ(b.max.y(), 2.0f);
    EXPECT_EQ(b.min.y(), 2.0f);
    EXPECT_EQ(b.min.x(), -3.0f);
    EXPECT_EQ(b.max.z(), 5.0f);
    // A cylinder lying along x: the caps' rims bound y and z exactly.
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 2.0f, 0.5f);
    getCylinderBounds(c, b);
    expectNear(b.max, CollVector(2, 0.5f, 0.5f, 0), 1e-6f, false);
    expectNear(b.min, CollVector(-2, -0.5f, -0.5f, 0), 1e-6f, false);
    // The rounded end adds the radius along the axis, 2 + 0.5 = 2.5. Across the axis the extent is
    // the cylinder's.
    getCapsuleBounds(S_COLL_CAPSULE{c}, b);
    expectNear(b.max, CollVector(2.5f, 0.5f, 0.5f, 0), 1e-6f, false);
    S_COLL_OBB o;
    // A quaternion holds the sine and cosine of half the angle, here pi / 8. Unit half extents
    // turned by 45 degrees reach cos 45 + sin 45 = 1.4142 on x, while y, the turning axis, keeps
    // 1.
    initObbFromQuaternion(o, CollVector(0, 0, 0, 0),
                          Quaternion(0, std::sin(0.3926991f), 0, std::cos(0.3926991f)),
                          CollVector(1, 1, 1, 0));
    getObbBounds(o, b);
    EXPECT_NEAR(b.max.x(), std::sqrt(2.0f), 1e-5f); // 45 degrees about y
    EXPECT_NEAR(b.max.y(), 1.0f, 1e-6f);
}

TEST(CollisionBounds, PointInsideTests) {
    // The maximum corner comes first in the initialiser, then the minimum.
    const S_COLL_BOUNDS b{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    // The band outside a face is open: half an epsilon beyond still counts as inside, a full
    // epsilon does not.
    EXPECT_FALSE(isInsideBounds(b, CollVector(1 + COLL_EPSILON, 0, 0, 1)));
    EXPECT_TRUE(isInsideBounds(b, CollVector(1 + 0.5f * COLL_EPSILON, 0, 0, 1)));

    const S_COLL_CYLINDER cylinder = uprightCylinder();
    const S_COLL_CAPSULE capsule = uprightCapsule();
    struct Case {
        CollVector p;
        bool inCylinder, inCapsule;
    };
    // The capsule accepts a distance of exactly the radius from its end centre (0, 1, 0), as at y
    // = 2. The point (0.9, 1.5) is sqrt(0.81 + 0.25) = 1.03 away, so both shapes refuse it. The
    // last case shows that the cylinder's caps have no band as wide as 0.0001.
    const Case cases[] = {
        {{0, 1, 0, 1}, true, true},    // on a cap disc
        {{1, 0.5f, 0, 1}, true, true}, // on the side
        {{0, 2, 0, 1}, false, true},   // radius beyond the cap centre along the axis
        {{0.9f, 1.5f, 0, 1}, false, false}, {{0, 1.0001f, 0, 1}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInsideCylinder(cylinder, c.p), c.inCylinder) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(isInsideCapsule(capsule, c.p), c.inCapsule) << c.p.x() << "," << c.p.y();
    }
    EXPECT_TRUE(isInsideSphere(S_COLL_SPHERE{{0, 0, 0, 0}, 2.0f}, CollVector(0, 2, 0, 1)));

    S_COLL_TRIANGLE t;
    // A right triangle in the plane y = 0 whose long edge is x + z = 1. The point (0.5, 0.5) lies
    // on that edge, and (0.6, 0.6) lies beyond it with a sum of 1.2.
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(0, 0, 1, 0), CollVector(1, 0, 0, 0));
    EXPECT_TRUE(isOnTriangle(t, t.vertex[1]));
    EXPECT_TRUE(isOnTriangle(t, CollVector(0.5f, 0, 0.5f, 1))); // on an edge
    // The point projects inside the triangle, so only its height of 0.002 above the plane gets it
    // refused.
    EXPECT_FALSE(isOnTriangle(t, CollVector(0.2f, 0.002f, 0.2f, 1)));
    EXPECT_FALSE(isInsideTriangleEdges(t, CollVector(0.6f, 0, 0.6f, 1)));

    // A box flat on z accepts the asymmetric band (-2 eps, eps) along it.
    S_COLL_OBB flat;
    initObb(flat, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0),
            CollVector(0, 0, 1, 0), CollVector(1, 1, 0, 0));
    // Accepting -0.002 while refusing -0.0025 holds only for an epsilon above 0.001 and at most
    // 0.00125, so changing the constant beyond that breaks these checks.
    EXPECT_TRUE(isInsideObb(flat, CollVector(0, 0, -0.002f, 1)));
    EXPECT_FALSE(isInsideObb(flat, CollVector(0, 0, 0.002f, 1)));
    EXPECT_FALSE(isInsideObb(flat, CollVector(0, 0, -0.0025f, 1)));
}

TEST(CollisionClosest, PointsOnShapes) {
    CollVector out;
    closestPointOnBounds(S_COLL_BOUNDS{{1, 1, 1, 0}, {-1, -1, -1, 0}}, out, CollVector(0, 0, 0, 1));
    expectNear(out, CollVector(0, 0, 1, 0), 0.0f); // every distance ties: the max-z face
    // A point inside is pushed to its nearest face and keeps its other coordinates: y = -0.9 is
    // 0.1 from a face, x is 0.5 away and z is 1.
    closestPointOnBounds(S_COLL_BOUNDS{{1, 1, 1, 0}, {-1, -1, -1, 0}}, out, CollVector(0.5f, -0.9f, 0, 1));
    expectNear(out, CollVector(0.5f, -1, 0, 0), 0.0f);
    // Outside, each coordinate is clamped on its own: 3 becomes 1, -4 becomes -1, and 0.2 is
    // already in range.
    closestPointOnBounds(S_COLL_BOUNDS{{1, 1, 1, 0}, {-1, -1, -1, 0}}, out, CollVector(3, 0.2f, -4, 1));
    expectNear(out, CollVector(1, 0.2f, -1, 0), 0.0f);

    // At the centre no direction is nearer than another. The result falls back to +x: 1 + 2 = 3.
    closestPointOnSphere(S_COLL_SPHERE{{1, 2, 3, 0}, 2.0f}, out, CollVector(1, 2, 3, 0));
    expectNear(out, CollVector(3, 2, 3, 0));

    CollVector perp;
    // A point on the capsule's axis has no radial direction, so the result must use the one
    // perpendicular() picks. The expected point is built with the same function and follows any
    // change to its choice.
    perpendicular(perp, CollVector(0, 1, 0, 0));
    closestPointOnCapsule(uprightCapsule(1, 0.5f), out, CollVector(0, 0.3f, 0, 0));
    expectNear(out, add3(CollVector(0, 0.3f, 0, 0), scale3(perp, 0.5f)));

    // Inside, nearer to the upper cap plane than to the side: straight up onto the cap.
    closestPointOnCylinder(uprightCylinder(1, 1), out, CollVector(0.2f, 0.9f, 0.1f, 0));
    expectNear(out, CollVector(0.2f, 1, 0.1f, 0));
    // The side is 0.2 away and the cap 0.9, so the point moves outwards and keeps its height.
    closestPointOnCylinder(uprightCylinder(1, 1), out, CollVector(0.8f, 0.1f, 0, 0));
    expectNear(out, CollVector(1, 0.1f, 0, 0));
    // Beyond both the cap and the side, height and radius are both clamped, which lands on the
    // rim.
    closestPointOnCylinder(uprightCylinder(1, 1), out, CollVector(3, 5, 0, 0));
    expectNear(out, CollVector(1, 1, 0, 0));

    // The point projects to -2 along the ray, behind its start, so the parameter is held at 0.
    closestPointOnRay(S_COLL_RAY{{0, 0, 0, 1}, {1, 0, 0, 0}}, out, CollVector(-2, 1, 0, 1));
    expectNear(out, CollVector(0, 0, 0, 1));

    S_COLL_OBB o;
    initObbFromQuaternion(o, CollVector(5, 0, 0, 0), Quaternion(0, 0, 0, 1), CollVector(1, 2, 3, 0));
    closestPointOnObb(o, out, CollVector(8, 1, 0, 1));
    expectNear(out, CollVector(6, 1, 0, 0));
}

TEST(CollisionClosest, TriangleRegions) {
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(2, 0, 0, 0), CollVector(0, 2, 0, 0));
    struct Case {
        CollVector p, expected;
    };
    // One point for each of the triangle's seven regions. For example, (2, 2) projects onto the
    // line x + y = 2 at (1, 1), between b and c, while (3, -1) projects before b on that line and
    // past b on ab, leaving b itself.
    const Case cases[] = {
        {{-1, -1, 1, 0}, {0, 0, 0, 0}},           // vertex a
        {{3, -1, 0, 0}, {2, 0, 0, 0}},            // vertex b
        {{-1, 3, 0, 0}, {0, 2, 0, 0}},            // vertex c
        {{2, 2, 0, 0}, {1, 1, 0, 0}},             // edge bc
        {{-1, 1, 0, 0}, {0, 1, 0, 0}},            // edge ca
        {{1, -1, 0, 0}, {1, 0, 0, 0}},            // edge ab
        {{0.5f, 0.5f, 3, 0}, {0.5f, 0.5f, 0, 0}}, // face
    };
    for (const Case& c : cases) {
        CollVector out;
        closestPointOnTriangle(t, out, c.p);
        expectNear(out, c.expected, 1e-6f, false);
        // Both routines must agree on every region. This one takes the output first, the other
        // takes it after the triangle.
        closestPointOnTriangleByEdges(out, t, c.p);
        expectNear(out, c.expected, 1e-6f, false);
    }
}

TEST(CollisionClosest, SphereMembers) {
    const S_COLL_BOUNDS b{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    // Sentinel values that no correct result can equal, so an output left unwritten can be told
    // from a written one.
    CollVector onBox(9, 9, 9, 9), onSphere(9, 9, 9, 9);
    // The centre inside the box grown by the band: false, nothing written.
    EXPECT_FALSE(getClosestPoints(onBox, onSphere, b, S_COLL_SPHERE{{1.0005f, 0, 0, 0}, 0.5f}));
    expectNear(onBox, CollVector(9, 9, 9, 9), 0.0f);
    // Overlapping without holding the centre: false with both points written.
    EXPECT_FALSE(getClosestPoints(onBox, onSphere, b, S_COLL_SPHERE{{1.3f, 0, 0, 0}, 0.5f}));
    // The points have passed each other: the sphere's reaches 1.3 - 0.5 = 0.8, which is 0.2 behind
    // the box face at 1. Both are written with w = 1 although the shapes were given w = 0.
    expectNear(onBox, CollVector(1, 0, 0, 1));
    expectNear(onSphere, CollVector(0.8f, 0, 0, 1));
    // Separated, and the reversed form exchanges the points.
    CollVector a, c;
    // Outputs follow the order of the shape arguments: the first is on the sphere, at 3 - 1 = 2,
    // and the second on the box top at 1.
    EXPECT_TRUE(getClosestPoints(a, c, S_COLL_SPHERE{{0, 3, 0, 0}, 1.0f}, b));
    expectNear(a, CollVector(0, 2, 0, 1));
    expectNear(c, CollVector(0, 1, 0, 1));
    EXPECT_TRUE(getClosestPoints(c, a, uprightCapsule(1, 0.5f), S_COLL_SPHERE{{3, 0, 0, 0}, 1.0f}));
    expectNear(c, CollVector(0.5f, 0, 0, 1));
    expectNear(a, CollVector(2, 0, 0, 1));
    // The sphere's lowest point is 1.4 - 0.5 = 0.9, below the cap at 1, so this overlaps while the
    // centre is still outside.
    EXPECT_FALSE(getClosestPoints(c, a, uprightCylinder(1, 0.5f), S_COLL_SPHERE{{0, 1.4f, 0, 0}, 0.5f}));
    expectNear(c, CollVector(0, 1, 0, 1));
}

TEST(CollisionSupport, MappingsAndTieBreaks) {
    CollVector out;
    // A zero component selects the minimum side on its axis, so a zero direction gives the minimum
    // corner. The box with axes below follows the same rule on x.
    getBoundsSupport(S_COLL_BOUNDS{{1, 2, 3, 0}, {-1, -2, -3, 0}}, out, CollVector(0, 0, 0, 0));
    expectNear(out, CollVector(-1, -2, -3, 0), 0.0f);
    S_COLL_OBB o;
    initObbFromQuaternion(o, CollVector(0, 0, 0, 0), Quaternion(0, 0, 0, 1), CollVector(1, 2, 3, 0));
    getObbSupport(o, out, CollVector(0, 1, 1, 0));
    expectNear(out, CollVector(-1, 2, 3, 0), 0.0f);

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0));
    // The corners are the unit axes, so each dot product is one component of the direction. A tie
    // with vertex 2 goes to 2, and a tie between 0 and 1 goes to 0. Callers see these indices, so
    // the comparison order matters.
    EXPECT_EQ(getTriangleSupportIndex(t, CollVector(1, 1, 1, 0)), 2);
    EXPECT_EQ(getTriangleSupportIndex(t, CollVector(1, 1, 0, 0)), 0);
    EXPECT_EQ(getTriangleSupportIndex(t, CollVector(0, 1, 0, 0)), 1);

    const S_COLL_CYLINDER c = uprightCylinder(1, 0.5f);
    // Along the axis no rim point is preferred, and the cap centre is returned instead of an
    // arbitrary one.
    getCylinderSupport(c, out, CollVector(0, 1, 0, 0));
    expectNear(out, CollVector(0, 1, 0, 0));
    getCylinderSupport(c, out, CollVector(0, -1, 0, 0));
    expectNear(out, CollVector(0, -1, 0, 0));
    getCylinderSupport(c, out, CollVector(1, 0, 0, 0));
    expectNear(out, CollVector(0.5f, -1, 0, 0)); // g = 0 takes the lower rim
    getCapsuleSupport(uprightCapsule(1, 0.5f), out, CollVector(0, 1, 0, 0));
    expectNear(out, CollVector(0, 1.5f, 0, 0));
    // Both ends are equally far along this direction, and the first one wins.
    getSegmentSupport(S_COLL_SEGMENT{{0, 0, 0, 0}, {1, 0, 0, 0}}, out, CollVector(0, 1, 0, 0));
    expectNear(out, CollVector(0, 0, 0, 0));
}

// The refinement's cylinder support against the general one: the same point up to rounding for
// directions on the caps' side, across the side, on the axis and just off it, on a tilted cylinder
// placed with w = 1; the form for directions of any length gives it for the direction scaled short,
// long and very long (on the axis and 1e-6 off it, the cap centre in every form).
TEST(CollisionSupport, PortalCylinderSupportMatchesTheGeneralOne) {
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0.3f, -1.2f, 2.0f, 1.0f), normalize3(CollVector(1, 2, -0.5f, 0)), 0.8f, 0.35f);
    const CollVector directions[] = {
        CollVector(0, 1, 0, 0),   CollVector(0, -1, 0, 0),      CollVector(1, 0, 0, 0),
        CollVector(-0.3f, 0.2f, 0.9f, 0), c.axis,                 CollVector(-c.axis.x(), -c.axis.y(), -c.axis.z(), 0),
        add3(c.axis, CollVector(0, 0, 1e-6f, 0)), add3(c.axis, CollVector(0.02f, 0, 0, 0)),
        cross(c.axis, CollVector(0, 0, 1, 0)), // g = 0: the lower rim in both
    };
    for (const CollVector& raw : directions) {
        const CollVector d = normalize3(raw);
        CollVector general, portal;
        getCylinderSupport(c, general, d);
        getCylinderPortalSupport(c, portal, d);
        SCOPED_TRACE(testing::Message() << d.x() << " " << d.y() << " " << d.z());
        expectNear(portal, general, 1e-5f);
        // Scaling a direction does not move the farthest point, so the unit direction's result is
        // the reference for every length.
        for (const float length : {0.003f, 7.5f, 4000.0f}) {
            CollVector anyLength;
            getCylinderPortalSupport<true>(c, anyLength, scale3(d, length));
            SCOPED_TRACE(length);
            expectNear(anyLength, general, 1e-5f);
        }
    }
}

TEST(CollisionSupport, Features) {
    // The set is reused by all the calls below, so each one must set the count afresh: it falls
    // from 2 to 1 between the two capsule calls.
    S_COLL_POINT_SET set{};
    // Square to the axis, the whole side line is extreme, so both of its ends are returned, the
    // lower first.
    getCapsuleSupportFeature(uprightCapsule(1, 0.5f), set, CollVector(1, 0, 0, 0));
    ASSERT_EQ(set.count, 2u);
    expectNear(set.points[0], CollVector(0.5f, -1, 0, 0));
    expectNear(set.points[1], CollVector(0.5f, 1, 0, 0));
    getCapsuleSupportFeature(uprightCapsule(1, 0.5f), set, CollVector(0, 1, 0, 0));
    EXPECT_EQ(set.count, 1u);
    expectNear(set.points[0], CollVector(0, 1.5f, 0, 0), 1e-6f, false);
    // This direction leans towards both cap and side, so neither a cap nor a side line is extreme
    // and one rim point remains.
    getCylinderSupportFeature(uprightCylinder(1, 0.5f), set, CollVector(0.6f, 0.8f, 0, 0));
    EXPECT_EQ(set.count, 1u);
    expectNear(set.points[0], CollVector(0.5f, 1, 0, 0));

    getBoundsSupportFace(S_COLL_BOUNDS{{1, 2, 3, 0}, {-1, -2, -3, 0}}, set, CollVector(1, 1, 0, 0));
    ASSERT_EQ(set.count, 4u); // x wins the tie with y; the max face
    // The corners run round the face, one coordinate changing at each step: counter-clockwise seen
    // from outside, in right-handed axes.
    expectNear(set.points[0], CollVector(1, -2, -3, 0), 0.0f, false);
    expectNear(set.points[1], CollVector(1, 2, -3, 0), 0.0f, false);
    expectNear(set.points[2], CollVector(1, 2, 3, 0), 0.0f, false);
    expectNear(set.points[3], CollVector(1, -2, 3, 0), 0.0f, false);

    S_COLL_OBB o;
    initObbFromQuaternion(o, CollVector(0, 0, 0, 0), Quaternion(0, 0, 0, 1), CollVector(1, 2, 3, 0));
    getObbSupportFace(o, set, CollVector(0, -1, 0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(set.points[i].y(), -2.0f);
    expectNear(set.points[0], CollVector(1, -2, 3, 0), 0.0f, false); // F + N + M, N along z, M along x

    // The tie that getSegmentSupport settles by choosing one end is reported here as both ends.
    getSegmentSupportFeature(S_COLL_SEGMENT{{0, 0, 0, 0}, {1, 0, 0, 0}}, set, CollVector(0, 1, 0, 0));
    EXPECT_EQ(set.count, 2u);
    getSphereSupportFeature(S_COLL_SPHERE{{0, 0, 0, 0}, 2}, set, CollVector(0, 0, 1, 0));
    expectNear(set.points[0], CollVector(0, 0, 2, 0));
}

bool hasNan(const CollVector& v) {
    return isNanVector4(v);
}

TEST(CollisionClosest, DegenerateInputsGiveNoNan) {
    CollVector out;
    perpendicular(out, CollVector(0, 0, 0, 0));
    EXPECT_FALSE(hasNan(out));
    getSegmentDirection(out, S_COLL_SEGMENT{{1, 1, 1, 0}, {1, 1, 1, 0}});
    EXPECT_FALSE(hasNan(out));
    // With both ends equal the projection would divide by a squared length of zero. The shared end
    // must come back exactly, hence the zero tolerance.
    closestPointOnSegment(S_COLL_SEGMENT{{1, 1, 1, 0}, {1, 1, 1, 0}}, out, CollVector(5, 0, 0, 1));
    expectNear(out, CollVector(1, 1, 1, 0), 0.0f);
    S_COLL_PLANE plane;
    // The normal has length zero, so plain division would give 0 / 0 for a, b and c.
    normalizePlane(plane, S_COLL_PLANE{0, 0, 0, 3});
    EXPECT_FALSE(isNanVector4(plane.a, plane.b, plane.c, plane.d));
    // Triangles with coinciding corners, a point beside each.
    const CollVector corners[][3] = {
        {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}},
        {{2, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}},
        {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}},
    };
    // The corner sets cover b = c, a = b, a = c and all three equal. Their area is zero, so the
    // plane and the region tests have nothing to divide by. Only the absence of NaN is required,
    // not a particular point.
    for (const auto& c : corners) {
        S_COLL_TRIANGLE t;
        initTriangle(t, c[0], c[1], c[2]);
        for (const CollVector& p :
             {CollVector(1, 1, 0, 1), CollVector(-1, 0, 0, 1), CollVector(3, -1, 2, 1)}) {
            closestPointOnTriangle(t, out, p);
            EXPECT_FALSE(hasNan(out));
            closestPointOnTriangleByEdges(out, t, p);
            EXPECT_FALSE(hasNan(out));
        }
    }
    // Only the radius is set, so no axis is supplied, and the query point at the origin gives no
    // radial direction to fall back on.
    S_COLL_CAPSULE flat{};
    flat.radius = 1.0f;
    closestPointOnCapsule(flat, out, CollVector(0, 0, 0, 0));
    EXPECT_FALSE(hasNan(out));
    EXPECT_FALSE(hasNan(uprightCylinder(0, 0).axis));
}

TEST(CollisionOps, ContactsBitsAndSmallRecords) {
    S_COLL_CONTACT contact{{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 5, 7};
    const S_COLL_CONTACT original = contact;
    // Flipping exchanges the points and the feature numbers and negates the normal, so the contact
    // reads the same with A and B exchanged.
    contact.flip();
    expectNear(contact.pointA, original.pointB, 0.0f);
    EXPECT_EQ(contact.featureA, 7u);
    EXPECT_EQ(contact.normal.y(), -1.0f);
    contact.flip();
    // The comparison is by bytes, so the normal's zeros, which negation turns into -0, must return
    // to +0 on the second flip.
    EXPECT_EQ(std::memcmp(&contact, &original, sizeof contact), 0);
    // A contact is valid when A minus B points along the normal: the dot product is 1 here and -1
    // in the next check.
    EXPECT_TRUE(isValidContact(S_COLL_CONTACT{{0, 1, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0}));
    EXPECT_FALSE(isValidContact(S_COLL_CONTACT{{0, -1, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0}));

    uint64_t word = 0;
    // The index wraps at 32 and the mask is a signed 32-bit value widened to 64 bits. Bit 31
    // therefore also sets the whole upper half, and index 33 sets bit 1, giving 2.
    setBit(word, 31);
    EXPECT_EQ(word, 0xFFFFFFFF80000000ull);
    word = 0;
    setBit(word, 33);
    EXPECT_EQ(word, 2u);
    // The return value is the mask that was applied, not the new word. The word itself changes
    // from 2 to 0.
    EXPECT_EQ(clearBit(word, 1), ~uint64_t(2));
    EXPECT_EQ(word, 0u);

    S_COLL_BOUNDS b{{0, 0, 0, 0}, {2, 4, 6, 0}}; // min above max
    // The centre is the average of the two corners, (1, 2, 3), whichever is larger. Half extents
    // of 1 about it put the corners back in order.
    setBoundsHalfExtents(b, CollVector(1, 1, 1, 0));
    expectNear(b.max, CollVector(2, 3, 4, 0), 0.0f);
    expectNear(b.min, CollVector(0, 1, 2, 0), 0.0f);

    // The comparison with the tolerance is strict: an exact unit vector has error 0, which is not
    // less than 0.
    EXPECT_FALSE(isUnitLength(CollVector(1, 0, 0, 0), 0.0f));
    EXPECT_TRUE(isUnitLength(CollVector(1, 0, 0, 0), 1e-6f));
    // NaN clamps to the lower limit.
    EXPECT_EQ(clampFloat(std::nanf(""), 1, 2), 1.0f);
    EXPECT_EQ(clampFloat(5, 1, 2), 2.0f);
    // Unlike the built-in operator, this comparison is true for NaN, as the negation of "not less"
    // would be.
    EXPECT_TRUE(lessFloat(std::nanf(""), 0.0f));
}

} // namespace
