// The inlined fast sine and cosine against the out-of-line formulation they replaced, kept here
// verbatim: reduction by a loop, branches on the crossovers and the sign folded into each
// polynomial. Game curves and transforms were tuned with those values, so every float of a dense
// sweep must match bit for bit, signed zeros and NaN included.
#include "vxgl/math/ScalarMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

namespace reference {

constexpr float kSineCrossover = 0.6683185f;
constexpr float kCosineCrossover = 0.9083185f;
constexpr float kInv120 = 0.008333334f;
constexpr float kInv720 = 0.0013888889f;

float sinePoly(float u, bool negative) {
    float u2 = u * u;
    float u4 = u2 * u2;
    return negative ? u * (20.0f * (u2 - 6.0f) - u4) * kInv120 : u * (20.0f * (6.0f - u2) + u4) * kInv120;
}

float cosinePoly(float u, bool negative) {
    float u2 = u * u;
    float u4 = u2 * u2;
    return negative ? ((u2 - 30.0f) * (360.0f + u4) + 10080.0f) * kInv720
                    : ((30.0f - u2) * (360.0f + u4) - 10080.0f) * kInv720;
}

float reduceMagnitude(float angle) {
    float a = std::fabs(angle);
    if (!(a < kAngleDirectReductionLimit))
        a = std::fmod(a, kTwoPi);
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

struct Reduced {
    float angle;
    bool sineNegative;
    bool cosineNegative;
};

Reduced reduce(float angle) {
    float a = reduceMagnitude(angle);
    bool pastPi = a >= kPi;
    float c = pastPi ? a - kPi : a;
    bool pastHalfPi = c >= kHalfPi;
    return {pastHalfPi ? kPi - c : c, (angle < 0.0f) != pastPi, pastPi != pastHalfPi};
}

float sine(float angle) {
    if (angle == 0.0f)
        return 0.0f;
    Reduced r = reduce(angle);
    return r.angle < kSineCrossover ? sinePoly(r.angle, r.sineNegative)
                                    : cosinePoly(kHalfPi - r.angle, r.sineNegative);
}

float cosine(float angle) {
    if (angle == 0.0f)
        return 1.0f;
    Reduced r = reduce(angle);
    return r.angle < kCosineCrossover ? cosinePoly(r.angle, r.cosineNegative)
                                      : sinePoly(kHalfPi - r.angle, r.cosineNegative);
}

} // namespace reference

// Same bits, or both NaN.
bool same(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Counts the angles where any of the three entry points differs from the reference, and keeps
// the first for the failure message.
struct Sweep {
    uint64_t checked = 0;
    uint64_t mismatches = 0;
    float first = 0.0f;

    void check(float a) {
        ++checked;
        float s = 0.0f, c = 0.0f;
        sinCos(a, &s, &c);
        const float rs = reference::sine(a), rc = reference::cosine(a);
        if (!same(fastSin(a), rs) || !same(fastCos(a), rc) || !same(s, rs) || !same(c, rc)) {
            if (mismatches++ == 0)
                first = a;
        }
    }
    // Every float of both signs whose magnitude lies in [from, to], in steps of `stride` floats.
    void range(float from, float to, uint32_t stride) {
        const uint32_t end = std::bit_cast<uint32_t>(to);
        for (uint32_t bits = std::bit_cast<uint32_t>(from); bits <= end; bits += stride) {
            const float a = std::bit_cast<float>(bits);
            check(a);
            check(-a);
            if (end - bits < stride)
                break;
        }
    }
};

TEST(FastTrigReferenceTest, DenseSweepMatchesTheLoopAndBranchFormulationBitForBit) {
    Sweep sweep;
    // Every magnitude below the direct-reduction limit, a float in 61 (an odd stride reaches every
    // residue of the low mantissa bits across the binades).
    sweep.range(0.0f, kAngleDirectReductionLimit * 1.5f, 61);
    // Every float around the points where the reduction or the polynomial choice changes.
    for (float edge :
         {fasttrig::kSineCrossover, fasttrig::kCosineCrossover, kHalfPi - fasttrig::kSineCrossover,
          kHalfPi - fasttrig::kCosineCrossover, kHalfPi, kPi, kPi + kHalfPi, kTwoPi, kTwoPi + kHalfPi,
          kTwoPi + kPi, fasttrig::kTwoTurns, 3.0f * kTwoPi, kAngleDirectReductionLimit}) {
        const uint32_t bits = std::bit_cast<uint32_t>(edge);
        sweep.range(std::bit_cast<float>(bits - 4096), std::bit_cast<float>(bits + 4096), 1);
    }
    // Huge and non-finite angles, and the tiny ones near zero.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (float a : {1.0e8f, 3.0e9f, 3.0e38f, std::numeric_limits<float>::max(), kInf,
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::min(), 1e-30f})
        sweep.range(a, a, 1);
    EXPECT_GT(sweep.checked, uint64_t(20'000'000));
    EXPECT_EQ(sweep.mismatches, 0u) << "first at " << sweep.first;
}

} // namespace
