// The easing formulas. The shape constants are the classic ones in float; equality tests against
// the ends are exact, as the formulas' special cases need.
#include "ambrix/curve/Easing.h"

#include <cmath>

#include "vxgl/math/ScalarMath.h"

namespace {

// Overshoot of the back kinds (10 %), and its in-out variant.
constexpr float kBackOvershoot = 1.70158f;
// One more than the overshoot, so that the back polynomial ends on the target: at p = 1 it is
// 2.70158 - 1.70158 = 1.
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;
// Period of the elastic kinds as a fraction of the duration; the in-out kind stretches it by 1.5.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.45000002f;
// Bounce: the parabola's height factor, and its segment ends and centres (1/2.75 to 2.625/2.75).
constexpr float kBounceScale = 7.5625f;
constexpr float kBounceEnd1 = 0.36363637f;
constexpr float kBounceEnd2 = 0.72727275f;
constexpr float kBounceEnd3 = 0.90909094f;
constexpr float kBounceCentre2 = 0.54545456f;
constexpr float kBounceCentre3 = 0.8181818f;
constexpr float kBounceCentre4 = 0.95454544f;
// Each lift makes its parabola reach 1 at the segment ends. The second segment is 0.1818 wide on
// either side of its centre, and 7.5625 * 0.1818 * 0.1818 = 0.25, which with 0.75 gives 1.
constexpr float kBounceLift2 = 0.75f;
constexpr float kBounceLift3 = 0.9375f;
constexpr float kBounceLift4 = 0.984375f;

inline float pow2(float x) { return std::pow(2.0f, x); }

} // namespace

// In all these functions t is the elapsed time, b the start value, c the end value (not the
// change) and d the duration. t / d is taken without a test, so d has to be nonzero. Here the
// cosine falls from 1 to 0, so the value leaves b slowly.
float easeInSine(float t, float b, float c, float d) {
    float change = c - b;
    return change - change * std::cos(t / d * kHalfPi) + b;
}

float easeOutSine(float t, float b, float c, float d) { return (c - b) * std::sin(t / d * kHalfPi) + b; }

float easeInOutSine(float t, float b, float c, float d) {
    // The cosine runs from 1 to -1, so the bracket runs from 0 to -2 and the leading minus and
    // half turn that into 0 to 1.
    return -(c - b) / 2.0f * (std::cos(kPi * t / d) - 1.0f) + b;
}

float easeInQuad(float t, float b, float c, float d) {
    float p = t / d;
    return (c - b) * p * p + b;
}

float easeOutQuad(float t, float b, float c, float d) {
    float p = t / d;
    return -(c - b) * p * (p - 2.0f) + b;
}

float easeInOutQuad(float t, float b, float c, float d) {
    float change = c - b;
    // q runs from 0 to 2 over the duration, so q = 1 is the midpoint where the in-out kinds change
    // formula.
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * q * q + b;
    // Meets the first half at q = 1, where the bracket is 0 * -2 - 1 = -1 and gives half the
    // change. At q = 2 it is 1 * -1 - 1 = -2, the whole change.
    return -change / 2.0f * ((q - 1.0f) * (q - 3.0f) - 1.0f) + b;
}

float easeInCubic(float t, float b, float c, float d) {
    float p = t / d;
    return (c - b) * p * p * p + b;
}

float easeOutCubic(float t, float b, float c, float d) {
    float r = t / d - 1.0f;
    return (c - b) * (r * r * r + 1.0f) + b;
}

float easeInOutCubic(float t, float b, float c, float d) {
    float change = c - b;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * q * q * q + b;
    // r runs from -1 to 0 in the second half, so the sum below goes from 1 to 2 halves of the
    // change.
    float r = q - 2.0f;
    return change / 2.0f * (r * r * r + 2.0f) + b;
}

float easeInQuart(float t, float b, float c, float d) {
    float p = t / d;
    return (c - b) * p * p * p * p + b;
}

float easeOutQuart(float t, float b, float c, float d) {
    float r = t / d - 1.0f;
    // An even power loses the sign of r, hence the negated form: r = -1 gives 1 - 1 = 0 and r = 0
    // gives -1, which the minus turns into the full change.
    return -(c - b) * (r * r * r * r - 1.0f) + b;
}

