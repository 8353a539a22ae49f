// Worked cases of the box-shaped pairs: a segment against a bounds record and an oriented box (exact
// touching, the axis band that leaves out a cross axis, the deeper end point, flat and axis-aligned
// oriented boxes, a point segment), a cylinder against a box (standing on it, just above it, centred
// in it) and box pairs (the tie order of the push axis, touching boxes, face contacts).
#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CylinderBoxQueries.h"
#include "vxgl/collision/SegmentBoxQueries.h"
#include "vxgl/collision/ShapePair.h"

#include "CollisionTestSupport.h"

#include <cfloat>

namespace {

using namespace vxgl;
using collisiontest::expectNear;
using collisiontest::isFinite3;

const S_COLL_BOUNDS kBox{CollVector(1, 1, 1, 0), CollVector(-1, -1, -1, 0)};

S_COLL_OBB axisBox(const CollVector& centre, const CollVector& half) {
    S_COLL_OBB o;
    initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
    return o;
}

TEST(CollisionSegmentBox, TouchingAFaceOverlaps) {
    const S_COLL_SEGMENT seg{CollVector(1, -0.5f, 0, 0), CollVector(1, 0.5f, 0, 0)};
    S_COLL_SEGMENT_BOX_TEST test(kBox, seg);
    EXPECT_TRUE(test.computeSeparation());
    EXPECT_EQ(test.separation[0], 0.0f);
    EXPECT_TRUE(testOverlap(kBox, seg));
}

TEST(CollisionSegmentBox, TheAxisBandLeavesOutTheCrossAxisOfADominantDirection) {
    struct Case {
        CollVector halfVector;
        int disabled; // cross axis set aside, -1 for none
    };
    const Case cases[] = {
        {CollVector(1, 0, 0, 0), 3},
        {CollVector(0.95f, 0.3122f, 0, 0), 3},    // |h.x| / |h| = 0.95
        {CollVector(0.85f, 0.5268f, 0, 0), -1},   // 0.85: outside the band
        {CollVector(0, 0.3f, 0.954f, 0), 5},      // z inside the band
    };
    for (const Case& c : cases) {
        const S_COLL_SEGMENT seg{withW(scale3(c.halfVector, -0.2f), 0), withW(scale3(c.halfVector, 0.2f), 0)};
        S_COLL_SEGMENT_BOX_TEST test(kBox, seg);
        ASSERT_TRUE(test.computeSeparation());
        test.selectPenetrationAxis();
        for (int axis = 3; axis < 6; ++axis)
            EXPECT_EQ(test.separation[axis] == -FLT_MAX, axis == c.disabled) << axis;
    }
}

TEST(CollisionSegmentBox, DeeperEndPointIsTheContactOnTheSegment) {
    // Both ends inside, nearer the +y face; the lower end is deeper along +y.
    const S_COLL_SEGMENT seg{CollVector(0.1f, 0.8f, 0.1f, 0), CollVector(0.1f, 0.6f, 0.2f, 0)};
    CollVector onBox, onSeg, n;
    ASSERT_TRUE(getPenetration(onBox, onSeg, kBox, seg, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    expectNear(onSeg, CollVector(0.1f, 0.6f, 0.2f, 1));
    expectNear(onBox, CollVector(0.1f, 1.0f, 0.2f, 1));
    // The closest-points form hands these points on (and answers false): the capsule queries use them.
    CollVector a, b;
    EXPECT_FALSE(getClosestPoints(a, b, kBox, seg));
    EXPECT_TRUE(equals(a, onBox) && equals(b, onSeg));
}

TEST(CollisionSegmentBox, ReadyRecordsAnswerAsTheShapes) {
    const S_COLL_SEGMENT segs[] = {
        {CollVector(2, 2, 0, 0), CollVector(3, 0.5f, 0.2f, 0)},
        {CollVector(0.1f, 0.8f, 0.1f, 0), CollVector(0.1f, 0.6f, 0.2f, 0)},
        {CollVector(-3, 0.2f, 0.3f, 0), CollVector(3, -0.1f, 0.2f, 0)},
    };
    for (const S_COLL_SEGMENT& seg : segs) {
        CollVector a1(0, 0, 0, 0), b1(0, 0, 0, 0), a2(0, 0, 0, 0), b2(0, 0, 0, 0);
        S_COLL_SEGMENT_BOX_TEST closest(kBox, seg);
        EXPECT_EQ(getClosestPoints(a1, b1, closest), getClosestPoints(a2, b2, kBox, seg));
        EXPECT_TRUE(equals(a1, a2) && equals(b1, b2));
        CollVector n1(0, 0, 0, 0), n2(0, 0, 0, 0);
        S_COLL_SEGMENT_BOX_TEST penetration(kBox, seg);
        EXPECT_EQ(getPenetration(a1, b1, penetration, &n1), getPenetration(a2, b2, kBox, seg, &n2));
        EXPECT_TRUE(equals(a1, a2) && equals(b1, b2) && equals(n1, n2));
        S_COLL_SEGMENT_BOX_TEST overlap(kBox, seg);
        EXPECT_EQ(testOverlap(overlap), testOverlap(kBox, seg));
        // The box-local record of a box on the world axes answers as the bounds.
        const S_COLL_OBB box = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
        S_COLL_SEGMENT_OBB_TEST local;
        local.init(box, seg);
        EXPECT_EQ(testOverlap(local), testOverlap(kBox, seg));
    }
}

TEST(CollisionSegmentBox, OrientedBoxOnTheWorldAxesMatchesTheBounds) {
    const S_COLL_OBB box = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
    const S_COLL_SEGMENT segs[] = {
        {CollVector(2, 2, 0, 0), CollVector(3, 0.5f, 0.2f, 0)},
        {CollVector(0.5f, 0.9f, 0, 0), CollVector(2, 0.9f, 0.1f, 0)},
        {CollVector(-3, 0.2f, 0.3f, 0), CollVector(3, -0.1f, 0.2f, 0)},
    };
    for (const S_COLL_SEGMENT& s : segs) {
        CollVector a1, b1, a2, b2, n1, n2;
        EXPECT_EQ(getClosestPoints(a1, b1, kBox, s), getClosestPoints(a2, b2, box, s));
        expectNear(a1, a2);
        expectNear(b1, b2);
        EXPECT_EQ(getPenetration(a1, b1, kBox, s, &n1), getPenetration(a2, b2, box, s, &n2));
        EXPECT_EQ(testOverlap(kBox, s), testOverlap(box, s));
    }
}

TEST(CollisionSegmentBox, FlatBoxAndPointSegment) {
    const S_COLL_OBB flat = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 0, 1, 0));
    S_COLL_BOUNDS local;
    getLocalBounds(local, flat);
    EXPECT_EQ(local.max.y(), 0.0f);
    EXPECT_EQ(local.min.y(), -COLL_EPSILON);
    const S_COLL_SEGMENT through{CollVector(0.2f, -1, 0, 0), CollVector(0.2f, 1, 0, 0)};
    EXPECT_TRUE(testOverlap(flat, through));

    // A point segment: no direction to cross with, no division by its length.
    const S_COLL_SEGMENT point{CollVector(0.5f, 0.5f, 0, 0), CollVector(0.5f, 0.5f, 0, 0)};
    CollVector a, b, n;
    ASSERT_TRUE(getPenetration(a, b, kBox, point, &n));
    EXPECT_TRUE(isFinite3(a) && isFinite3(b) && isFinite3(n));
    const S_COLL_SEGMENT away{CollVector(3, 0, 0, 0), CollVector(3, 0, 0, 0)};
    ASSERT_TRUE(getClosestPoints(a, b, kBox, away));
    expectNear(a, CollVector(1, 0, 0, 1));
    expectNear(b, CollVector(3, 0, 0, 1));
}

TEST(CollisionCylinderBox, StandingOnABoxTop) {
    const S_COLL_OBB box = axisBox(CollVector(0, 0, 0, 0), CollVector(2, 1, 2, 0));
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0.3f, 1.0f + 0.5f - 0.1f, 0.2f, 0), CollVector(0, 1, 0, 0), 0.5f, 0.4f);
    CollVector onBox, onCylinder, n;
    EXPECT_FALSE(getClosestPoints(onBox, onCylinder, box, c));
    EXPECT_TRUE(testOverlap(box, c));
    ASSERT_TRUE(getPenetration(onBox, onCylinder, box, c, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    EXPECT_NEAR(onBox.y() - onCylinder.y(), 0.1f, 1e-5f);
    EXPECT_NEAR(onBox.x(), onCylinder.x(), 1e-5f);
    // Through the pair record.
    const S_COLL_SHAPE_PAIR<S_COLL_OBB, S_COLL_CYLINDER> pair(box, c);
    CollVector pb, pc, pn;
    EXPECT_FALSE(pair.getBoxCylinderClosestPoints(pb, pc, &pn));
    EXPECT_TRUE(equals(pb, onBox) && equals(pc, onCylinder) && equals(pn, n));
    EXPECT_TRUE(pair.testOverlap());
    // The same box as a bounds record.
    const S_COLL_BOUNDS bounds{CollVector(2, 1, 2, 0), CollVector(-2, -1, -2, 0)};
    CollVector a, b, m;
    ASSERT_TRUE(getPenetration(a, b, bounds, c, &m));
    EXPECT_TRUE(equals(a, onBox) && equals(b, onCylinder) && equals(m, n));
}

TEST(CollisionCylinderBox, JustAboveABox) {
    const S_COLL_OBB box = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0.2f, 1.8f, 0, 0), CollVector(0, 1, 0, 0), 0.5f, 0.3f);
    CollVector onBox, onCylinder;
    ASSERT_TRUE(getClosestPoints(onBox, onCylinder, box, c));
    EXPECT_NEAR(length3(sub3(onBox, onCylinder)), 0.3f, 1e-4f);
    EXPECT_NEAR(onBox.y(), 1.0f, 1e-5f);
    EXPECT_FALSE(testOverlap(box, c));
}

