// Worked cases of the capsule pair queries: a core through a box leaving by a face, a capsule lying
// on a box face, crossing and coincident cores, a core touching a segment, and cores of zero length
// (a sphere), where a missing direction must not turn into NaN.
#include "vxgl/collision/CapsulePairQueries.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::expectNear;
using collisiontest::isFinite3;

S_COLL_CAPSULE capsuleOf(const CollVector& centre, const CollVector& axis, float h, float r) {
    S_COLL_CAPSULE c;
    initCylinder(c, centre, axis, h, r);
    return c;
}

const S_COLL_BOUNDS kUnitBox{CollVector(1, 1, 1, 0), CollVector(-1, -1, -1, 0)};

TEST(CollisionCapsulePair, CoreThroughABoxLeavesByAFace) {
    // Core along x from x = 0.5 to 2.5 at y = 0.9: the +y face is the nearest way out.
    const S_COLL_CAPSULE c = capsuleOf(CollVector(1.5f, 0.9f, 0, 0), CollVector(1, 0, 0, 0), 1.0f, 0.2f);
    CollVector p(9, 9, 9, 9), q(9, 9, 9, 9), n;
    EXPECT_FALSE(getClosestPoints(p, q, kUnitBox, c));
    EXPECT_TRUE(equals(p, CollVector(9, 9, 9, 9)));
    EXPECT_TRUE(testOverlap(kUnitBox, c));
    ASSERT_TRUE(getPenetration(p, q, kUnitBox, c, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    EXPECT_NEAR(p.y(), 1.0f, 1e-5f);
    // The capsule's point is the core point pushed by the radius against the normal.
    EXPECT_NEAR(q.y(), 0.9f - 0.2f, 1e-5f);
}

TEST(CollisionCapsulePair, CapsuleLyingOnAFace) {
    const S_COLL_CAPSULE c = capsuleOf(CollVector(0, 1.0f + 0.5f - 0.01f, 0, 0), CollVector(0, 0, 1, 0), 0.5f, 0.5f);
    CollVector onBox, onCapsule, n;
    ASSERT_TRUE(getPenetration(onBox, onCapsule, kUnitBox, c, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    EXPECT_NEAR(onBox.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(onCapsule.y(), 0.99f, 1e-5f);
    // Reversed.
    CollVector ra, rb, rn;
    ASSERT_TRUE(getPenetration(ra, rb, c, kUnitBox, &rn));
    EXPECT_TRUE(equals(ra, onCapsule) && equals(rb, onBox));
    expectNear(rn, CollVector(0, -1, 0, 0));
}

TEST(CollisionCapsulePair, CrossingAndCoincidentCores) {
    const S_COLL_CAPSULE a = capsuleOf(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 1.0f, 0.3f);
    const S_COLL_CAPSULE b = capsuleOf(CollVector(0, 0, 0, 0), CollVector(0, 0, 1, 0), 1.0f, 0.2f);
    CollVector p, q, n;
    ASSERT_TRUE(getPenetration(p, q, a, b, &n));
    // The cores cross at the origin: the normal is minus the cross product of the axes.
    expectNear(n, CollVector(0, 1, 0, 0));
    expectNear(p, CollVector(0, 0.3f, 0, 1));
    expectNear(q, CollVector(0, -0.2f, 0, 1));

    const S_COLL_CAPSULE same = capsuleOf(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 0.5f, 0.2f);
    ASSERT_TRUE(getPenetration(p, q, a, same, &n));
    EXPECT_TRUE(isFinite3(n) && isFinite3(p) && isFinite3(q));
    EXPECT_NEAR(length3(n), 1.0f, 1e-5f);
    EXPECT_NEAR(dot3(n, a.axis), 0.0f, 1e-6f);
}

TEST(CollisionCapsulePair, CoreTouchingASegmentIsNeverApart) {
    const S_COLL_SEGMENT crossing{CollVector(0, -1, 0, 0), CollVector(0, 1, 0, 0)};
    const S_COLL_SEGMENT parallel{CollVector(-0.5f, 0, 0, 0), CollVector(0.5f, 0, 0, 0)};
    for (float r : {0.0f, 0.001f, 1.0f}) {
        const S_COLL_CAPSULE c = capsuleOf(CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), 1.0f, r);
        CollVector p, q, n;
        EXPECT_FALSE(getClosestPoints(p, q, c, crossing)) << r;
        EXPECT_TRUE(testOverlap(c, crossing)) << r;
        // Parallel touching cores have no cross product: a direction across the axis stands in.
        ASSERT_TRUE(getPenetration(p, q, c, parallel, &n)) << r;
        EXPECT_TRUE(isFinite3(n) && isFinite3(p)) << r;
        EXPECT_NEAR(dot3(n, c.axis), 0.0f, 1e-6f);
    }
}

TEST(CollisionCapsulePair, ZeroLengthCoreIsASphere) {
    const S_COLL_CAPSULE a = capsuleOf(CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 0.0f, 0.5f);
    const S_COLL_CAPSULE b = capsuleOf(CollVector(2, 0, 0, 0), CollVector(0, 1, 0, 0), 0.0f, 0.5f);
    CollVector p, q, n;
    ASSERT_TRUE(getClosestPoints(p, q, a, b));
    expectNear(p, CollVector(0.5f, 0, 0, 1));
    expectNear(q, CollVector(1.5f, 0, 0, 1));

    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(-1, 0, -1, 0), CollVector(0, 0, 1, 0), CollVector(1, 0, -1, 0));
    const S_COLL_CAPSULE above = capsuleOf(CollVector(0, 1, 0, 0), CollVector(0, 1, 0, 0), 0.0f, 0.5f);
    ASSERT_TRUE(getClosestPoints(p, q, t, above));
    expectNear(p, CollVector(0, 0, 0, 1));
    expectNear(q, CollVector(0, 0.5f, 0, 1));
    const S_COLL_CAPSULE sunk = capsuleOf(CollVector(0, 0.3f, 0, 0), CollVector(0, 1, 0, 0), 0.0f, 0.5f);
    ASSERT_TRUE(getPenetration(p, q, t, sunk, &n));
    EXPECT_TRUE(isFinite3(n) && isFinite3(q));
    expectNear(n, CollVector(0, 1, 0, 0));
}

TEST(CollisionCapsulePair, APairRecordHoldsTheCoreAndAnswersAsTheFreeForms) {
    const S_COLL_CAPSULE c = capsuleOf(CollVector(1.5f, 0.9f, 0, 0), CollVector(1, 0, 0, 0), 1.0f, 0.2f);
    const S_COLL_CAPSULE_PAIR<S_COLL_BOUNDS> pair(kUnitBox, c);
    expectNear(pair.core.start, CollVector(0.5f, 0.9f, 0, 0));
    expectNear(pair.core.end, CollVector(2.5f, 0.9f, 0, 0));
    CollVector p, q, n, fp, fq, fn;
    ASSERT_EQ(pair.getPenetration(p, q, &n), getPenetration(fp, fq, kUnitBox, c, &fn));
    EXPECT_TRUE(equals(p, fp) && equals(q, fq) && equals(n, fn));
    EXPECT_EQ(pair.testOverlap(), testOverlap(kUnitBox, c));

    const S_COLL_CAPSULE apart = capsuleOf(CollVector(0, 3, 0, 0), CollVector(0, 0, 1, 0), 0.5f, 0.5f);
    const S_COLL_CAPSULE_PAIR<S_COLL_BOUNDS> far(kUnitBox, apart);
    ASSERT_TRUE(far.getClosestPoints(p, q));
    EXPECT_NEAR(p.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(q.y(), 2.5f, 1e-5f);
    EXPECT_FALSE(far.testOverlap());
}

} // namespace
