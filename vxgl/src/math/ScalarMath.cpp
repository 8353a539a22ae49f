// The fast sine and cosine, angle wrapping and the library wrappers of ScalarMath.h.
#include "vxgl/math/ScalarMath.h"

#include <cmath>

namespace {

// Crossover points between the two polynomials: each is used where it is the more accurate.
constexpr float kSineCrossover = 0.6683185f;
constexpr float kCosineCrossover = 0.9083185f;
// 1/120 and 1/720, the denominators of the fifth-order sine and sixth-order cosine.
constexpr float kInv120 = 0.008333334f;
constexpr float kInv720 = 0.0013888889f;

// u - u^3/6 + u^5/120, with the sign folded into the evaluation.
inline float sinePoly(float u, bool negative) {
    float u2 = u * u;
    float u4 = u2 * u2;
    return negative ? u * (20.0f * (u2 - 6.0f) - u4) * kInv120 : u * (20.0f * (6.0f - u2) + u4) * kInv120;
}

// 1 - u^2/2 + u^4/24 - u^6/720, with the sign folded into the evaluation.
inline float cosinePoly(float u, bool negative) {
    float u2 = u * u;
    float u4 = u2 * u2;
    return negative ? ((u2 - 30.0f) * (360.0f + u4) + 10080.0f) * kInv720
                    : ((30.0f - u2) * (360.0f + u4) - 10080.0f) * kInv720;
}

// |angle| reduced below 2pi. Large or non-finite magnitudes take the exact remainder first (a NaN
// stays NaN and ends every loop below at once).
inline float reduceMagnitude(float angle) {
    float a = std::fabs(angle);
    if (!(a < kAngleDirectReductionLimit))
        a = std::fmod(a, kTwoPi);
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

struct Reduced {
    float angle;      // in [0, pi/2]
    bool sineNegative;
    bool cosineNegative;
};

inline Reduced reduce(float angle) {
    float a = reduceMagnitude(angle);
    bool pastPi = a >= kPi;
    float c = pastPi ? a - kPi : a;
    bool pastHalfPi = c >= kHalfPi;
    return {pastHalfPi ? kPi - c : c, (angle < 0.0f) != pastPi, pastPi != pastHalfPi};
}

inline float sineOf(const Reduced& r) {
    return r.angle < kSineCrossover ? sinePoly(r.angle, r.sineNegative)
                                    : cosinePoly(kHalfPi - r.angle, r.sineNegative);
}

inline float cosineOf(const Reduced& r) {
    return r.angle < kCosineCrossover ? cosinePoly(r.angle, r.cosineNegative)
                                      : sinePoly(kHalfPi - r.angle, r.cosineNegative);
}

} // namespace

float absf(float x) { return std::fabs(x); }
float absfWrapper(float x) { return absf(x); }
float mathAtan2(float y, float x) { return std::atan2(y, x); }

float normalizeAngle(float angle) {
    float x = angle;
    if (!(std::fabs(x) < kAngleDirectReductionLimit))
        x = std::fmod(x, kTwoPi);
    while (x >= kPi)
        x -= kTwoPi;
    while (x < -kPi)
        x += kTwoPi;
    return x;
}

float fastSin(float angle) {
    if (angle == 0.0f)
        return 0.0f;
    return sineOf(reduce(angle));
}

float fastCos(float angle) {
    if (angle == 0.0f)
        return 1.0f;
    return cosineOf(reduce(angle));
}

void sinCos(float angle, float* sine, float* cosine) {
    if (angle == 0.0f) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    Reduced r = reduce(angle);
    *sine = sineOf(r);
    *cosine = cosineOf(r);
}

void sinCosWrapper(float angle, float* sine, float* cosine) { sinCos(angle, sine, cosine); }

namespace vxgl {

float mathTan(float angle) { return std::tan(angle); }

} // namespace vxgl
