// Tests of the vector types and the scalar helpers: storage of the fourth float, exact-sign
// results, range tests with NaN, and the fast sine and cosine including huge and infinite angles.
#include "vxgl/math/Ray.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/math/Vector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Vector3Test, FourthFloatIsZeroFromThreeValuesAndCarriedByArithmetic) {
    // The single value fills x, y and z but not the fourth float. Vector4 differs here: its
    // one-value constructor sets w to 1.
    Vector3 s(2.0f);
    EXPECT_EQ(s[0], 2.0f);
    EXPECT_EQ(s[2], 2.0f);
    EXPECT_EQ(s[3], 0.0f);

    Vector3 sum = Vector3(1, 2, 3) + Vector3(4, 5, 6);
    EXPECT_EQ(sum[3], 0.0f);
    EXPECT_EQ(sum.getZ(), 9.0f);

    // Component-wise arithmetic reaches the fourth float; dot and length do not read it.
    Vector3 v(3, 4, 0);
    v[3] = 7.0f;
    EXPECT_EQ((v * 2.0f)[3], 14.0f);
    // Unlike operator*, scaledBy100 leaves the fourth float alone: 7 stays 7 while y goes from 4
    // to 400.
    EXPECT_EQ(v.scaledBy100()[3], 7.0f);
    EXPECT_EQ(v.scaledBy100().getY(), 400.0f);
    // This is sqrt(9 + 16). If the fourth float were read, the length would be sqrt(74), about
    // 8.6.
    EXPECT_EQ(v.length(), 5.0f);
    v.normalize();
    EXPECT_EQ(v[3], 7.0f);
    EXPECT_FLOAT_EQ(v.getX(), 0.6f);
    EXPECT_EQ(degToRadVector3(Vector3(180, 0, 0))[0], 180.0f * kDegToRad);
}

TEST(Vector3Test, NegatedFlipsSignBitsAndClearsFourth) {
    Vector3 v(0, 1, -2);
    v[3] = 5.0f;
    Vector3 n = v.negated();
    // Negative zero compares equal to zero, so only the sign bit shows that 0 was really negated.
    // Computing 0 - x would give +0 and fail here.
    EXPECT_TRUE(std::signbit(n[0]));
    EXPECT_EQ(n[1], -1.0f);
    EXPECT_EQ(n[2], 2.0f);
    EXPECT_EQ(n[3], 0.0f);
}

TEST(Vector3Test, NearZeroIsStrictAndDotClampSnapsToOne) {
    // The limit itself does not count as near zero; the comparison is strictly less than.
    EXPECT_FALSE(Vector3::isNearZero(Vector3(0.1f, 0, 0), 0.1f));
    // Magnitudes are compared, so a negative component is judged by its size rather than passing
    // for being below the limit.
    EXPECT_TRUE(Vector3::isNearZero(Vector3(0.0999f, -0.0999f, 0), 0.1f));

    // A unit vector whose dot with itself rounds above 1.
    Vector3 u(0.017147338f, 0.514420152f, 0.85736692f);
    // Guards the premise: if this dot product did not round above 1, the clamp checks below would
    // pass without testing the clamp.
    ASSERT_GT(Vector3::dot(u, u), 1.0f);
    // Clamping matters to code that passes the result to acos, which returns NaN for anything even
    // slightly above 1.
    EXPECT_EQ(Vector3::dotClamped(u, u), 1.0f);
    EXPECT_EQ(Vector3::dotClamped(u, u.negated()), -1.0f);
    // Values inside the range pass through unchanged, even when the vectors are not unit length.
    EXPECT_EQ(Vector3::dotClamped(Vector3(1, 0, 0), Vector3(0.5f, 1, 0)), 0.5f);
}

