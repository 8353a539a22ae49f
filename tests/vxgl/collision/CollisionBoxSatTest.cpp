// Tests of the box separating-axis test: parallel boxes decided by faces, touching boxes, an edge
// axis that alone separates, the contact axis pick with its edge bias, and the axis-aligned forms.
#include "vxgl/collision/BoxSeparatingAxis.h"

#include "CollisionTestSupport.h"

#include <cfloat>
#include <cmath>

namespace {

using namespace vxgl;

S_COLL_OBB box(CollVector centre, Quaternion q, CollVector half) {
    S_COLL_OBB o;
    initObbFromQuaternion(o, centre, q, half);
    return o;
}

Quaternion about(float x, float y, float z, float angle) {
    const float s = std::sin(angle * 0.5f);
    return Quaternion(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

TEST(CollisionBoxSat, ParallelBoxesAreDecidedByFaces) {
    const Quaternion turn = about(0, 1, 0, 0.7f);
    const S_COLL_OBB a = box(CollVector(0, 0, 0, 0), turn, CollVector(1, 2, 3, 0));
    const S_COLL_OBB b = box(scale3(a.axisX, 1.5f), turn, CollVector(1, 1, 1, 0));
    S_COLL_OBB_SAT sat(a, b);
    ASSERT_TRUE(runObbSeparatingAxes(sat, sub4(b.centre, a.centre)));
    for (int k = 6; k < kObbSeparatingAxisCount; ++k)
        EXPECT_EQ(sat.sep[k], FLT_MAX) << k;
    EXPECT_EQ(sat.normal.w(), 0.0f);
    EXPECT_NEAR(pickObbContactAxis(sat), 0.5f, 1e-5f);
    EXPECT_EQ(sat.axis, 0u);
}

TEST(CollisionBoxSat, TouchingBoxesOverlapAndAGapSeparates) {
    const Quaternion none(0, 0, 0, 1);
    const S_COLL_OBB a = box(CollVector(0, 0, 0, 0), none, CollVector(1, 1, 1, 0));
    EXPECT_TRUE(testObbOverlap(a, box(CollVector(2, 0, 0, 0), none, CollVector(1, 1, 1, 0))));
    EXPECT_FALSE(testObbOverlap(a, box(CollVector(2.001f, 0, 0, 0), none, CollVector(1, 1, 1, 0))));
    EXPECT_FALSE(
        testObbOverlap(a, box(CollVector(0, -2.5f, 0, 0), about(1, 0, 0, 0.2f), CollVector(1, 1, 1, 0))));
}

TEST(CollisionBoxSat, AnEdgeAxisSeparatesCrossedBoxes) {
    // Cubes turned 45 degrees about y and about x, centres apart along the diagonal: every face axis
    // overlaps, A's x axis crossed with B's z axis separates.
    const float pi = 3.14159265f;
    const S_COLL_OBB a = box(CollVector(0, 0, 0, 0), about(0, 1, 0, pi / 4), CollVector(1, 1, 1, 0));
    for (float d : {1.62f, 1.7f}) {
        const S_COLL_OBB b = box(CollVector(d, d, d, 0), about(1, 0, 0, pi / 4), CollVector(1, 1, 1, 0));
        S_COLL_OBB_SAT sat(a, b);
        EXPECT_FALSE(runObbSeparatingAxes(sat, sub4(b.centre, a.centre))) << d;
        for (int k = 0; k < 6; ++k)
            EXPECT_GE(sat.sep[k], 0.0f) << d << " slot " << k;
        EXPECT_LT(sat.sep[6 + 2], 0.0f) << d;
        EXPECT_FALSE(testObbOverlap(b, a)) << d;
    }
    const S_COLL_OBB near =
        box(CollVector(1.4f, 1.4f, 1.4f, 0), about(1, 0, 0, pi / 4), CollVector(1, 1, 1, 0));
    EXPECT_TRUE(testObbOverlap(a, near));
}

TEST(CollisionBoxSat, ContactAxisPrefersAFaceOverANearlyEqualEdge) {
    const S_COLL_OBB unit = box(CollVector(0, 0, 0, 0), Quaternion(0, 0, 0, 1), CollVector(1, 1, 1, 0));
    S_COLL_OBB_SAT sat(unit, unit);
    for (auto& row : sat.r)
        for (float& v : row)
            v = 0.6f;
    for (float& s : sat.sep)
        s = 10.0f;
    // Edge slot 6 (A axis 0 x B axis 0): its cross product has length 0.5.
    sat.r[1][0] = 0.3f;
    sat.r[2][0] = 0.4f;
    sat.sep[0] = 0.1f;
    sat.sep[6] = 0.5f * 0.09999f; // 0.09999 after normalising, 0.10004 with the bias
    EXPECT_FLOAT_EQ(pickObbContactAxis(sat), 0.1f);
    EXPECT_EQ(sat.axis, 0u);

    for (float& s : sat.sep)
        s = 10.0f;
    sat.sep[4] = 0.2f;
    sat.sep[6] = 0.5f * 0.1f;
    sat.sep[7] = FLT_MAX; // skipped axes stay skipped
    EXPECT_NEAR(pickObbContactAxis(sat), 0.1f * kObbEdgeAxisBias, 1e-6f);
    EXPECT_EQ(sat.axis, 6u);
    EXPECT_EQ(sat.sep[7], FLT_MAX);
}

TEST(CollisionBoxSat, AxisAlignedForms) {
    const S_COLL_BOUNDS a{{1, 1, 1, 0}, {0, 0, 0, 0}};
    EXPECT_TRUE(testBoundsOverlap(a, S_COLL_BOUNDS{{2, 1, 1, 0}, {1, 0, 0, 0}}));
    EXPECT_FALSE(testBoundsOverlap(a, S_COLL_BOUNDS{{2, 1, 1, 0}, {1.0001f, 0, 0, 0}}));
    const S_COLL_BOUNDS above{{1, 5, 1, 0}, {0, 4, 0, 0}};
    EXPECT_FALSE(testBoundsOverlap(S_COLL_BOUNDS_PAIR{&a, &above}));

    // A flat bounds box is tested as a box of zero half extent on that axis.
    const S_COLL_BOUNDS flat{{1, 0.5f, 1, 0}, {-1, 0.5f, -1, 0}};
    const S_COLL_OBB o = box(CollVector(0, 0, 0, 0), about(0, 0, 1, 0.3f), CollVector(0.4f, 0.4f, 0.4f, 0));
    EXPECT_TRUE(testObbBoundsOverlap(o, flat) == testObbBoundsOverlap(flat, o));
    EXPECT_TRUE(testObbBoundsOverlap(o, flat)); // the box's corner reaches y = 0.5
    const S_COLL_BOUNDS high{{1, 0.6f, 1, 0}, {-1, 0.6f, -1, 0}};
    EXPECT_FALSE(testObbBoundsOverlap(o, high));
}

} // namespace
