// Envelopes over age, falloffs over distance and weight regions over space, with the binding
// checks that refuse bad records.
#include "vxgl/effect/ParticleCurves.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vxgl;

// Builds an unbound record: value initialisation leaves `bound` and the parameters not listed at
// 0, and the list fills `p` from index 0. The list must not be longer than `p`, because the loop
// has no bounds check.
S_PARTICLE_ENVELOPE envelope(int32_t kind, std::initializer_list<float> p) {
    S_PARTICLE_ENVELOPE e{};
    e.kind = kind;
    int i = 0;
    for (float v : p)
        e.p[i++] = v;
    return e;
}

// Cubic ease 3u² - 2u³ for the expected values, meant for u in 0..1 since it doesn't clamp. For
// example, smooth(0.25) = 2.5 * 0.0625 = 0.15625.
float smooth(float u) { return (3.0f - 2.0f * u) * u * u; }

TEST(ParticleCurvesTest, Envelopes) {
    // `v` is the value from the previous step, `x` the age at the end of the step and `dt` the
    // step length. Pure ramps depend on `x` alone; relaxing kinds also need `v` and `dt`.
    struct Case {
        const char* name;
        S_PARTICLE_ENVELOPE e;
        float v, x, dt, expected;
    };
    // A ramp gives p2 + p3 * clamp((x - p0) * p1), so {0, 0.5, 1, -1} falls from 1 to 0 over two
    // units. Relaxing gives (v - target) / (1 + rate * dt) + target. If the start falls inside the
    // step, only the part after it counts: start 1, x 1.1 and dt 0.2 leave 0.1, hence 10 / 1.1.
    // When relaxing twice, the first stage still takes the full dt: 5 / 1.4, then the second
    // relaxes that towards 4 over the remaining 0.2.
    const std::vector<Case> cases = {
        {"ramp start", envelope(ENVELOPE_RAMP, {0, 0.5f, 1, -1}), 0, 0, 0, 1.0f},
        {"ramp middle", envelope(ENVELOPE_RAMP, {0, 0.5f, 1, -1}), 0, 1, 0, 0.5f},
        {"ramp end stays", envelope(ENVELOPE_RAMP, {0, 0.5f, 1, -1}), 0, 3, 0, 0.0f},
        {"smooth ramp", envelope(ENVELOPE_SMOOTH_RAMP, {0, 1, 0, 2}), 0, 0.25f, 0, 2 * smooth(0.25f)},
        {"two ramps", envelope(ENVELOPE_TWO_RAMPS, {0, 1, -1, 1, 1, 2, 3}), 0, 1.5f, 0, 1 + 2 + 3 * 0.5f},
        {"smooth plus ramp", envelope(ENVELOPE_SMOOTH_PLUS_RAMP, {0, 1, 0, 1, 0, 1, 1}), 0, 0.5f, 0, 0.5f + 0.5f},
        {"relax before start", envelope(ENVELOPE_RELAX, {1, 1, 10, 0}), 3, 0.5f, 0.1f, 10.0f},
        {"relax start inside step", envelope(ENVELOPE_RELAX, {1, 1, 10, 0}), 3, 1.1f, 0.2f, 10.0f / 1.1f},
        {"relax running", envelope(ENVELOPE_RELAX, {1, 1, 10, 0}), 5, 2, 0.5f, 5.0f / 1.5f},
        {"ramp then relax: ramp", envelope(ENVELOPE_RAMP_THEN_RELAX, {0, 1, 1, 2, 0, 1, 0}), 9, 0.5f, 0.1f, 0.5f},
        {"ramp then relax: crossing", envelope(ENVELOPE_RAMP_THEN_RELAX, {0, 1, 1, 2, 0, 1, 0}), 9, 1.5f, 1, 0.5f},
        {"relax twice: crossing", envelope(ENVELOPE_RELAX_TWICE, {0, 1, 1, 1, 10, 0, 4}), 5, 1.2f, 0.4f,
         (5.0f / 1.4f - 4.0f) / 1.2f + 4.0f},
        {"relax twice: first stage", envelope(ENVELOPE_RELAX_TWICE, {0, 1, 1, 1, 10, 0, 4}), 5, 0.5f, 0.25f, 4.0f},
        {"relax then ramp: relaxing", envelope(ENVELOPE_RELAX_THEN_RAMP, {0, 1, -2, 1, 10, 2, 4}), 6, 1.5f, 0.5f, 4.0f / 1.5f + 2.0f},
        {"relax then ramp: ramp", envelope(ENVELOPE_RELAX_THEN_RAMP, {0, 1, -2, 1, 10, 2, 4}), 6, 2.5f, 1, 2 + 4 * 0.5f},
        {"relax then smooth", envelope(ENVELOPE_RELAX_THEN_SMOOTH, {0, 1, -2, 1, 10, 2, 4}), 6, 2.5f, 1, 2 + 4 * smooth(0.5f)},
    };
    // Each case is copied because binding and unbinding write to the record and the table is
    // const.
    for (Case c : cases) {
        ASSERT_TRUE(bindEnvelope(&c.e)) << c.name;
        EXPECT_EQ(c.e.bound, 1) << c.name;
        // Evaluation comes after binding and before unbinding; a failed bind ends the whole test
        // here instead of evaluating an unbound record.
        EXPECT_NEAR(evaluateEnvelope(&c.e, c.v, c.x, c.dt), c.expected, 1e-5f) << c.name;
        // Scaling multiplies start values, targets and amplitudes, never times or rates.
        EXPECT_NEAR(evaluateEnvelopeScaled(&c.e, 2 * c.v, c.x, 2.0f, c.dt), 2 * c.expected, 1e-4f) << c.name;
        unbindEnvelope(&c.e);
        EXPECT_EQ(c.e.bound, 0) << c.name;
    }

    // The rate 0.5 from start 0 completes the ramp at age 2, and its end value 1 - 1 is 0, so from
    // exactly 2 on it contributes nothing.
    S_PARTICLE_ENVELOPE ramp = envelope(ENVELOPE_RAMP, {0, 0.5f, 1, -1});
    EXPECT_TRUE(isEnvelopeActive(&ramp, 1.9f));
    EXPECT_FALSE(isEnvelopeActive(&ramp, 2.0f));
    // With target 0 the relaxation counts as finished from age 9, eight units after its start at
    // 1, although the value only approaches 0 and doesn't reach it.
    S_PARTICLE_ENVELOPE relax = envelope(ENVELOPE_RELAX, {1, 1, 10, 0});
    EXPECT_TRUE(isEnvelopeActive(&relax, 8.9f));
    EXPECT_FALSE(isEnvelopeActive(&relax, 9.0f));
    relax.p[3] = 0.5f; // a target that still matters keeps it active
    EXPECT_TRUE(isEnvelopeActive(&relax, 100.0f));
    // A rate of 0 never decays the initial 10, so no age is late enough to end it, and the cutoff
    // must cope with a zero divisor.
    S_PARTICLE_ENVELOPE zeroRate = envelope(ENVELOPE_RELAX, {1, 0, 10, 0});
    EXPECT_TRUE(isEnvelopeActive(&zeroRate, 1e30f));
    // An unknown kind is refused and `bound` stays 0, so a caller can rely on the flag as well as
    // the return value.
    S_PARTICLE_ENVELOPE bad = envelope(12, {});
    EXPECT_FALSE(bindEnvelope(&bad));
    EXPECT_EQ(bad.bound, 0);
}