float easeInOutQuart(float t, float b, float c, float d) {
    float change = c - b;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * q * q * q * q + b;
    float r = q - 2.0f;
    return -change / 2.0f * (r * r * r * r - 2.0f) + b;
}

float easeInQuint(float t, float b, float c, float d) {
    float p = t / d;
    return (c - b) * p * p * p * p * p + b;
}

float easeOutQuint(float t, float b, float c, float d) {
    float r = t / d - 1.0f;
    return (c - b) * (r * r * r * r * r + 1.0f) + b;
}

float easeInOutQuint(float t, float b, float c, float d) {
    float change = c - b;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * q * q * q * q * q + b;
    float r = q - 2.0f;
    return change / 2.0f * (r * r * r * r * r + 2.0f) + b;
}

float easeInExpo(float t, float b, float c, float d) {
    // The power never reaches zero: at t = 0 it would still add 2^-10, about 0.001 of the change,
    // so the start is returned exactly.
    if (t == 0.0f)
        return b;
    return (c - b) * pow2(10.0f * (t / d - 1.0f)) + b;
}

float easeOutExpo(float t, float b, float c, float d) {
    float change = c - b;
    // Without this the curve would end at 1 - 2^-10, about 0.999 of the change.
    if (t == d)
        return b + change;
    float p = t / d;
    return change * (1.0f - pow2(-10.0f * p)) + b;
}

float easeInOutExpo(float t, float b, float c, float d) {
    float change = c - b;
    if (t == 0.0f)
        return b;
    if (t == d)
        return b + change;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * pow2(10.0f * (q - 1.0f)) + b;
    return change / 2.0f * (2.0f - pow2(-10.0f * (q - 1.0f))) + b;
}

float easeInCirc(float t, float b, float c, float d) {
    float p = t / d;
    // t must not exceed d, or the root gets a negative argument and the result is NaN. For p = 0.6
    // the root is 0.8, so 0.2 of the change is done.
    return -(c - b) * (std::sqrt(1.0f - p * p) - 1.0f) + b;
}

float easeOutCirc(float t, float b, float c, float d) {
    float r = t / d - 1.0f;
    return (c - b) * std::sqrt(1.0f - r * r) + b;
}

float easeInOutCirc(float t, float b, float c, float d) {
    float change = c - b;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return -change / 2.0f * (std::sqrt(1.0f - q * q) - 1.0f) + b;
    float r = q - 2.0f;
    return change / 2.0f * (std::sqrt(1.0f - r * r) + 1.0f) + b;
}

float easeInBack(float t, float b, float c, float d) {
    float p = t / d;
    // Dips below the start before rising: p = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088
    // of the change.
    return (c - b) * p * p * (kBackOvershootPlusOne * p - kBackOvershoot) + b;
}

float easeOutBack(float t, float b, float c, float d) {
    float r = t / d - 1.0f;
    return (c - b) * (r * r * (kBackOvershootPlusOne * r + kBackOvershoot) + 1.0f) + b;
}

float easeInOutBack(float t, float b, float c, float d) {
    float change = c - b;
    float s = kBackInOutOvershoot;
    float q = t / (d / 2.0f);
    if (q < 1.0f)
        return change / 2.0f * (q * q * ((s + 1.0f) * q - s)) + b;
    // At r = -1 the product is -(s + 1) + s = -1, so the sum is 1 and joins the first half at half
    // the change, whatever s is.
    float r = q - 2.0f;
    return change / 2.0f * (r * r * ((s + 1.0f) * r + s) + 2.0f) + b;
}

float easeInElastic(float t, float b, float c, float d) {
    float change = c - b;
    if (t == 0.0f)
        return b;
    float p = t / d;
    if (p == 1.0f)
        return b + change;
    float period = kElasticPeriod * d;
    // A quarter period of shift puts the sine at -1 when r is 0, so the swing, negated below,
    // arrives exactly at the full change.
    float s = period / 4.0f;
    float r = p - 1.0f;
    return b - change * pow2(10.0f * r) * std::sin((r * d - s) * kTwoPi / period);
}

