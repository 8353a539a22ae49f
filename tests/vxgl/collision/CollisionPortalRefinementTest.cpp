// Tests of the portal refinement and its support callbacks: the query counts of the closest-point
// walk, outputs left alone on false, the interior-point nudge for shapes sharing a centre, the origin
// on the segment p0-p1, contact depth and normal against two spheres, damaged input that must end,
// and the callback classes' own answers.
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/PortalRefinement.h"

#include "CollisionTestSupport.h"

#include <cstring>
#include <limits>

namespace {

using namespace vxgl;
using collisiontest::expectNear;

// A sphere seen through a callback that counts what it is asked.
class CountingSphereSupport final : public CCollisionSupport {
public:
    explicit CountingSphereSupport(const S_COLL_SPHERE& s) : m_inner(s) {}
    void getCenter(CollVector& out) const override { m_inner.getCenter(out); }
    void getSupport(CollVector& out, const CollVector& d, uint32_t& feature) const override {
        ++supports;
        m_inner.getSupport(out, d, feature);
    }
    void getClosestPoint(CollVector& out, const CollVector& p) const override {
        ++closests;
        m_inner.getClosestPoint(out, p);
    }
    mutable int supports = 0;
    mutable int closests = 0;

private:
    CCollisionSupportSphere m_inner;
};

S_COLL_SPHERE sphereAt(float x, float y, float z, float r) {
    return S_COLL_SPHERE{CollVector(x, y, z, 0.0f), r};
}

TEST(CollisionPortalRefinement, SeparatedShapesGiveFalseAndTheClosestWalkMakesItsQueries) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(3, 0.5f, 0, 1);
    const CollVector untouched(9, 9, 9, 9);

    CountingSphereSupport sa(a), sb(b);
    S_COLL_MPR_STATE intersect(sa, sb);
    intersect.pointA = intersect.pointB = untouched;
    EXPECT_FALSE(mprIntersect(intersect));
    const int supportsOfIntersect = sb.supports;
    EXPECT_EQ(sa.closests + sb.closests, 0);

    S_COLL_MPR_STATE penetration(sa, sb);
    penetration.pointA = penetration.pointB = untouched;
    CollVector normal = untouched;
    EXPECT_FALSE(mprPenetration(penetration, &normal));
    EXPECT_TRUE(equals(penetration.pointA, untouched) && equals(penetration.pointB, untouched));
    EXPECT_TRUE(equals(normal, untouched));

    CountingSphereSupport ca(a), cb(b);
    S_COLL_MPR_STATE closest(ca, cb);
    ASSERT_TRUE(mprClosestPoints(closest));
    EXPECT_EQ(cb.supports, supportsOfIntersect + 1);
    EXPECT_EQ(ca.closests + cb.closests, 7);
    EXPECT_EQ(ca.closests, 4);
    // Spheres converge at once: the points are the surface points facing each other.
    const CollVector dir = normalize3(CollVector(3, 0.5f, 0, 0));
    expectNear(closest.pointA, scale3(dir, 1.0f), 1e-4f, false);
    expectNear(closest.pointB, sub3(CollVector(3, 0.5f, 0, 0), dir), 1e-4f, false);
}

TEST(CollisionPortalRefinement, OverlappingShapesLeaveTheClosestPointsAlone) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1.2f, 0.3f, 0.1f, 1);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    const CollVector untouched(9, 9, 9, 9);
    state.pointA = state.pointB = untouched;
    EXPECT_FALSE(mprClosestPoints(state));
    EXPECT_TRUE(equals(state.pointA, untouched) && equals(state.pointB, untouched));
}

