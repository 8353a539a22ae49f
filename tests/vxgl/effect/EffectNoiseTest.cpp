// The effect generator sequence, its tables, the lattice functions and the shared GPU tables.
#include "vxgl/effect/EffectNoise.h"

#include "EngineSystemSupport.h"
#include "dx11/Dx11TestSupport.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/math/Random.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// The reference for a unit draw: a step is the upper 16 bits of the state, 0 to 65535, so the
// quotient covers 0 to 1 with both ends included.
float expectedStep(vxgl::LcgRandom& random) { return float(random.next()) / 65535.0f; }

// From seed 1 the state becomes 1 x 69069 + 1 = 69070, and 69070 >> 16 is 1, hence 1/65535. From
// seed 0 the state becomes 1, whose upper half is 0, so the unit draw is 0 and the signed draw -1.
TEST(EffectNoiseTest, GeneratorStepsFromOneAndFromSeedZero) {
    vxgl::setNoiseSeed(1);
    EXPECT_FLOAT_EQ(vxgl::randomUnit(), 1.0f / 65535.0f);
    // The product is meant to wrap at 32 bits, which is why the operands are unsigned.
    EXPECT_EQ(vxgl::nextRandom(), (69070u * 69069u + 1u) >> 16) << "the step goes on from state 69070";
    vxgl::setNoiseSeed(0);
    EXPECT_EQ(vxgl::randomUnit(), 0.0f);
    // The signed draw maps the same step to [-1, 1].
    vxgl::setNoiseSeed(0);
    EXPECT_EQ(vxgl::randomSigned(), -1.0f);
}

TEST(EffectNoiseTest, TwoThreadsShareOneSequenceWithoutTearingIt) {
    constexpr int kDraws = 10000;
    vxgl::setNoiseSeed(12345);
    auto draw = [] {
        for (int i = 0; i < kDraws; ++i)
            vxgl::randomUnit();
    };
    std::thread first(draw), second(draw);
    // Both threads must be done before the state is examined. Which thread took which draw is
    // irrelevant; a lost update would leave the shared state behind the reference.
    first.join();
    second.join();
    vxgl::LcgRandom expected(12345);
    for (int i = 0; i < 2 * kDraws; ++i)
        expected.next();
    // Every draw advanced the shared state exactly once: 20,000 distinct steps, so the next two
    // draws are the reference's next two.
    EXPECT_EQ(vxgl::nextRandom(), expected.next());
    EXPECT_EQ(vxgl::nextRandom(), expected.next());
}

TEST(EffectNoiseTest, TablesAreMadeOnceFromSeedZero) {
    const float* values = vxgl::getValueNoiseTable();
    vxgl::LcgRandom random(0);
    // Entry k is draw k + 1 from seed 0, so entry 0 is 0. Building the table in another order or
    // with extra draws would break this.
    for (int k = 0; k < 256; ++k)
        ASSERT_FLOAT_EQ(values[k], expectedStep(random)) << k;
    // A later seed leaves the generated tables alone.
    std::vector<float> before(values, values + 256);
    vxgl::seedValueNoiseTable(5);
    vxgl::seedVectorNoiseTable(5);
    EXPECT_EQ(std::vector<float>(values, values + 256), before);

    // The fourth component stays 0 and the other three average out to zero over the table. 256
    // independent draws would hardly come within 1e-5 of that by chance, so the entries have to be
    // centred, and the length limit leaves room above 1 for the shift.
    const Vector4* vectors = vxgl::getVectorNoiseTable();
    double mean[3] = {};
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(vectors[k][3], 0.0f);
        EXPECT_LT(std::sqrt(vectors[k][0] * vectors[k][0] + vectors[k][1] * vectors[k][1] +
                            vectors[k][2] * vectors[k][2]),
                  1.2f);
        for (int c = 0; c < 3; ++c)
            mean[c] += vectors[k][c];
    }
    for (double m : mean)
        EXPECT_NEAR(m / 256.0, 0.0, 1e-5);
}

