// The shared position corrections: distances, rest-direction bending, angle limits and dihedral
// bending.
#include "vxgl/cloth/ClothConstraints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cloth_constraints_test {

using namespace vxgl;

float distance(const Vector4& a, const Vector4& b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(ClothConstraintsTest, PullAngleIntoRange) {
    struct Case {
        float angle, rest, lower, upper, gain, expected;
    };
    const Case cases[] = {
        {3.0f, -3.0f, -0.5f, 0.5f, 1.0f, 3.0f},   // 6 wraps to about -0.283, inside the range
        {1.0f, 0.0f, -0.5f, 0.5f, 0.5f, 0.75f},   // half way back to the upper bound
        {1.0f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f},    // gain 1 lands on the bound
        {-1.0f, 0.0f, -0.5f, 0.5f, 1.0f, -0.5f},  // and on the lower one
        {1.0f, 0.0f, -0.5f, 0.5f, 0.0f, 1.0f},    // gain 0 leaves it
        {0.2f, 0.0f, -0.5f, 0.5f, 1.0f, 0.2f},    // inside: unchanged
        {-3.0f, 3.0f, -0.5f, 0.5f, 1.0f, -3.0f},  // across the seam the other way (-6 wraps to 0.283)
        {-3.0f, 3.0f, -0.1f, 0.1f, 1.0f, -3.0f - 0.1831853f}, // 0.283 is 0.183 past the bound
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pullAngleIntoRange(c.angle, c.rest, c.lower, c.upper, c.gain), c.expected, 1e-4f)
            << c.angle << " " << c.rest << " gain " << c.gain;
}

TEST(ClothConstraintsTest, DistancesOneAndBothSided) {
    Vector4 p(0, 0, 0, 1), q(4, 0, 0, 1);
    moveBothToDistance(&p, &q, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(p[0], 1.0f) << "each moves half the error";
    EXPECT_FLOAT_EQ(q[0], 3.0f);
    Vector4 a(0, 0, 0, 1);
    const Vector4 anchor(0, 4, 0, 1);
    moveToDistance(&a, anchor, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(a[1], 1.0f) << "half the error at stiffness 0.5, the anchor stays";
    moveToDistance(&a, anchor, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(distance(a, anchor), 2.0f);

    // Coincident particles separate by the rest length along x, only the first moving.
    Vector4 c0(1, 1, 1, 1), c1(1, 1, 1, 1);
    moveBothToDistance(&c0, &c1, 2.0f, 1.0f);
    EXPECT_EQ(c0, Vector4(3, 1, 1, 1));
    EXPECT_EQ(c1, Vector4(1, 1, 1, 1));
    Vector4 c2(1, 1, 1, 1);
    moveToDistance(&c2, c1, 0.0f, 0.0f);
    EXPECT_EQ(c2, Vector4(1, 1, 1, 1)) << "zero length and stiffness move nothing but do not divide by zero";
}

TEST(ClothConstraintsTest, BendTowardsKeepsTheDistance) {
    Vector4 p(3, 0, 0, 7);
    const Vector4 anchor(0, 0, 0, 1);
    bendTowards(&p, anchor, Vector4(0, -1, 0, 0), 1.0f);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], -3.0f, 1e-6f);
    EXPECT_EQ(p[3], 1.0f) << "w from the anchor";
    Vector4 half(3, 0, 0, 1);
    bendTowards(&half, anchor, Vector4(0, -1, 0, 0), 0.5f);
    EXPECT_GT(half[0], 0.0f);
    EXPECT_NEAR(half[0], -half[1], 1e-5f) << "half way: the 45 degree direction";
    EXPECT_NEAR(distance(half, anchor), 3.0f, 1e-5f);
    Vector4 on(0, 0, 0, 1);
    bendTowards(&on, anchor, Vector4(0, -1, 0, 0), 1.0f);
    EXPECT_EQ(on, Vector4(0, 0, 0, 1)) << "coincident: nothing";
}

TEST(ClothConstraintsTest, DirectionAnglesRoundTrip) {
    const Vector4 v(0.3f, -0.5f, 0.8f, 0.0f);
    const float length = std::sqrt(0.09f + 0.25f + 0.64f);
    const ClothDirectionAngles a = directionAngles(v);
    const Vector4 back = directionFromAngles(a.azimuth, a.elevation);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], v[c] / length, 2e-3f) << c; // polynomial sine and cosine
    ClothAngleLimits open{-10.0f, 10.0f, 1.0f, -10.0f, 10.0f, 1.0f};
    const Vector4 kept = limitDirection(v, Vector4(1, 0, 0, 0), open);
    EXPECT_NEAR(kept[1], v[1] / length, 2e-3f) << "inside wide limits nothing changes";
    ClothAngleLimits shut{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    const Vector4 snapped = limitDirection(v, Vector4(0, 0, 1, 0), shut);
    EXPECT_NEAR(snapped[2], 1.0f, 2e-3f) << "closed limits with gain 1 give the rest direction";
}

TEST(ClothConstraintsTest, FlatSheetFeelsNoBendingAndAFoldOpens) {
    // Edge p1-p2 along x; p3 and p4 on opposite sides in the plane y = 0.
    Vector4 p1(0, 0, 0, 1), p2(1, 0, 0, 1), p3(0.5f, 0, 1, 1), p4(0.5f, 0, -1, 1);
    EXPECT_NEAR(dihedralAngle(p1, p2, p3, p4), kClothPi, 1e-5f);
    const Vector4 f3 = p3, f4 = p4;
    bendDihedral(&p1, &p2, &p3, &p4, kClothPi, 1.0f);
    EXPECT_EQ(p3, f3);
    EXPECT_EQ(p4, f4);

    // Fold p4 up: the angle closes; the correction opens it towards the rest angle.
    Vector4 q1(0, 0, 0, 1), q2(1, 0, 0, 1), q3(0.5f, 0, 1, 1), q4(0.5f, 0.8f, -0.6f, 1);
    const float folded = dihedralAngle(q1, q2, q3, q4);
    ASSERT_LT(folded, 2.6f);
    bendDihedral(&q1, &q2, &q3, &q4, kClothPi, 0.5f);
    EXPECT_GT(dihedralAngle(q1, q2, q3, q4), folded + 0.1f);
    // A degenerate triangle (p3 on the edge) is left alone.
    Vector4 d1(0, 0, 0, 1), d2(1, 0, 0, 1), d3(0.5f, 0, 0, 1), d4(0.5f, 1, 0, 1);
    bendDihedral(&d1, &d2, &d3, &d4, kClothPi, 1.0f);
    EXPECT_EQ(d4, Vector4(0.5f, 1, 0, 1));
}

} // namespace cloth_constraints_test