TEST(CollisionPortalRefinement, SharedCentresNudgeTheInteriorPoint) {
    const S_COLL_SPHERE a = sphereAt(1, 2, 3, 1), b = sphereAt(1, 2, 3, 0.5f);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    EXPECT_TRUE(equals(state.diff[0], CollVector(1e-5f, 0, 0, 0)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(state.featureA[i], 0xFFFFFFFFu);
    EXPECT_TRUE(mprIntersect(state));
    S_COLL_MPR_STATE contact(sa, sb);
    CollVector normal;
    EXPECT_TRUE(mprPenetration(contact, &normal));
    EXPECT_NEAR(length3(normal), 1.0f, 1e-5f);
}

TEST(CollisionPortalRefinement, OriginOnTheFirstSegmentAnswersFromTheFirstSupportPoints) {
    // Centres on the x axis: the first support points already straddle the origin.
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1, 0, 0, 1);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    CollVector normal;
    ASSERT_TRUE(mprPenetration(state, &normal));
    EXPECT_TRUE(state.hit);
    expectNear(state.pointA, CollVector(1, 0, 0, 0));
    expectNear(state.pointB, CollVector(0, 0, 0, 0));
    expectNear(normal, CollVector(1, 0, 0, 0));

    // Support points within COLL_EPSILON of each other give the up vector.
    const S_COLL_SPHERE grazing = sphereAt(2.0f - 1e-4f, 0, 0, 1);
    const CCollisionSupportSphere sg(grazing);
    S_COLL_MPR_STATE touching(sa, sg);
    ASSERT_TRUE(mprPenetration(touching, &normal));
    expectNear(normal, CollVector(0, 1, 0, 0));
}

TEST(CollisionPortalRefinement, ContactDepthAndNormalOfTwoSpheres) {
    const S_COLL_SPHERE a = sphereAt(0, 0, 0, 1), b = sphereAt(1.2f, 0.5f, 0.3f, 0.8f);
    const CCollisionSupportSphere sa(a), sb(b);
    S_COLL_MPR_STATE state(sa, sb);
    CollVector normal(5, 5, 5, 5);
    ASSERT_TRUE(mprPenetration(state, &normal));
    const CollVector centres = CollVector(1.2f, 0.5f, 0.3f, 0);
    const float depth = 1.8f - length3(centres);
    EXPECT_EQ(normal.w(), 0.0f);
    EXPECT_NEAR(length3(normal), 1.0f, 1e-5f);
    expectNear(normal, normalize3(centres), 2e-3f, false);
    EXPECT_NEAR(length3(sub3(state.pointA, state.pointB)), depth, 2e-3f);
}

// A sphere sunk into a capsule's rounded end: the shallowest way out is along the line from the
// end point of the capsule's core through the sphere's centre, which the line between the centres
// misses, so only the restarted passes along the portal normals reach it. Depth: the two radii less
// that distance.
TEST(CollisionPortalRefinement, RestartsReachTheShallowestDirection) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 1.0f);
    const CCollisionSupportCapsule capsuleSupport(capsule);
    const CollVector centres[] = {CollVector(0.3f, 1.4f, 0, 0), CollVector(-0.5f, -1.2f, 0.4f, 0),
                                  CollVector(0.2f, 1.1f, -0.6f, 0), CollVector(0.05f, -1.6f, 0.1f, 0)};
    for (const CollVector& centre : centres) {
        SCOPED_TRACE(testing::Message() << centre.x() << " " << centre.y() << " " << centre.z());
        const S_COLL_SPHERE sphere{centre, 0.25f};
        const CCollisionSupportSphere sphereSupport(sphere);
        const CollVector out = sub3(centre, CollVector(0, centre.y() > 0 ? 1.0f : -1.0f, 0, 0));
        CollVector onCapsule, onSphere, normal;
        ASSERT_TRUE(getPenetrationBySupport(onCapsule, onSphere, capsuleSupport, sphereSupport, &normal));
        EXPECT_NEAR(length3(sub3(onSphere, onCapsule)), 1.25f - length3(out), 2e-3f);
        EXPECT_GT(std::fabs(dot3(normal, normalize3(out))), 0.999f);
    }
}

TEST(CollisionPortalRefinement, DamagedInputEndsWithoutAnAnswer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const S_COLL_SPHERE a = sphereAt(nan, 0, 0, 1), b = sphereAt(0.5f, 0, 0, 1);
    CountingSphereSupport sa(a), sb(b);
    S_COLL_MPR_STATE s1(sa, sb), s2(sa, sb), s3(sa, sb);
    CollVector normal(5, 5, 5, 5);
    EXPECT_FALSE(mprIntersect(s1));
    EXPECT_FALSE(mprPenetration(s2, &normal));
    EXPECT_TRUE(equals(normal, CollVector(5, 5, 5, 5)));
    mprClosestPoints(s3);
    // Every stage is bounded; a damaged shape is given up on at the first support step.
    EXPECT_LE(sb.supports, 4);

    // Two flat shapes in one plane make degenerate portals over and over: the restarts are bounded.
    S_COLL_TRIANGLE t1, t2;
    initTriangle(t1, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 0, 1, 0));
    initTriangle(t2, CollVector(0.2f, 0, 0.2f, 0), CollVector(1.2f, 0, 0.2f, 0), CollVector(0.2f, 0, 1.2f, 0));
    const CCollisionSupportTriangle c1(t1), c2(t2);
    S_COLL_MPR_STATE flat(c1, c2);
    const bool overlap = mprIntersect(flat);
    CollVector p, q;
    EXPECT_EQ(getPenetrationBySupport(p, q, c1, c2, &normal), overlap);
}