// Record storage with the alignment the block gives its elements.
struct Records {
    // 256 words make 2048 bytes, the end that the out-of-range cases are measured against. Zero
    // filling means a field a test doesn't set reads as 0, such as a child count or block offset.
    std::vector<uint64_t> storage = std::vector<uint64_t>(256, 0);
    uint8_t* at(size_t offset) { return reinterpret_cast<uint8_t*>(storage.data()) + offset; }
    // The end pointer is one past the last byte. Both pointers refer to this object's own storage,
    // so a span must not outlive its Records.
    S_PARTICLE_SPAN span() { return {at(0), at(storage.size() * 8)}; }
    // Copying bytes with memcpy avoids reading or writing the word storage through a pointer of
    // another type.
    void i32(size_t offset, int32_t v) { std::memcpy(at(offset), &v, 4); }
    void f32(size_t offset, float v) { std::memcpy(at(offset), &v, 4); }
    // A falloff record keeps its kind at byte 4 and its two parameters at 16 and 20. Bytes 8 to 15
    // hold the row that binding fills in, which this helper leaves untouched.
    void falloff(size_t offset, int32_t kind, float p0, float p1) {
        i32(offset + 4, kind);
        f32(offset + 16, p0);
        f32(offset + 20, p1);
    }
    // Links are relative to the link field itself, not to the start of the record: link(20, 64)
    // stores 44, and link(20, 0) stores -20.
    void link(size_t from, size_t to) { i32(from, int32_t(to) - int32_t(from)); }
};

