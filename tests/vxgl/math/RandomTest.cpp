// Tests of the gameplay random functions (ranges, mappings from the runtime generator, calls that
// must not draw) and of the engine's linear congruential generator.
#include "vxgl/math/Random.h"

#include "platform/system/Crt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

constexpr uint32_t kSeed = 12345;

// The next raw value the generator would give after `drawn` draws from kSeed.
int rawAt(int drawn) {
    // Reseeding restarts the shared generator, so a call discards whatever sequence was in
    // progress and leaves it one draw past the returned value.
    platform::srand(kSeed);
    for (int i = 0; i < drawn; ++i)
        platform::rand();
    return platform::rand();
}

TEST(RandomTest, MappingsFromTheRawValue) {
    // Each case below is reseeded to start from this same raw value. For r = 10, randSigned(4)
    // gives 10 % 9 - 4 = -3, randSignedBelow(4) gives 10 % 7 - 3 = 0, and randRangeInt(9, 3) gives
    // 3 + 10 % 7 = 6.
    int r = rawAt(0);
    struct Case {
        const char* name;
        // Returning double lets int, float and bool results share one table.
        std::function<double()> call;
        double expected;
    } cases[] = {
        {"randRaw", [] { return randRaw(); }, double(r)},
        {"randInt", [] { return randInt(7); }, double(r % 7)},
        {"randIntOneBased", [] { return randIntOneBased(7); }, double(r % 7 + 1)},
        {"randSigned", [] { return randSigned(4); }, double(r % 9 - 4)},
        {"randSignedBelow", [] { return randSignedBelow(4); }, double(r % 7 - 3)},
        {"randRangeInt swapped", [] { return randRangeInt(9, 3); }, double(3 + r % 7)},
        {"randRange", [] { return randRange(-5, 5); }, double(-5 + r % 11)},
        {"randUnit", [] { return randUnit(); }, double(float(r) * 3.0518509e-05f)},
        {"randScaled", [] { return randScaled(4.0f); }, double(float(r) * 3.0518509e-05f * 4.0f)},
        {"randSymmetricFloat", [] { return randSymmetricFloat(2.0f); },
         double(float(r) * 3.0518509e-05f * 4.0f - 2.0001f)},
        {"randRangeFloat swapped", [] { return randRangeFloat(3.0f, 1.0f); },
         double(1.0f + float(r) * 3.0518509e-05f * (3.0f + 0.0001f - 1.0f))},
        {"randRangeF", [] { return randRangeF(5.0f, 1.0f); },
         double(1.0f + float(r) * 3.0518509e-05f * (5.0f + 0.0001f - 1.0f))},
        {"rollPercentInt", [] { return rollPercentInt(40); }, double(r % 100 < 40)},
        {"randPercent", [] { return randPercent(40); }, double(r % 100 < 40)},
        {"rollPercent", [] { return rollPercent(0.4f); }, double(r % 100 < 40)},
    };
    for (const Case& c : cases) {
        // Seeding inside the loop keeps the cases independent; otherwise each call would see the
        // raw value after the previous one's draw.
        platform::srand(kSeed);
        EXPECT_NEAR(c.call(), c.expected, 1e-6) << c.name;
    }
}

TEST(RandomTest, DegenerateArgumentsDrawNothing) {
    struct Case {
        const char* name;
        std::function<double()> call;
        double expected;
    } cases[] = {
        {"randInt(0)", [] { return randInt(0); }, 0},
        {"randIntOneBased(0)", [] { return randIntOneBased(0); }, 0},
        {"randRangeInt(5, 5)", [] { return randRangeInt(5, 5); }, 5},
        {"randRangeFloat(2, 2)", [] { return randRangeFloat(2.0f, 2.0f); }, 2},
        {"randRangeF(3, 3)", [] { return randRangeF(3.0f, 3.0f); }, 3},
    };
    const int first = rawAt(0);
    for (const Case& c : cases) {
        platform::srand(kSeed);
        EXPECT_EQ(c.call(), c.expected) << c.name;
        // If the call had drawn, this would be the second raw value instead of the first.
        // Consuming nothing matters because a hidden draw would shift every later result of a
        // seeded sequence.
        EXPECT_EQ(platform::rand(), first) << c.name << " drew a number";
    }
}