TEST(CollisionCylinderBox, CentredInABoxStillDecides) {
    const S_COLL_OBB box = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
    S_COLL_CYLINDER c;
    initCylinder(c, CollVector(0, 0, 0, 0), CollVector(0, 1, 0, 0), 0.5f, 0.3f);
    CollVector onBox, onCylinder, n;
    ASSERT_TRUE(getPenetration(onBox, onCylinder, box, c, &n));
    EXPECT_TRUE(isFinite3(onBox) && isFinite3(onCylinder) && isFinite3(n));
    EXPECT_NEAR(length3(n), 1.0f, 1e-5f);
}

TEST(CollisionBoxPair, BoundsPushAxisTies) {
    struct Case {
        S_COLL_BOUNDS b;
        int axis;
    };
    // Overlaps of 0.2 on the tied axes, more on the other.
    const Case cases[] = {
        {{CollVector(2.8f, 2.8f, 1.5f, 0), CollVector(0.8f, 0.8f, -0.5f, 0)}, 0}, // x ties y: x
        {{CollVector(1.5f, 2.8f, 2.8f, 0), CollVector(-0.5f, 0.8f, 0.8f, 0)}, 2}, // y ties z: z
    };
    for (const Case& c : cases) {
        CollVector a, b, n;
        ASSERT_TRUE(getPenetration(a, b, kBox, c.b, &n));
        CollVector expected(0, 0, 0, 0);
        getComponent(expected, c.axis) = 1.0f;
        expectNear(n, expected);
        EXPECT_NEAR(length3(sub3(a, b)), 0.2f, 1e-5f);
    }
}