TEST(ParticleCurvesTest, Falloffs) {
    struct Case {
        int32_t kind;
        float p0, p1, d, expected;
    };
    // The step is already 0 at d = p0. The linear kind holds 1 up to p0 and then falls over p1, so
    // {1, 2} at distance 2 gives 1 - 1/2. The exponential with p1 = 0 must give 0 past p0 rather
    // than divide by zero. The smooth kind eases the remaining fraction: distance 1 of 4 leaves
    // 0.75, giving 0.84375.
    const Case cases[] = {
        {FALLOFF_STEP, 1, 0, 0.5f, 1}, {FALLOFF_STEP, 1, 0, 1, 0},
        {FALLOFF_LINEAR, 1, 2, 0.5f, 1}, {FALLOFF_LINEAR, 1, 2, 2, 0.5f}, {FALLOFF_LINEAR, 1, 2, 3, 0}, {FALLOFF_LINEAR, 1, 2, 9, 0},
        {FALLOFF_EXPONENTIAL, 1, 2, 3, std::exp(-1.0f)}, {FALLOFF_EXPONENTIAL, 1, 0, 3, 0},
        {FALLOFF_SMOOTH, 0, 4, 1, smooth(0.75f)}, {FALLOFF_SMOOTH, 0, 4, 5, 0},
        {FALLOFF_INVERSE, 1, 2, 3, 0.5f},
    };
    for (const Case& c : cases) {
        Records r;
        r.falloff(0, c.kind, c.p0, c.p1);
        ASSERT_TRUE(bindFalloff(r.at(0), r.span(), nullptr));
        EXPECT_NEAR(evaluateFalloff(r.at(0), c.d), c.expected, 1e-6f) << c.kind << " at " << c.d;
    }
    // An expression falloff: twice the distance.
    Records r;
    r.falloff(0, FALLOFF_EXPRESSION, 0, 0);
    particlefile::ExprWords w;
    // Operators come before their operands: the multiplication, then the field read with its
    // offset 0, then the constant 2. Distance 1.5 therefore gives 3.
    w.op(SCALAR_MUL_CONST).op(SCALAR_FIELD).u(0).f(2.0f);
    std::memcpy(r.at(kFalloffExpressionOffset), w.words.data(), w.words.size() * 4);
    ASSERT_TRUE(bindFalloff(r.at(0), r.span(), nullptr));
    EXPECT_FLOAT_EQ(evaluateFalloff(r.at(0), 1.5f), 3.0f);
    // Unbinding must clear the row again, so the record holds no leftover reference to a bound
    // state.
    unbindFalloff(r.at(0));
    uint64_t row = 0;
    std::memcpy(&row, r.at(8), 8);
    EXPECT_EQ(row, 0u);
    // The expression may read only the distance.
    Records reads;
    reads.falloff(0, FALLOFF_EXPRESSION, 0, 0);
    // Word 2 is the operand of SCALAR_FIELD. Changing it from 0 to 4 moves the read past the
    // single float that holds the distance.
    w.words[2] = 4;
    std::memcpy(reads.at(kFalloffExpressionOffset), w.words.data(), w.words.size() * 4);
    std::string error;
    EXPECT_FALSE(bindFalloff(reads.at(0), reads.span(), &error));
    EXPECT_NE(error.find("outside the input block"), std::string::npos) << error;
    Records kind;
    kind.falloff(0, 6, 0, 0);
    EXPECT_FALSE(bindFalloff(kind.at(0), kind.span(), nullptr));
    // A row field the data filled in is not taken for a bound row.
    Records stray;
    stray.falloff(0, FALLOFF_STEP, 1, 0);
    // A nonzero pattern in the row field must not be followed as if binding had put it there; the
    // step still has to evaluate to 1 at distance 0.5.
    const uint64_t junk = 0xBEBEBEBEBEBEBEBEull;
    std::memcpy(stray.at(8), &junk, 8);
    ASSERT_TRUE(bindFalloff(stray.at(0), stray.span(), nullptr));
    EXPECT_EQ(evaluateFalloff(stray.at(0), 0.5f), 1.0f);
}