TEST(CollisionPortalRefinement, AFalseAnswerAfterTheLastPortalLeavesTheNormalAlone) {
    // A segment and a triangle sharing one end point: the refinement ends on a portal without the
    // origin, and the contact it computes there must not reach the caller's normal.
    const S_COLL_SEGMENT segment{CollVector(-0.5f, -1, 0, 0), CollVector(0, 1, 0.5f, 0)};
    S_COLL_TRIANGLE triangle;
    initTriangle(triangle, CollVector(0, 0.5f, 0, 0), CollVector(-0.5f, -1, 0, 0), CollVector(0.5f, 1, -1, 0));
    const CCollisionSupportSegment a(segment);
    const CCollisionSupportTriangle b(triangle);
    S_COLL_MPR_STATE state(a, b);
    CollVector normal(5, 5, 5, 5);
    EXPECT_FALSE(mprPenetration(state, &normal));
    EXPECT_TRUE(equals(normal, CollVector(5, 5, 5, 5)));
}

TEST(CollisionPortalRefinement, CallbackAnswers) {
    const S_COLL_SPHERE s{CollVector(1, 2, 3, 0.5f), 2.0f};
    const CCollisionSupportSphere sphere(s);
    CollVector out;
    uint32_t feature = 77;
    sphere.getSupport(out, CollVector(0, 1, 0, 0), feature);
    EXPECT_TRUE(equals(out, CollVector(1, 4, 3, 0.5f)));
    EXPECT_EQ(feature, 77u);

    S_COLL_SEGMENT seg{CollVector(0, 0, 0, 0), CollVector(2, 4, 6, 2)};
    CCollisionSupportSegment segment(seg);
    segment.getCenter(out);
    EXPECT_TRUE(equals(out, CollVector(1, 2, 3, 1)));

    // A triangle of one point is that point for every question.
    S_COLL_TRIANGLE point;
    initTriangle(point, CollVector(1, 1, 1, 0), CollVector(1, 1, 1, 0), CollVector(1, 1, 1, 0));
    const CCollisionSupportTriangle triangle(point);
    triangle.getCenter(out);
    expectNear(out, CollVector(1, 1, 1, 0));
    triangle.getSupport(out, CollVector(0, 0, 1, 0), feature);
    expectNear(out, CollVector(1, 1, 1, 0));

    // The base class answers nothing.
    const CCollisionSupport base;
    out = CollVector(3, 3, 3, 3);
    base.getCenter(out);
    base.getSupport(out, CollVector(1, 0, 0, 0), feature);
    base.getClosestPoint(out, CollVector(0, 0, 0, 0));
    EXPECT_TRUE(equals(out, CollVector(3, 3, 3, 3)));
}

TEST(CollisionPortalRefinement, PointTriangleAgainstACylinder) {
    S_COLL_CYLINDER cylinder;
    initCylinder(cylinder, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    S_COLL_TRIANGLE inside, outside;
    initTriangle(inside, CollVector(0.2f, 0.3f, 0, 0), CollVector(0.2f, 0.3f, 0, 0), CollVector(0.2f, 0.3f, 0, 0));
    initTriangle(outside, CollVector(2, 0.3f, 0, 0), CollVector(2, 0.3f, 0, 0), CollVector(2, 0.3f, 0, 0));
    EXPECT_TRUE(testOverlap(inside, cylinder));
    EXPECT_FALSE(testOverlap(outside, cylinder));
    CollVector onTriangle, onCylinder;
    ASSERT_TRUE(getClosestPoints(onTriangle, onCylinder, outside, cylinder));
    expectNear(onTriangle, CollVector(2, 0.3f, 0, 1), 1e-4f);
    expectNear(onCylinder, CollVector(0.5f, 0.3f, 0, 1), 1e-3f);
}

TEST(CollisionPortalRefinement, CylinderEndOnAgainstASide) {
    S_COLL_CYLINDER lying, standing;
    initCylinder(lying, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 2.0f, 0.5f);
    // Its bottom cap 0.1 into the lying cylinder's side.
    initCylinder(standing, CollVector(0.3f, 1.4f, 0, 0), CollVector(0, 1, 0, 0), 1.0f, 0.3f);
    CollVector a, b, n, ra, rb, rn;
    ASSERT_TRUE(getPenetration(a, b, lying, standing, &n));
    EXPECT_GT(n.y(), 0.9f);
    EXPECT_NEAR(length3(sub3(a, b)), 0.1f, 0.02f);
    // Both are cylinders, so the exchanged call runs the refinement the other way round: the same
    // contact up to the support mapping's tie-breaks.
    ASSERT_TRUE(getPenetration(rb, ra, standing, lying, &rn));
    expectNear(ra, a, 5e-3f);
    expectNear(rb, b, 5e-3f);
    expectNear(rn, CollVector(-n.x(), -n.y(), -n.z(), n.w()), 5e-3f);
}

} // namespace
