// Tests of the gradient noise: the permutation tables, zeros on the lattice, range, continuity,
// determinism, octave sums and coordinates far from the origin.
#include "vxgl/math/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using vxgl::NoisePermutation;

TEST(NoiseTest, PermutationTablesFromSeeds) {
    NoisePermutation a, b, c, d;
    vxgl::seedNoisePermutation(&a, 77);
    vxgl::seedNoisePermutation(&b, 77);
    vxgl::seedNoisePermutation(&c, 78);
    vxgl::initNoisePermutation(&d);
    EXPECT_EQ(std::memcmp(a.p, b.p, 256), 0);
    EXPECT_NE(std::memcmp(a.p, c.p, 256), 0);
    EXPECT_EQ(std::memcmp(d.p, vxgl::defaultNoisePermutation().p, 256), 0);
    NoisePermutation one;
    vxgl::seedNoisePermutation(&one, 1);
    EXPECT_EQ(std::memcmp(one.p, d.p, 256), 0);
    // A permutation: every byte once.
    bool seen[256] = {};
    for (uint8_t v : a.p)
        seen[v] = true;
    for (bool s : seen)
        EXPECT_TRUE(s);
    // Lookups wrap at 256.
    EXPECT_EQ(vxgl::noisePermute(d, 256 + 5), d.p[5]);
}

TEST(NoiseTest, GradientsAndFade) {
    EXPECT_EQ(vxgl::noiseGrad3(0, 1, 2, 3), 3.0f);   // x + y
    EXPECT_EQ(vxgl::noiseGrad3(3, 1, 2, 3), -3.0f);  // -x - y
    EXPECT_EQ(vxgl::noiseGrad3(9, 1, 2, 3), 1.0f);   // -y + z
    EXPECT_EQ(vxgl::noiseGrad3(12, 1, 2, 3), 3.0f);  // hash % 12
    EXPECT_EQ(vxgl::noiseGrad4(0, 1, 2, 3, 4), 6.0f);    // x + y + z
    EXPECT_EQ(vxgl::noiseGrad4(31, 1, 2, 3, 4), -9.0f);  // -y - z - w
    EXPECT_EQ(vxgl::noiseFade(0.0f), 0.0f);
    EXPECT_EQ(vxgl::noiseFade(1.0f), 1.0f);
    EXPECT_EQ(vxgl::noiseFade(0.5f), 0.5f);
    EXPECT_EQ(vxgl::noiseLerp(0.25f, 2.0f, 6.0f), 3.0f);
}

TEST(NoiseTest, ZeroOnTheLattice) {
    const NoisePermutation& table = vxgl::defaultNoisePermutation();
    for (int x = -3; x <= 3; ++x)
        for (int y = -2; y <= 2; ++y) {
            EXPECT_EQ(vxgl::noise3(table, float(x), float(y), 7.0f), 0.0f);
            EXPECT_EQ(vxgl::noise4(table, float(x), float(y), -1.0f, 300.0f), 0.0f);
        }
}

TEST(NoiseTest, RangeContinuityAndVariety) {
    const NoisePermutation& table = vxgl::defaultNoisePermutation();
    float low = 0, high = 0, biggestStep3 = 0, biggestStep4 = 0;
    const float step = 0.001f;
    for (int i = 0; i < 20000; ++i) {
        float x = -10.0f + i * step * 1.3f, y = 0.37f + i * step * 0.7f, z = 2.9f - i * step * 0.5f;
        float n3 = vxgl::noise3(table, x, y, z);
        float n4 = vxgl::noise4(table, x, y, z, 0.5f * x);
        low = std::fmin(low, std::fmin(n3, n4));
        high = std::fmax(high, std::fmax(n3, n4));
        biggestStep3 = std::fmax(biggestStep3, std::fabs(vxgl::noise3(table, x + step, y, z) - n3));
        biggestStep4 = std::fmax(biggestStep4, std::fabs(vxgl::noise4(table, x, y, z, 0.5f * x + step) - n4));
    }
    EXPECT_GE(low, -1.5f);
    EXPECT_LE(high, 1.5f);
    EXPECT_LT(low, -0.3f);  // it does vary
    EXPECT_GT(high, 0.3f);
    // The gradients have length at most sqrt(3) and the fade is smooth: a small step moves little.
    EXPECT_LT(biggestStep3, 0.01f);
    EXPECT_LT(biggestStep4, 0.01f);
}

TEST(NoiseTest, TablesChangeTheNoiseDeterministically) {
    NoisePermutation a, b;
    vxgl::seedNoisePermutation(&a, 5);
    vxgl::seedNoisePermutation(&b, 6);
    float na = vxgl::noise3(a, 1.3f, 2.7f, -0.4f);
    EXPECT_EQ(na, vxgl::noise3(a, 1.3f, 2.7f, -0.4f));
    EXPECT_NE(na, vxgl::noise3(b, 1.3f, 2.7f, -0.4f));
    // The lattice wraps every 256 cells.
    EXPECT_EQ(vxgl::noise3(a, 1.25f, 2.5f, 0.75f), vxgl::noise3(a, 1.25f + 256.0f, 2.5f, 0.75f - 512.0f));
}

TEST(NoiseTest, OctaveSums) {
    const NoisePermutation& table = vxgl::defaultNoisePermutation();
    float x = 0.3f, y = 1.7f, z = -2.2f, w = 0.9f;
    float expected3 = vxgl::noise3(table, x, y, z) + 0.5f * vxgl::noise3(table, 2 * x, 2 * y, 2 * z) +
                      0.25f * vxgl::noise3(table, 4 * x, 4 * y, 4 * z);
    EXPECT_FLOAT_EQ(vxgl::fractalNoise3(table, x, y, z, 3, 0.5f), expected3);
    float expected4 = vxgl::noise4(table, x, y, z, w) + 0.5f * vxgl::noise4(table, 2 * x, 2 * y, 2 * z, 2 * w);
    EXPECT_FLOAT_EQ(vxgl::fractalNoise4(table, x, y, z, w, 2, 0.5f), expected4);
    EXPECT_EQ(vxgl::fractalNoise3(table, x, y, z, 0, 0.5f), 0.0f);
}

TEST(NoiseTest, FarAndNonFiniteCoordinates) {
    const NoisePermutation& table = vxgl::defaultNoisePermutation();
    // Every float this large is a whole number: a lattice point, so 0, with no overflowing cast.
    EXPECT_EQ(vxgl::noise3(table, 3.0e9f, -5.0e12f, 1.0e30f), 0.0f);
    EXPECT_TRUE(std::isnan(vxgl::noise3(table, std::numeric_limits<float>::infinity(), 0.5f, 0.5f)));
    EXPECT_TRUE(std::isnan(vxgl::noise4(table, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f)));
}

} // namespace