// Writes a scalar region whose falloff sits at byte 32 and fades from 1 to 0 over ten units. Byte
// 16 holds the computed weight and byte 20 the time to start from.
void scalarRegion(Records& r, size_t at) {
    r.i32(at + 4, REGION_SCALAR);
    r.falloff(at + 32, FALLOFF_LINEAR, 0, 10);
}

TEST(ParticleCurvesTest, CompositeRegionsCombineChildrenInOrder) {
    alignas(16) float block[8] = {};
    // Lays the composite at 0 with its child count at 16 and links from 20, and the children every
    // 64 bytes from 64. It evaluates before returning because the records die with the call.
    auto composite = [&](int32_t kind, std::initializer_list<float> weights) {
        Records r;
        r.i32(4, kind);
        r.i32(16, int32_t(weights.size()));
        size_t child = 64;
        for (size_t i = 0; i < weights.size(); ++i, child += 64) {
            r.link(20 + 4 * i, child);
            scalarRegion(r, child);
        }
        std::string error;
        EXPECT_TRUE(bindWeightRegion(r.at(0), reinterpret_cast<const uint8_t*>(block), sizeof block, r.span(), &error))
            << error;
        child = 64;
        // Weights are written only after binding, because binding computes each scalar's weight
        // from the owner's time and would overwrite earlier values. Evaluation then returns these
        // stored numbers.
        for (float w : weights) {
            r.f32(child + 16, w);
            child += 64;
        }
        return evaluateWeightRegion(r.at(0), Vector4(0, 0, 0, 1));
    };
    EXPECT_FLOAT_EQ(composite(REGION_PRODUCT, {0.5f, 0.5f, 2.0f}), 0.5f);
    // Max and min compare magnitudes but return the signed weight, and a tie keeps the earlier
    // child. So -0.5 beats 0.5 here, and 0 is smaller than -0.0001 in the last min case.
    EXPECT_FLOAT_EQ(composite(REGION_MAX, {-0.5f, 0.5f, 0.3f}), -0.5f);
    EXPECT_FLOAT_EQ(composite(REGION_MIN, {0.5f, -0.3f, 0.3f}), -0.3f);
    EXPECT_FLOAT_EQ(composite(REGION_MIN, {0.5f, 0.0f, -0.0001f}), 0.0f);
    EXPECT_FLOAT_EQ(composite(REGION_AVERAGE, {0.5f, 0.25f, 0.0f}), 0.25f);

    // A product whose first child weighs 0 never evaluates the others: the second child's
    // falloff would draw a random number.
    Records r;
    r.i32(4, REGION_PRODUCT);
    r.i32(16, 2);
    r.link(20, 64);
    r.link(24, 192);
    // The first sphere sits at the origin with a step at radius 1: distance 5 weighs 0 and stops
    // the product, distance 0 weighs 1 and lets it go on to the random child.
    r.i32(64 + 4, REGION_SPHERE);
    r.falloff(64 + 64, FALLOFF_STEP, 1, 0);
    r.i32(192 + 4, REGION_SPHERE);
    r.falloff(192 + 64, FALLOFF_EXPRESSION, 0, 0);
    particlefile::ExprWords random;
    random.op(SCALAR_RANDOM).f(1).f(1);
    std::memcpy(r.at(192 + 64 + kFalloffExpressionOffset), random.words.data(), random.words.size() * 4);
    ASSERT_TRUE(bindWeightRegion(r.at(0), reinterpret_cast<const uint8_t*>(block), sizeof block, r.span(), nullptr));
    // Outside the region the expression is not evaluated, so nothing draws; inside it draws.
    setNoiseSeed(5);
    EXPECT_EQ(evaluateWeightRegion(r.at(0), Vector4(5, 0, 0, 1)), 0.0f);
    // Reseeding makes draws countable: if evaluation drew nothing, the next number is still the
    // first one of a fresh generator with the same seed.
    EXPECT_EQ(nextRandom(), LcgRandom(5).next());
    setNoiseSeed(5);
    evaluateWeightRegion(r.at(0), Vector4(0, 0, 0, 1));
    EXPECT_NE(nextRandom(), LcgRandom(5).next());
}