// Arguments wrap to 0 to 255, so 259 reads entry 3 and -1 reads entry 255.
TEST(EffectNoiseTest, LatticeHelpers) {
    EXPECT_EQ(vxgl::permute(0), 225);
    EXPECT_EQ(vxgl::permute(256 + 3), 108);
    EXPECT_EQ(vxgl::permute(-1), 52);
    // The last argument is looked up first: permute(0) is 225, and adding 1 gives 226.
    EXPECT_EQ(vxgl::permute2(1, 0), vxgl::permute(226));
    EXPECT_EQ(vxgl::permute3(0, 1, 0), vxgl::permute(vxgl::permute(226)));
    const int32_t ints[3] = {1, 2, 3};
    // permuteN runs the other way round from permute3, starting with the first element: permute(1)
    // is 155, then 2 is added and looked up, then 3.
    EXPECT_EQ(vxgl::permuteN(ints, 3), vxgl::permute(((vxgl::permute(155 + 2)) + 3) & 255));
    EXPECT_EQ(vxgl::permuteN(ints, 1), 155);
    EXPECT_FLOAT_EQ(vxgl::smoothLerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(vxgl::smoothLerp(2.0f, 4.0f, 1.0f), 4.0f);
    float x = -1.25f;
    // Rounds down rather than towards zero and leaves the remainder in x: -2 + 0.75 = -1.25. The
    // remainder is thus never negative, as a blend weight needs.
    EXPECT_EQ(vxgl::splitFloor(x), -2);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_TRUE(vxgl::testBits(0x10001u, 0x1u));
    // Bit 16 is set in both words and the answer is still false, so the test is not a plain AND of
    // the full words.
    EXPECT_FALSE(vxgl::testBits(0x10000u, 0x10000u));
}

// One unit spans 16 lattice cells, so x = 3/16 falls on point 3, and 16 units cover 256 points,
// the size of the table, after which the pattern repeats.
TEST(EffectNoiseTest, NoiseWrapsEverySixteenUnitsAndHitsTheLattice) {
    const float* values = vxgl::getValueNoiseTable();
    // On a lattice point the value is the table entry through the permutation.
    EXPECT_FLOAT_EQ(vxgl::valueNoise(3.0f / 16.0f), values[vxgl::permute(3)]);
    EXPECT_FLOAT_EQ(vxgl::signedValueNoise(3.0f / 16.0f), 2.0f * values[vxgl::permute(3)] - 1.0f);
    for (float x : {0.013f, 0.5f, 3.77f}) {
        // A tolerance is needed because adding 16 costs the small x some of its low bits.
        EXPECT_NEAR(vxgl::valueNoise(x + 16.0f), vxgl::valueNoise(x), 1e-4f) << x;
        EXPECT_NEAR(vxgl::vectorNoise(x - 16.0f, 7)[1], vxgl::vectorNoise(x, 7)[1], 1e-4f) << x;
    }
    EXPECT_EQ(vxgl::fractalValueNoise(0.3f, 0), 0.0f);
    // The second octave doubles the coordinate and halves the weight: 0.3 at weight 1, then 0.6 at
    // weight 0.5.
    EXPECT_NEAR(vxgl::fractalValueNoise(0.3f, 2), vxgl::valueNoise(0.3f) + 0.5f * vxgl::valueNoise(0.6f), 1e-6f);
    // The vector sums always take their first octave, even when asked for none.
    EXPECT_EQ(vxgl::fractalVectorNoise(0.3f, 0, 4), vxgl::vectorNoise(0.3f, 4));
    Vector4 p(0.2f, 0.7f, 0.0f, 0.0f);
    EXPECT_EQ(vxgl::fractalVectorNoiseN(p, 1.0f, 0, 2), vxgl::vectorNoiseN(p, 2));
    // On a lattice corner the multilinear blend is that corner's entry.
    Vector4 corner(2.0f / 16.0f, 5.0f / 16.0f, 0.0f, 0.0f);
    const int32_t ints[2] = {2, 5};
    // The combined index goes through the permutation once more before it selects a vector.
    Vector4 expected = vxgl::getVectorNoiseTable()[vxgl::permute(vxgl::permuteN(ints, 2))];
    Vector4 got = vxgl::vectorNoiseN(corner, 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(got[c], expected[c]) << c;
    // The gradient blends its two w slices; at w on the lattice only the lower one counts.
    Vector4 g = vxgl::latticeGradientNoise(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    // The nesting order is part of the expected result: c is looked up first, then b, a and
    // finally d.
    auto lattice = [values](int a, int b, int c, int d) {
        return values[vxgl::permute(d + vxgl::permute(a + vxgl::permute(b + vxgl::permute(c))))];
    };
    // At the origin a gradient component is the value one lattice step along its axis minus the
    // value at the origin.
    EXPECT_FLOAT_EQ(g[0], lattice(1, 0, 0, 0) - lattice(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(g[2], lattice(0, 0, 1, 0) - lattice(0, 0, 0, 0));
    EXPECT_EQ(g[3], 0.0f);
}

// The table buffers are counted: the first acquire makes them, the second keeps the same ones, and
// they go when the count returns to 0. A release returns the holders left.
TEST(EffectNoiseTest, TableBuffersLiveWhileUsersHoldThem) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    dx11test::CountingAllocator allocator;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &allocator);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));

    EXPECT_EQ(vxgl::getNoisePermutationBuffer(), nullptr);
    ASSERT_TRUE(vxgl::acquireNoiseTextures(device));
    vxgl::CDX11Buffer* permutation = vxgl::getNoisePermutationBuffer();
    ASSERT_NE(permutation, nullptr);
    ASSERT_NE(vxgl::getNoiseValueBuffer(), nullptr);
    ASSERT_NE(vxgl::getNoiseVectorBuffer(), nullptr);
    EXPECT_EQ(permutation->getUsage(), 1u);
    EXPECT_TRUE(vxgl::acquireNoiseTextures(device));
    EXPECT_EQ(vxgl::getNoisePermutationBuffer(), permutation);
    EXPECT_EQ(vxgl::releaseNoiseTextures(), 1);
    EXPECT_NE(vxgl::getNoiseVectorBuffer(), nullptr);
    EXPECT_EQ(vxgl::releaseNoiseTextures(), 0);
    EXPECT_EQ(vxgl::getNoisePermutationBuffer(), nullptr);
    EXPECT_EQ(vxgl::getNoiseValueBuffer(), nullptr);
    // A surplus release stays at 0; a negative count would upset the next acquire.
    EXPECT_EQ(vxgl::releaseNoiseTextures(), 0);
    device->release();
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    // The display controls are shared by the whole process, so the pacing change must not reach
    // later tests.
    platform::gpu::resetDisplayControls();
}

class EffectNoiseLockTest : public enginetest::EngineTest {};

TEST_F(EffectNoiseLockTest, LockLivesWhileItsHoldersDo) {
    // Without an engine system there is no lock object to count; draws still serialise.
    EXPECT_FALSE(vxgl::acquireNoiseLock());
    EXPECT_EQ(vxgl::releaseNoiseLock(), 0);

    ASSERT_NE(createOverBlock(), nullptr);
    ASSERT_TRUE(vxgl::acquireNoiseLock());
    ASSERT_TRUE(vxgl::acquireNoiseLock());
    vxgl::setNoiseSeed(1);
    EXPECT_FLOAT_EQ(vxgl::randomUnit(), 1.0f / 65535.0f); // drawn under the engine's lock
    EXPECT_EQ(vxgl::releaseNoiseLock(), 1);
    EXPECT_EQ(vxgl::releaseNoiseLock(), 0);
    // As with the buffers, a release without a holder leaves the count at 0.
    EXPECT_EQ(vxgl::releaseNoiseLock(), 0);
    // The generator state does not live in the lock: with the lock gone, the sequence still
    // continues from 69070.
    EXPECT_EQ(vxgl::nextRandom(), (69070u * 69069u + 1u) >> 16) << "one step was taken";
}

} // namespace
