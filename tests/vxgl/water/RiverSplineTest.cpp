// The distance from a river's drawn banks: negative in the water, square past its ends, and
// measured to the curve through the control points rather than to the straight lines between them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vxgl/water/RiverSpline.h"

namespace {

struct BankCase {
    const char* what;
    float x, z, distance;
};

} // namespace

TEST(RiverSplineTest, AStraightRiversBanksAndEnds) {
    // Two points 1000 apart along z, 200 wide: a straight strip from z = 0 to 1000, x in [-100, 100].
    const std::vector<vxgl::S_FLOAT_VECTOR4> river = {{0.0f, 0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, 1000.0f, 200.0f}};
    const BankCase cases[] = {
        {"on the middle line", 0.0f, 500.0f, -100.0f},
        {"inside, near a bank", 80.0f, 300.0f, -20.0f},
        {"beside the river", -150.0f, 700.0f, 50.0f},
        {"straight past the far end", 0.0f, 1030.0f, 30.0f},
        {"past the near end, within its span", 90.0f, -40.0f, 40.0f},
        {"past an end's corner", 130.0f, -40.0f, 50.0f},
    };
    for (const BankCase& c : cases)
        EXPECT_NEAR(vxgl::riverBankDistance(river, c.x, c.z), c.distance, 0.5f) << c.what;
}

TEST(RiverSplineTest, TheBanksFollowTheCurveAndAFewPointsAreFar) {
    // Three points bending out to x = 400 and back: the curve passes through the middle point
    // (its middle line there is wet to half the width) and bulges past the straight chords.
    const std::vector<vxgl::S_FLOAT_VECTOR4> bend = {
        {0.0f, 0.0f, 0.0f, 100.0f}, {400.0f, 0.0f, 1000.0f, 100.0f}, {0.0f, 0.0f, 2000.0f, 100.0f}};
    EXPECT_NEAR(vxgl::riverBankDistance(bend, 400.0f, 1000.0f), -50.0f, 0.5f);
    std::vector<float> k3(9), k2(9), k1(9), k0(9);
    vxgl::computeRiverSplineCoefficients(bend.data(), 3, k3.data(), k2.data(), k1.data(), k0.data());
    const float t = 0.5f;
    const float cx = ((k3[0] * t + k2[0]) * t + k1[0]) * t + k0[0];
    const float cz = ((k3[2] * t + k2[2]) * t + k1[2]) * t + k0[2];
    ASSERT_GT(cx, 200.0f + 60.0f) << "the curve bulges beyond the chord's middle";
    EXPECT_LT(vxgl::riverBankDistance(bend, cx, cz), -45.0f);
    // The chord's middle is dry ground though a distance to the chords would call it wet.
    EXPECT_GT(vxgl::riverBankDistance(bend, 200.0f, 500.0f), 0.0f);

    EXPECT_GT(vxgl::riverBankDistance({}, 0.0f, 0.0f), 1e20f);
    EXPECT_GT(vxgl::riverBankDistance({{0.0f, 0.0f, 0.0f, 100.0f}}, 0.0f, 0.0f), 1e20f);
}
