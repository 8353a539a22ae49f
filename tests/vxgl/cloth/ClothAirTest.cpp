// Sheet normals, the cloth's gradient noise and the air and frame acceleration of particles.
#include "vxgl/cloth/ClothAir.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vxgl/cloth/ClothRecords.h"
#include "vxgl/math/FixedPermutation.h"
#include "vxgl/math/Noise.h"

namespace cloth_air_test {

using namespace vxgl;

TEST(ClothParticleNormals, GridNeighboursMakeTheNormalAndMissingOnesStandInForTheParticle) {
    // A 2 x 2 grid in the x-z plane (rows run along x, columns down along z), plus a loose point
    // and a straight row of three.
    const Vector4 positions[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1},
                                 {5, 5, 5, 1}, {0, 3, 0, 1}, {1, 3, 0, 1}, {2, 3, 0, 1}};
    const S_CLOTH_NEIGHBOR records[] = {{-1, 1, -1, 2, 0, 0}, {0, -1, -1, 3, 0, 0},   {-1, 3, 0, -1, 0, 0},
                                        {2, -1, 1, -1, 0, 0}, {-1, -1, -1, -1, 0, 0}, {-1, 6, -1, -1, 0, 0},
                                        {5, 7, -1, -1, 0, 0}, {6, -1, -1, -1, 0, 0}};
    Vector4 normals[8];
    computeParticleNormals(0, 8, normals, positions, records, sizeof(S_CLOTH_NEIGHBOR));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(normals[i], Vector4(0, 1, 0, 0)) << i; // (down - up) x (right - left) = z x x = +y
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(normals[i], Vector4(0, 0, 0, 0)) << i;
    // A range leaves the rest alone.
    normals[0] = Vector4(9, 9, 9, 9);
    computeParticleNormals(1, 2, normals, positions, records, sizeof(S_CLOTH_NEIGHBOR));
    EXPECT_EQ(normals[0], Vector4(9, 9, 9, 9));
}

TEST(ClothNoise, ZeroOnTheLatticeAndTheFixedTableBetween) {
    for (float x : {-3.0f, 0.0f, 1.0f, 255.0f, 256.0f})
        for (float y : {-1.0f, 0.0f, 7.0f})
            EXPECT_EQ(gradientNoise3(x, y, 2.0f), 0.0f);
    NoisePermutation fixed;
    for (int i = 0; i < 256; ++i)
        fixed.p[i] = uint8_t(kFixedPermutation[i]);
    EXPECT_EQ(gradientNoise3(0.5f, 0.5f, 0.5f), noise3(fixed, 0.5f, 0.5f, 0.5f));
    bool differs = false;
    for (float x : {0.25f, 1.5f, 7.75f, 40.5f})
        differs =
            differs || gradientNoise3(x, 0.5f, 0.25f) != noise3(defaultNoisePermutation(), x, 0.5f, 0.25f);
    EXPECT_TRUE(differs) << "not the seeded table";
    // At the cell centre every offset is +-0.5, so the value is a sum of eight +-0.5 +-0.5 terms
    // blended by 1/8: a multiple of 1/8 within [-1, 1].
    const float centre = gradientNoise3(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(centre * 8.0f, std::round(centre * 8.0f));
}

class Uniform final : public IClothInfluenceSource {
public:
    explicit Uniform(float k) : m_k(k) {}
    float influence(uint32_t) const override { return m_k; }

private:
    float m_k;
};

ClothAirParams airParams(float normalDrag, float tangentialDrag, float strength) {
    return ClothAirParams{normalDrag, tangentialDrag, strength, 10.0f, Matrix4::identity(), 0.0f};
}

TEST(ClothAirAcceleration, DragSplitsTheAirRelativeVelocityAlongTheNormal) {
    ClothFrameMotion motion{};
    motion.gravityTerm = Vector4(0, -980, 0, 0);
    motion.windVelocity = Vector4(3, 4, 0, 0);
    const Vector4 position(0, 0, 0, 1), velocity(0, 0, 0, 0), normal(0, 1, 0, 0);
    Vector4 out;
    computeAirAcceleration(0, 1, &out, &position, &velocity, &normal, motion, airParams(2.0f, 0.5f, 0.0f),
                           Uniform(0.5f));
    // Relative velocity -(3, 4): normal part (0, -4), tangential (-3, 0).
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f * 3.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f * -980.0f + 0.5f * 2.0f * 4.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(ClothAirAcceleration, TurbulenceScalesTheWindByTheNoiseWithNegativeNoiseCappedAtOne) {
    ClothFrameMotion motion{};
    motion.windVelocity = Vector4(0, 10, 0, 0);
    const Vector4 normal(0, 1, 0, 0), velocity(0, 0, 0, 0);
    // Points whose noise (frequency 10 per cent) is positive and negative.
    Vector4 positive(0, 0, 0, 1), negative(0, 0, 0, 1);
    bool foundPositive = false, foundNegative = false;
    for (int i = 1; i < 200 && !(foundPositive && foundNegative); ++i) {
        const Vector4 p(float(i) * 1.37f, float(i) * 0.71f, float(i) * 0.29f, 1.0f);
        const float n = gradientNoise3(p[0] * 0.1f, p[1] * 0.1f, p[2] * 0.1f);
        if (n > 0.05f && !foundPositive) {
            positive = p;
            foundPositive = true;
        } else if (n < -0.05f && !foundNegative) {
            negative = p;
            foundNegative = true;
        }
    }
    ASSERT_TRUE(foundPositive && foundNegative);
    for (const Vector4& p : {positive, negative}) {
        const float n = gradientNoise3(p[0] * 0.1f, p[1] * 0.1f, p[2] * 0.1f);
        const float factor = n >= 0.0f ? 3.0f : 1.0f;
        Vector4 out;
        computeAirAcceleration(0, 1, &out, &p, &velocity, &normal, motion, airParams(1.0f, 0.0f, 3.0f),
                               Uniform(1.0f));
        EXPECT_NEAR(out[1], 10.0f * (1.0f + n * factor), 1e-4f) << n;
        computeAirAcceleration(0, 1, &out, &p, &velocity, &normal, motion, airParams(1.0f, 0.0f, 0.0f),
                               Uniform(1.0f));
        EXPECT_EQ(out[1], 10.0f) << "no turbulence: the wind as it is";
    }
}

} // namespace cloth_air_test