TEST(CollisionBoxPair, TouchingBoxes) {
    const S_COLL_BOUNDS touching{CollVector(3, 0.5f, 0.5f, 0), CollVector(1, -0.5f, -0.5f, 0)};
    CollVector a(9, 9, 9, 9), b(9, 9, 9, 9), n;
    EXPECT_FALSE(getClosestPoints(a, b, kBox, touching));
    EXPECT_TRUE(equals(a, CollVector(9, 9, 9, 9)));
    ASSERT_TRUE(getPenetration(a, b, kBox, touching, &n));
    expectNear(n, CollVector(1, 0, 0, 0));
}

TEST(CollisionBoxPair, OrientedFaceContactAndTheReversedBoundsForm) {
    const S_COLL_OBB a = axisBox(CollVector(0, 0, 0, 0), CollVector(1, 1, 1, 0));
    // B turned 45 degrees about y, sunk 0.1 into A's top from above: B's face axis loses to A's.
    S_COLL_OBB b;
    const float s = std::sqrt(0.5f);
    initObb(b, CollVector(0.2f, 1.4f, 0, 0), CollVector(s, 0, -s, 0), CollVector(0, 1, 0, 0), CollVector(s, 0, s, 0),
            CollVector(0.3f, 0.5f, 0.3f, 0));
    CollVector pa, pb, n;
    ASSERT_TRUE(getPenetration(pa, pb, a, b, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    EXPECT_NEAR(pa.y() - pb.y(), 0.1f, 1e-5f);
    EXPECT_EQ(pa.w(), 1.0f);

    CollVector qa, qb, m, ra, rb, rm;
    ASSERT_TRUE(getPenetration(qa, qb, b, kBox, &m));
    ASSERT_TRUE(getPenetration(rb, ra, kBox, b, &rm));
    EXPECT_TRUE(equals(ra, qa) && equals(rb, qb));
    EXPECT_TRUE(equals(rm, CollVector(-m.x(), -m.y(), -m.z(), m.w())));

    // Apart: alternating projections land on each box.
    const S_COLL_OBB far = axisBox(CollVector(3.5f, 0.5f, 0, 0), CollVector(1, 1, 1, 0));
    ASSERT_TRUE(getClosestPoints(pa, pb, a, far));
    expectNear(pa, CollVector(1, pa.y(), pa.z(), 1));
    expectNear(pb, CollVector(2.5f, pb.y(), pb.z(), 1));
}

} // namespace