TEST(Vector3Test, NormalizingZeroGivesNonFinite) {
    Vector3 z(0.0f);
    // There is no guard for zero length: the division yields a non-finite value, so a caller that
    // may hold a zero vector has to check before normalizing.
    z.normalize();
    EXPECT_FALSE(std::isfinite(z[0]));
    Vector3 d;
    normalizeVector3(&d, Vector3(0, 0, 2));
    EXPECT_EQ(d[2], 1.0f);
    // The difference is (0, 3, 4), whose length is 5.
    EXPECT_EQ(Vector3::distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector4Test, InequalityIsExactPerComponentAndANaNAlwaysDiffers) {
    const Vector4 a(1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_FALSE(a != Vector4(1.0f, 2.0f, 3.0f, 0.0f));
    EXPECT_TRUE(a != Vector4(1.0f, 2.0f, 3.0f, 1.0f)) << "the fourth component counts";
    // The next representable float after 3 already counts as different, so no tolerance is
    // applied.
    EXPECT_TRUE(a != Vector4(1.0f, 2.0f, std::nextafter(3.0f, 4.0f), 0.0f));
    const Vector4 withNaN(1.0f, kNaN, 3.0f, 0.0f);
    // NaN is unequal even to itself, so a vector holding one differs from its own copy. Code that
    // uses this operator to detect changes will see a change each time.
    EXPECT_TRUE(withNaN != withNaN);
}

TEST(Vector4Test, ConstructionConversionAndComponentRules) {
    Vector4 s(2.0f);
    EXPECT_TRUE(s == Vector4(2, 2, 2, 1));
    EXPECT_TRUE(Vector4::fromPoint(Vector3(1, 2, 3)) == Vector4(1, 2, 3, 1));
    Vector4 v4(1, 2, 3, 9);
    Vector3 v3 = Vector3::fromVector4(v4);
    EXPECT_EQ(v3[3], 0.0f);
    EXPECT_EQ(v3.getZ(), 3.0f);

    // The fourth component comes from the first operand untouched: w is 8, not 8 - 4.
    EXPECT_TRUE(Vector4::subXYZ(Vector4(5, 5, 5, 8), Vector4(1, 2, 3, 4)) == Vector4(4, 3, 2, 8));
    EXPECT_TRUE(Vector4::scaleXYZ(Vector4(1, 2, 3, 4), 2) == Vector4(2, 4, 6, 4));
    // The fourth component of a cross product is set to 0 whatever the inputs hold, here 5 in
    // both.
    EXPECT_TRUE(Vector4::cross(Vector4(1, 0, 0, 5), Vector4(0, 1, 0, 5)) == Vector4(0, 0, 1, 0));
    // The factor is not clamped to 0..1: at 1.5 the result goes past the second end, so 2 becomes
    // 3 and 8 becomes 12.
    EXPECT_TRUE(Vector4::lerp(Vector4(0, 0, 0, 0), Vector4(2, 4, 6, 8), 1.5f) == Vector4(3, 6, 9, 12));
    EXPECT_FALSE(Vector4(kNaN, 0, 0, 0) == Vector4(kNaN, 0, 0, 0));

    Vector4 bits(0, 0, 0, 0);
    // The last argument is stored as raw bits, not converted to a float value. This pattern is a
    // NaN, so the check compares bits; comparing floats would fail even on a correct store.
    bits.setXYZW(1, 2, 3, 0x7FC00001u);
    EXPECT_EQ(std::bit_cast<uint32_t>(bits.w()), 0x7FC00001u);
}

TEST(Vector4Test, RotateYTurnsZTowardsX) {
    // The direction matches the Y rotation of Matrix4. Y and w take no part in the turn and must
    // come back exactly.
    Vector4 r = Vector4::rotateY(Vector4(0, 5, 1, 7), kHalfPi);
    EXPECT_NEAR(r.x(), 1.0f, 1e-3f);
    EXPECT_NEAR(r.z(), 0.0f, 1e-3f);
    EXPECT_EQ(r.y(), 5.0f);
    EXPECT_EQ(r.w(), 7.0f);
}

TEST(Vector2Test, CrossAndIntegerPair) {
    EXPECT_EQ(Vector2::cross(Vector2(1, 0), Vector2(0, 1)), 1.0f);
    // The formula is ax * by - ay * bx, here 10 - 12 = -2; swapping the operands flips the sign.
    EXPECT_EQ(Vector2::cross(Vector2(2, 3), Vector2(4, 5)), 2.0f * 5 - 3.0f * 4);
    EXPECT_TRUE(Vector2i::zero() == Vector2i(0, 0));
    vxgl::S_FLOAT_VECTOR4 p(1, 2, 3);
    EXPECT_EQ(p.w(), 1.0f);
    p.x() = 4;
    EXPECT_EQ(p.x(), 4.0f);
}

TEST(ScalarMathTest, RangeTestsAndNaN) {
    struct Case {
        int value, min, max;
        bool in;
    } cases[] = {{5, 0, 10, true}, {0, 0, 10, true}, {10, 0, 10, true}, {-1, 0, 10, false}, {11, 0, 10, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isInRange(c.value, c.min, c.max), c.in) << c.value;
        EXPECT_EQ(isOutOfRange(c.value, c.min, c.max), !c.in) << c.value;
    }
    // An index range is half open: with a count of 1 only index 0 is valid, whereas isInRange
    // above includes both of its ends.
    EXPECT_TRUE(isIndexInRange(0, 1));
    EXPECT_FALSE(isIndexInRange(1, 1));
    EXPECT_FALSE(isIndexInRange(-1, 1));
    // Comparisons with NaN are false, so it is never found below the minimum or above the maximum
    // and counts as in range. The two functions stay opposites, but neither can be used to reject
    // NaN.
    EXPECT_TRUE(isInRangeF(kNaN, 0.0f, 1.0f));
    EXPECT_FALSE(isOutOfRangeF(kNaN, 0.0f, 1.0f));
    EXPECT_TRUE(isOutOfRangeF(1.5f, 0.0f, 1.0f));

    float top = 1.0f;
    // The variable only ever goes up: 0.5 leaves 1 in place, and 2.5 replaces it.
    raiseTo(&top, 0.5f);
    EXPECT_EQ(top, 1.0f);
    raiseTo(&top, 2.5f);
    EXPECT_EQ(top, 2.5f);
    EXPECT_EQ(degToRadInt(180), 180.0f * 0.017453292f);
    EXPECT_EQ(radToDeg(1.0f), 57.29578f);
    EXPECT_EQ(toCentimetres(1.5f), 150.0f);
}

TEST(ScalarMathTest, FastSineAndCosineKnownValues) {
    EXPECT_EQ(fastSin(0.0f), 0.0f);
    EXPECT_EQ(fastCos(0.0f), 1.0f);
    EXPECT_EQ(fastSin(kHalfPi), 1.0f);
    // Odd sine, even cosine, exactly.
    for (float a : {0.3f, 1.0f, 2.0f, 3.5f, 5.9f, 40.0f}) {
        EXPECT_EQ(fastSin(-a), -fastSin(a)) << a;
        EXPECT_EQ(fastCos(-a), fastCos(a)) << a;
    }
}

TEST(ScalarMathTest, FastSineAndCosineTrackTheLibraryAndAgreeWithSinCos) {
    float worst = 0.0f;
    // The sweep covers a little over three periods on each side of zero in about 2900 steps, so
    // the angle reduction is exercised as well as the base period.
    for (float a = -20.0f; a <= 20.0f; a += 0.0137f) {
        float s, c;
        sinCos(a, &s, &c);
        // Exact equality is required, so callers can swap two separate calls for sinCos without
        // changing results. ASSERT stops at the first bad angle instead of printing thousands of
        // failures.
        ASSERT_EQ(s, fastSin(a)) << a;
        ASSERT_EQ(c, fastCos(a)) << a;
        worst = std::fmax(worst, std::fabs(s - std::sin(a)));
        worst = std::fmax(worst, std::fabs(c - std::cos(a)));
    }
    EXPECT_LT(worst, 2e-3f);
}

TEST(ScalarMathTest, HugeAndNonFiniteAnglesFinish) {
    // Subtracting 2pi no longer changes these floats; the reduction must still end.
    for (float a : {1.0e8f, -3.0e9f, 3.0e38f}) {
        // Near 3e9 neighbouring floats are 256 apart, so subtracting 6.28 rounds back to the same
        // number and a plain loop would never end.
        float s = fastSin(a), c = fastCos(a);
        EXPECT_TRUE(std::isfinite(s) && std::isfinite(c)) << a;
        // The squares add up to 1 only if sine and cosine reduce the angle to the same remainder.
        EXPECT_NEAR(s * s + c * c, 1.0f, 5e-3f) << a;
        float n = normalizeAngle(a);
        EXPECT_TRUE(n >= -kPi && n < kPi) << a;
    }
    // Infinity minus 2pi is still infinity, so these inputs must also bypass stepwise reduction;
    // the agreed answer is NaN.
    for (float a : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(fastSin(a)));
        EXPECT_TRUE(std::isnan(fastCos(a)));
        EXPECT_TRUE(std::isnan(normalizeAngle(a)));
    }
}

TEST(ScalarMathTest, ModerateAnglesUseOnePeriodSteps) {
    // Below the direct-reduction limit the results are those of subtracting 2pi one step at a
    // time, rounding included.
    for (float a : {7.0f, 100.0f, 1000.5f, 4000.0f}) {
        // Each subtraction rounds, and 4000 needs 636 of them, so the total differs slightly from
        // a single exact remainder. The loop repeats those roundings to get the same float for an
        // exact comparison.
        float stepped = a;
        while (stepped >= kTwoPi)
            stepped -= kTwoPi;
        EXPECT_EQ(fastSin(a), fastSin(stepped)) << a;
        EXPECT_EQ(fastCos(a), fastCos(stepped)) << a;
    }
}

TEST(ScalarMathTest, NormalizeAngleWrapsIntoHalfOpenRange) {
    // The upper end is excluded: pi wraps to -pi, so each direction has a single representation.
    EXPECT_EQ(normalizeAngle(kPi), -kPi);
    EXPECT_EQ(normalizeAngle(-kPi), -kPi);
    EXPECT_EQ(normalizeAngle(0.5f), 0.5f);
    EXPECT_NEAR(normalizeAngle(3 * kTwoPi + 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(normalizeAngle(-3 * kTwoPi - 1.0f), -1.0f, 1e-5f);
}

} // namespace

TEST(ScalarMathTest, FloatTruncationSaturatesAndTakesNaNAsZero) {
    struct Case {
        float value;
        int32_t expected;
    };
    // 2147483520 is the largest float below 2^31, so it converts exactly. The next float, 2^31, no
    // longer fits, and a plain cast of it would be undefined behaviour; -2^31 does fit and is
    // INT32_MIN itself.
    const Case cases[] = {
        {0.0f, 0},
        {1.9f, 1},
        {-1.9f, -1},
        {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MAX},
        {1e20f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {-1e20f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(truncToInt32(c.value), c.expected) << c.value;
}

TEST(RayTest, ANewRayIsZeroAndVector4ReadsItsZ) {
    // Built over garbage, so a ray that left its floats unset would show it.
    alignas(Ray) unsigned char storage[sizeof(Ray)];
    // Four 0xFF bytes read as a float are a NaN, which equals nothing, so a float the constructor
    // skipped fails the comparison with 0.
    std::memset(storage, 0xFF, sizeof storage);
    const Ray& ray = *new (storage) Ray();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ray.origin[i], 0.0f) << i;
        EXPECT_EQ(ray.direction[i], 0.0f) << i;
    }
    EXPECT_EQ(ray.origin[3], 0.0f);
    EXPECT_EQ(Vector4(1, 2, 3, 4).getZ(), 3.0f);
    const Vector4 v(5, 6, 7, 8);
    // Addresses are compared, not values, to show that both accessors return a reference to the
    // same stored component and not a copy.
    EXPECT_EQ(&v.zConst(), &v.z());
}