TEST(RandomTest, SharedFloatRangeStaysInsideItsSlackAndPassesNaN) {
    // Every raw value the generator can give, through the reversed bounds (5, 1).
    float low = 10.0f, high = 0.0f;
    for (int r = 0; r <= 32767; ++r) {
        // Repeats the mapping under test to find its true float bounds: raw 0 gives exactly 1 and
        // raw 32767 gives about 5.0001, slightly above the nominal maximum because of the slack.
        const float v = 1.0f + float(r) * kRandUnitScale * (5.0f + kRandFloatSlack - 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    platform::srand(kSeed);
    for (int i = 0; i < 2000; ++i) {
        const float v = randRangeF(5.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, high);
    }
    EXPECT_EQ(low, 1.0f);
    EXPECT_LE(high, 5.0001f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is tried in both positions, since ordering the bounds by comparison could drop it from
    // one of them and return an ordinary number.
    EXPECT_TRUE(std::isnan(randRangeF(nan, 2.0f)));
    EXPECT_TRUE(std::isnan(randRangeF(2.0f, nan)));
    // sinFloat must equal the library sine exactly, with no approximation error allowed.
    for (float x : {0.0f, 0.5f, 1.5707964f, -3.0f, 100.0f})
        EXPECT_EQ(sinFloat(x), std::sin(x)) << x;
}

TEST(RandomTest, RangesHoldAndSmallRangesAreCovered) {
    platform::srand(kSeed);
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        int v = randRangeInt(9, 3);
        ASSERT_TRUE(v >= 3 && v <= 9) << v;
        seen.insert(v);
        int s = randSigned(3);
        ASSERT_TRUE(s >= -3 && s <= 3) << s;
        // Both ends are excluded here, so 3 gives -2..2, while randSigned(3) above gives -3..3.
        int b = randSignedBelow(3);
        ASSERT_TRUE(b >= -2 && b <= 2) << b;
        float f = randRangeFloat(3.0f, 1.0f);
        ASSERT_TRUE(f >= 1.0f && f <= 3.0001f) << f;
        float u = randUnit();
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f) << u;
        float sym = randSymmetricFloat(1.0f);
        // The slack moves the whole interval down instead of widening it: 2 * u - 1.0001 runs from
        // -1.0001 to 0.9999.
        ASSERT_TRUE(sym >= -1.0001f && sym <= 0.9999f) << sym;
    }
    // The range 3..9 has seven values. With 4000 draws from a fixed seed, a missing one points to
    // a mapping that cannot reach it.
    EXPECT_EQ(seen.size(), 7u);
    // The top of the unit range is reachable: 32767 maps to 1 within rounding.
    EXPECT_NEAR(float(platform::kRandMax) * kRandUnitScale, 1.0f, 1e-6f);
}

TEST(RandomTest, ExtremeIntegerRangesDoNotOverflow) {
    platform::srand(kSeed);
    for (int i = 0; i < 100; ++i) {
        // The number of values in this range is 2^32, which wraps to 0 in 32 bits and would make
        // the modulo divide by zero. One draw is at most kRandMax, so results stay within that
        // distance of the lower bound.
        int v = randRangeInt(INT_MIN, INT_MAX);
        EXPECT_LE(v, INT_MIN + platform::kRandMax);
        // Here 2 * INT_MAX + 1 does not fit in an int, so the span needs a wider or unsigned type.
        int s = randSigned(INT_MAX);
        EXPECT_TRUE(s >= -INT_MAX && s <= -INT_MAX + platform::kRandMax);
    }
}

TEST(RandomTest, PercentRollsAtTheEdges) {
    platform::srand(kSeed);
    for (int i = 0; i < 500; ++i) {
        // The roll is 0..99 and must be below the percentage, so 100 always succeeds and 0 never
        // does.
        EXPECT_TRUE(rollPercent(1.0f));
        EXPECT_FALSE(rollPercent(0.0f));
        EXPECT_TRUE(rollPercentInt(100));
        EXPECT_FALSE(rollPercentInt(0));
        // Products outside the int range, and NaN, never roll true.
        EXPECT_FALSE(rollPercent(1e30f));
        EXPECT_FALSE(rollPercent(std::numeric_limits<float>::quiet_NaN()));
    }
}

TEST(LcgRandomTest, SequenceFromSeedOne) {
    vxgl::LcgRandom random;
    random.seed(1);
    const struct {
        uint32_t value, state;
    } expected[] = {{1, 69070u}, {7257, 475628535u}, {50009, 3277404108u}};
    for (const auto& e : expected) {
        EXPECT_EQ(random.next(), e.value);
        EXPECT_EQ(random.state(), e.state);
    }
}

} // namespace
