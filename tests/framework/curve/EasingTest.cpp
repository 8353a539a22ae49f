// Tests of the easing kinds: both ends of every kind, midpoints against the formulas, overshoot
// of the back and elastic kinds, and the kind table's order.
#include "ambrix/curve/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EasingTest, EveryKindRunsFromStartToEnd) {
    // The arguments after the time are start, end and duration. Here c is the end value itself and
    // not the change from b, and a start other than zero shows that the offset is applied.
    const float b = -3.0f, c = 5.0f, d = 2.0f;
    for (int kind = 0; kind < EASING_KIND_COUNT; ++kind) {
        // A small tolerance is allowed at the ends because the formulas work in floats and may
        // miss the exact value by rounding.
        EXPECT_NEAR(evaluateEasing(kind, 0.0f, b, c, d), b, 1e-5f) << "kind " << kind;
        EXPECT_NEAR(evaluateEasing(kind, d, b, c, d), c, 1e-5f) << "kind " << kind;
        // With start equal to end every kind stays there.
        EXPECT_NEAR(evaluateEasing(kind, 0.7f, 4.0f, 4.0f, d), 4.0f, 1e-6f) << "kind " << kind;
    }
}

TEST(EasingTest, MidpointsFollowTheFormulas) {
    const float pi = 3.14159265f;
    // Over a range of 0 to 1 in unit time, each expected value is the bare shape. For the in-out
    // quartic at 0.75 that is 1 - 8 * 0.25^4 = 0.96875. The in-out kinds are sampled on both sides
    // of the middle because each half has its own formula. The four EASE_OUT_BOUNCE times, 0.2,
    // 0.5, 0.8 and 0.95, each fall in a different arc, and EASE_IN_BOUNCE at 0.8 is one minus the
    // out value at 0.2.
    struct Case {
        int kind;
        float t;
        float expected; // b = 0, c = 1, d = 1
    } cases[] = {
        {EASE_IN_SINE, 0.5f, 1.0f - std::cos(0.25f * pi)},
        {EASE_OUT_SINE, 0.5f, std::sin(0.25f * pi)},
        {EASE_IN_OUT_SINE, 0.25f, -0.5f * (std::cos(0.25f * pi) - 1.0f)},
        {EASE_IN_QUAD, 0.5f, 0.25f},
        {EASE_OUT_QUAD, 0.5f, 0.75f},
        {EASE_IN_OUT_QUAD, 0.5f, 0.5f},
        {EASE_IN_OUT_QUAD, 0.75f, 0.875f},
        {EASE_IN_CUBIC, 0.5f, 0.125f},
        {EASE_OUT_CUBIC, 0.5f, 0.875f},
        {EASE_IN_OUT_CUBIC, 0.25f, 0.0625f},
        {EASE_IN_QUART, 0.5f, 0.0625f},
        {EASE_OUT_QUART, 0.5f, 0.9375f},
        {EASE_IN_OUT_QUART, 0.75f, 0.96875f},
        {EASE_IN_QUINT, 0.5f, 0.03125f},
        {EASE_OUT_QUINT, 0.5f, 0.96875f},
        {EASE_IN_OUT_QUINT, 0.25f, 0.015625f},
        {EASE_IN_EXPO, 0.5f, std::pow(2.0f, -5.0f)},
        {EASE_OUT_EXPO, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
        {EASE_IN_OUT_EXPO, 0.25f, 0.5f * std::pow(2.0f, -5.0f)},
        {EASE_IN_CIRC, 0.5f, 1.0f - std::sqrt(0.75f)},
        {EASE_OUT_CIRC, 0.5f, std::sqrt(0.75f)},
        {EASE_IN_OUT_CIRC, 0.5f, 0.5f},
        {EASE_IN_BACK, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {EASE_OUT_BACK, 0.5f, 0.25f * (2.70158f * -0.5f + 1.70158f) + 1.0f},
        {EASE_OUT_BOUNCE, 0.2f, 7.5625f * 0.04f},
        {EASE_OUT_BOUNCE, 0.5f, 7.5625f * (0.5f - 0.54545456f) * (0.5f - 0.54545456f) + 0.75f},
        {EASE_OUT_BOUNCE, 0.8f, 7.5625f * (0.8f - 0.8181818f) * (0.8f - 0.8181818f) + 0.9375f},
        {EASE_OUT_BOUNCE, 0.95f, 7.5625f * (0.95f - 0.95454544f) * (0.95f - 0.95454544f) + 0.984375f},
        {EASE_IN_BOUNCE, 0.8f, 1.0f - 7.5625f * 0.04f},
        {EASE_IN_OUT_BOUNCE, 0.5f, 0.5f},
        {EASE_LINEAR, 0.3f, 0.3f},
        {EASE_OUT_ELASTIC, 0.25f,
         std::pow(2.0f, -2.5f) * std::sin((0.25f - 0.075f) * 2.0f * pi / 0.3f) + 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(evaluateEasing(c.kind, c.t, 0.0f, 1.0f, 1.0f), c.expected, 1e-5f)
            << "kind " << c.kind << " at " << c.t;
    // Start and change scale the shape.
    EXPECT_NEAR(evaluateEasing(EASE_IN_QUAD, 1.0f, 10.0f, 30.0f, 2.0f), 15.0f, 1e-5f);
    // Halfway through, the result is 2 + 0.5 * (8 - 2) = 5. If the fourth argument were taken as a
    // change, it would be 6.
    EXPECT_NEAR(evaluateEasing(EASE_IN_OUT_QUAD, 1.0f, 2.0f, 8.0f, 2.0f), 5.0f, 1e-6f);
}

// Results may leave the range between start and end, so callers must not assume otherwise.
// EASE_IN_BACK at 0.2 gives 0.04 * (2.70158 * 0.2 - 1.70158), about -0.046, and EASE_OUT_ELASTIC
// at 0.1 gives 1 + 0.5 * sin(pi / 6) = 1.25.
TEST(EasingTest, BackAndElasticOvershoot) {
    EXPECT_LT(evaluateEasing(EASE_IN_BACK, 0.2f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_GT(evaluateEasing(EASE_OUT_BACK, 0.8f, 0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_LT(evaluateEasing(EASE_IN_OUT_BACK, 0.1f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_GT(evaluateEasing(EASE_OUT_ELASTIC, 0.1f, 0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_LT(evaluateEasing(EASE_IN_ELASTIC, 0.9f, 0.0f, 1.0f, 1.0f), 0.0f);
}

TEST(EasingTest, TableOrderAndOutOfRangeKinds) {
    // Curve ids past the data table are turned into kinds by position, so reordering the function
    // table would change which easing an existing id plays.
    EXPECT_EQ(kEasingFunctions[EASE_IN_SINE], &easeInSine);
    EXPECT_EQ(kEasingFunctions[EASE_IN_OUT_ELASTIC], &easeInOutElastic);
    EXPECT_EQ(kEasingFunctions[EASE_LINEAR], &easeLinear);
    EXPECT_EQ(EASING_KIND_COUNT, 31);
    // An index outside the table gives the start value, 7, and not the halfway value of 8. The
    // second check uses 31, the first index past the last kind.
    EXPECT_EQ(evaluateEasing(-1, 0.5f, 7.0f, 9.0f, 1.0f), 7.0f);
    EXPECT_EQ(evaluateEasing(31, 0.5f, 7.0f, 9.0f, 1.0f), 7.0f);
}

} // namespace