TEST(ParticleCurvesTest, ShapedRegionsFollowTheirOwnersBlock) {
    alignas(16) float block[16] = {};
    block[4] = 7.0f; // byte 16: the owner's time
    block[8] = 0.0f; // byte 32: a point (0, 0, 5, 1)
    block[10] = 5.0f;
    block[11] = 1.0f;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);

    // Cylinder along the matrix's row 1 (y) through the block's point.
    Records cylinder;
    cylinder.i32(4, REGION_CYLINDER);
    // Sets the diagonal of the 4x4 matrix at byte 48, giving an identity: 16 bytes per row plus 4
    // per column.
    for (int i = 0; i < 4; ++i)
        cylinder.f32(48 + 16 * i + 4 * i, 1.0f);
    // Byte 112 holds the block offset of the centre. The distance is measured across the axis, so
    // (3, 70, 5) is 3 away from the line through (0, 0, 5) and weighs 1 - 3/6, whatever its y.
    cylinder.i32(112, 32);
    cylinder.falloff(128, FALLOFF_LINEAR, 0, 6);
    ASSERT_TRUE(bindWeightRegion(cylinder.at(0), bytes, sizeof block, cylinder.span(), nullptr));
    EXPECT_FLOAT_EQ(evaluateWeightRegion(cylinder.at(0), Vector4(3, 70, 5, 1)), 0.5f);
    // Changing the block needs an update before the region follows it. The centre's z becomes 2,
    // so a point at z = 5 is again 3 away and weighs 0.5.
    block[10] = 2.0f;
    updateWeightRegion(cylinder.at(0), bytes);
    EXPECT_FLOAT_EQ(evaluateWeightRegion(cylinder.at(0), Vector4(0, 0, 5, 1)), 0.5f);
    unbindWeightRegion(cylinder.at(0));
    float centreZ = 0;
    std::memcpy(&centreZ, cylinder.at(24), 4);
    EXPECT_EQ(centreZ, 0.0f); // back at the matrix's row 3

    // Plane through the origin facing +y (the matrix's row 1): everything behind weighs 1.
    Records plane;
    plane.i32(4, REGION_PLANE);
    plane.f32(48 + 20, 1.0f);
    plane.falloff(128, FALLOFF_LINEAR, 0, 2);
    ASSERT_TRUE(bindWeightRegion(plane.at(0), bytes, sizeof block, plane.span(), nullptr));
    // Distance is signed along the normal: y = -9 lies behind and keeps full weight, while y = 1
    // is halfway through the fade of 2.
    EXPECT_EQ(evaluateWeightRegion(plane.at(0), Vector4(4, -9, 1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(evaluateWeightRegion(plane.at(0), Vector4(4, 1, 1, 1)), 0.5f);

    // Sphere at its base centre plus the block's vector; scalar weighing the owner's time.
    Records sphere;
    sphere.i32(4, REGION_SPHERE);
    // Base centre x = 1 plus the block's vector, whose z is 2 since the cylinder check changed it,
    // puts the centre at (1, 0, 2). The origin is about 2.24 away, beyond the step at 1.
    sphere.f32(32, 1.0f);
    sphere.i32(48, 32);
    sphere.falloff(64, FALLOFF_STEP, 1, 0);
    ASSERT_TRUE(bindWeightRegion(sphere.at(0), bytes, sizeof block, sphere.span(), nullptr));
    EXPECT_EQ(evaluateWeightRegion(sphere.at(0), Vector4(1, 0, 2, 1)), 1.0f);
    EXPECT_EQ(evaluateWeightRegion(sphere.at(0), Vector4(0, 0, 0, 1)), 0.0f);
    Records scalar;
    scalarRegion(scalar, 0);
    // Start 2 against the owner's time 7 gives 5 units, half of the ten-unit fade. The position
    // plays no part.
    scalar.f32(20, 2.0f);
    ASSERT_TRUE(bindWeightRegion(scalar.at(0), bytes, sizeof block, scalar.span(), nullptr));
    EXPECT_FLOAT_EQ(evaluateWeightRegion(scalar.at(0), Vector4(0, 0, 0, 1)), 0.5f);
}

TEST(ParticleCurvesTest, BindingRefusesBadRegions) {
    alignas(16) float block[8] = {};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    struct Case {
        const char* name;
        void (*build)(Records&);
    };
    // Each builder spoils one thing in a zeroed record. The block is 32 bytes, so a vector at
    // offset 24 runs past its end, and offset 2 isn't a multiple of 4. A count of 1 << 29 takes
    // 2^31 bytes of links, more than a signed 32-bit size can hold. The cycle links the root to
    // itself. The last child's kind still fits at byte 2044, but the rest of its record lies
    // beyond 2048.
    const Case cases[] = {
        {"kind 8", [](Records& r) { r.i32(4, 8); }},
        {"no children", [](Records& r) { r.i32(4, REGION_MAX); }},
        {"child outside", [](Records& r) { r.i32(4, REGION_MAX); r.i32(16, 1); r.i32(20, 1 << 20); }},
        {"child count past the data", [](Records& r) { r.i32(4, REGION_MAX); r.i32(16, 1 << 29); }},
        {"cycle", [](Records& r) { r.i32(4, REGION_PRODUCT); r.i32(16, 1); r.link(20, 0); }},
        {"sphere offset past the block", [](Records& r) { r.i32(4, REGION_SPHERE); r.i32(48, 24); }},
        {"plane direction misaligned", [](Records& r) { r.i32(4, REGION_PLANE); r.i32(116, 2); }},
        {"falloff kind", [](Records& r) { r.i32(4, REGION_SPHERE); r.i32(64 + 4, 7); }},
        {"record past the data", [](Records& r) { r.i32(4, REGION_PRODUCT); r.i32(16, 1); r.link(20, 2040); r.i32(2044, REGION_CYLINDER); }},
    };
    for (const Case& c : cases) {
        Records r;
        c.build(r);
        std::string error;
        EXPECT_FALSE(bindWeightRegion(r.at(0), bytes, sizeof block, r.span(), &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A refused bind must leave the root's row at 0, so a failed region can't later pass for a
        // bound one.
        uint64_t row = 0;
        std::memcpy(&row, r.at(8), 8);
        EXPECT_EQ(row, 0u) << c.name;
    }
}

} // namespace