float easeOutElastic(float t, float b, float c, float d) {
    float change = c - b;
    if (t == 0.0f)
        return b;
    float p = t / d;
    if (p == 1.0f)
        return b + change;
    float period = kElasticPeriod * d;
    float s = period / 4.0f;
    // Starts at p = 0 with the sine at -1, which cancels the added change; the swings around the
    // target then shrink by 2^-10 over the duration.
    return change * pow2(-10.0f * p) * std::sin((p * d - s) * kTwoPi / period) + change + b;
}

float easeInOutElastic(float t, float b, float c, float d) {
    float change = c - b;
    if (t == 0.0f)
        return b;
    float q = t / (d / 2.0f);
    if (q == 2.0f)
        return b + change;
    float period = d * kElasticInOutPeriod;
    float s = period / 4.0f;
    float r = q - 1.0f;
    // Both halves share this angle. At the midpoint r is 0 and the sine is -1, so the first form
    // gives 0.5 of the change and the second -0.5 + 1, the same value.
    float angle = (r * d - s) * kTwoPi / period;
    if (q < 1.0f)
        return -0.5f * change * pow2(10.0f * r) * std::sin(angle) + b;
    return 0.5f * change * pow2(-10.0f * r) * std::sin(angle) + change + b;
}

float easeInBounce(float t, float b, float c, float d) {
    float change = c - b;
    // The out bounce run backwards in time and subtracted from the change. It is called with start
    // 0 so that b is added only once.
    return change - easeOutBounce(d - t, 0.0f, change, d) + b;
}

float easeOutBounce(float t, float b, float c, float d) {
    float p = t / d;
    float g;
    if (p < kBounceEnd1) {
        g = kBounceScale * p * p;
    } else if (p < kBounceEnd2) {
        // Measured from the segment's centre, so the value falls from 1 to 0.75 and climbs back to
        // 1.
        float r = p - kBounceCentre2;
        g = kBounceScale * r * r + kBounceLift2;
    } else if (p < kBounceEnd3) {
        float r = p - kBounceCentre3;
        g = kBounceScale * r * r + kBounceLift3;
    } else {
        float r = p - kBounceCentre4;
        g = kBounceScale * r * r + kBounceLift4;
    }
    return (c - b) * g + b;
}

float easeInOutBounce(float t, float b, float c, float d) {
    float change = c - b;
    if (t < d / 2.0f)
        return easeInBounce(t * 2.0f, 0.0f, change, d) * 0.5f + b;
    // The second half replays the out bounce at double speed and half height. At t = 0.75 d it is
    // called at d / 2, which yields 0.7656, so the result is 0.3828 + 0.5 = 0.8828 of the change.
    return easeOutBounce(t * 2.0f - d, 0.0f, change, d) * 0.5f + change * 0.5f + b;
}

float easeLinear(float t, float b, float c, float d) { return (c - b) * t / d + b; }

// Indexed directly by kind, so the order has to match the kind numbering. A missing entry would
// still compile and leave a null pointer at the end.
const EasingFunction kEasingFunctions[EASING_KIND_COUNT] = {
    easeInSine,    easeOutSine,      easeInOutSine,    easeInQuad,      easeOutQuad,      easeInOutQuad,
    easeInCubic,   easeOutCubic,     easeInOutCubic,   easeInQuart,     easeOutQuart,     easeInOutQuart,
    easeInQuint,   easeOutQuint,     easeInOutQuint,   easeInExpo,      easeOutExpo,      easeInOutExpo,
    easeInCirc,    easeOutCirc,      easeInOutCirc,    easeInBack,      easeOutBack,      easeInOutBack,
    easeInElastic, easeOutElastic,   easeInOutElastic, easeInBounce,    easeOutBounce,    easeInOutBounce,
    easeLinear,
};

// An unknown kind holds the start value for the whole duration instead of indexing outside the
// table.
float evaluateEasing(int kind, float t, float b, float c, float d) {
    if (!isEasingKind(kind))
        return b;
    return kEasingFunctions[kind](t, b, c, d);
}
