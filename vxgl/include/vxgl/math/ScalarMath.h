// Scalar helpers shared by the math types and the game: range tests, unit conversions, the fast
// polynomial sine and cosine, and angle wrapping. The float constants here are the ones every
// transform and curve of the program is built on.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kTwoPi = 6.2831855f;
// Degrees to radians and back.
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;
// Metres to the centimetre units some data files use.
inline constexpr float kCentimetresPerMetre = 100.0f;

// Above this magnitude (radians) angles are first reduced with an exact remainder: subtracting one
// period at a time stops changing a float near 2^25 and would never end. Below it the results are
// those of the one-period-at-a-time reduction the game's values were tuned with.
inline constexpr float kAngleDirectReductionLimit = 4096.0f;

inline bool isOutOfRange(int value, int min, int max) { return value < min || value > max; }
inline bool isInRange(int value, int min, int max) { return min <= value && value <= max; }
inline bool isIndexInRange(int i, int count) { return 0 <= i && i < count; }
inline bool isOutOfRangeF(float a, float lo, float hi) { return a < lo || a > hi; }
// A NaN is not out of range, so it counts as in range.
inline bool isInRangeF(float a, float lo, float hi) { return !isOutOfRangeF(a, lo, hi); }

// Float to int32 truncated toward zero, saturating: values beyond the int32 range give its
// limits and NaN gives 0, where a plain conversion would be undefined.
inline int32_t truncToInt32(float x) {
    if (!(x == x))
        return 0;
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(x);
}

inline float degToRad(float degrees) { return degrees * kDegToRad; }
inline float degToRadInt(int degrees) { return float(degrees) * kDegToRad; }
inline float radToDeg(float radians) { return radians * kRadToDeg; }
inline float toCentimetres(float metres) { return metres * kCentimetresPerMetre; }

float absf(float x);
float absfWrapper(float x);
float mathAtan2(float y, float x);

// Stores x into *p when it is larger; answers p.
inline float* raiseTo(float* p, float x) {
    if (x > *p)
        *p = x;
    return p;
}

// Wraps into [-pi, pi). NaN and infinities give NaN.
float normalizeAngle(float angle);

// Polynomial sine and cosine (about 1e-3 off the true values at worst): fastSin, fastCos and
// sinCos below. sinCos gives exactly the values of fastSin and fastCos. Infinite or NaN angles
// give NaN.
void sinCosWrapper(float angle, float* sine, float* cosine);

// The fast sine and cosine are defined here so that callers inline them. Each evaluates only the
// polynomials its angle needs. Angles of two turns and more take the out-of-line reduction loop.
namespace fasttrig {

// The global constants are named with :: in this namespace: this header is inlined into files that pull other
// namespaces' kPi into the global one, and a plain kPi would then be ambiguous.

// Crossover points between the two polynomials: each is used where it is the more accurate.
inline constexpr float kSineCrossover = 0.6683185f;
inline constexpr float kCosineCrossover = 0.9083185f;
// 1/120 and 1/720, the denominators of the fifth-order sine and sixth-order cosine.
inline constexpr float kInv120 = 0.008333334f;
inline constexpr float kInv720 = 0.0013888889f;
// Below two turns one conditional subtraction of 2pi is the whole one-period-at-a-time loop: for
// a in [2pi, 4pi) the difference a - 2pi is exact and already below 2pi.
inline constexpr float kTwoTurns = 2.0f * ::kTwoPi;

// |angle| reduced below 2pi by subtracting one period at a time, after an exact remainder for
// large or non-finite magnitudes (a NaN stays NaN).
float reduceLongMagnitude(float magnitude);

// u - u^3/6 + u^5/120 and 1 - u^2/2 + u^4/24 - u^6/720, each times a last factor (the
// denominator's reciprocal, or it times a sign of one).
inline float sinePolynomial(float u, float last) {
    const float u2 = u * u;
    return u * ((6.0f - u2) * 20.0f + u2 * u2) * last;
}
inline float cosinePolynomial(float u, float last) {
    const float u2 = u * u;
    return ((30.0f - u2) * (360.0f + u2 * u2) - 10080.0f) * last;
}

// Both polynomials of one argument (the compiler shares its square and fourth power).
inline void polynomials(float u, float* sine, float* cosine) {
    *sine = sinePolynomial(u, kInv120);
    *cosine = cosinePolynomial(u, kInv720);
}

// Signs are factors of one rather than flags: negating a factor of a product negates the
// product exactly, so a sign can be multiplied into a polynomial's last constant (or into its
// value) and give the bits of the value negated. Kept floats, they stay in the vector registers;
// made into a sign bit in an integer register from comparison flags they tied each call to that
// register's previous value (the byte-setting instructions keep its upper bits).
struct Reduced {
    float angle; // in [0, pi/2]
    float sineSign;
    float cosineSign;
};

// The sine's sign is the angle's, taken by comparison so that -0 counts as positive; each flips
// with the half turn taken off, the cosine's also with the reflection about a quarter turn.
inline Reduced reduce(float angle) {
    Reduced r{std::fabs(angle), angle < 0.0f ? -1.0f : 1.0f, 1.0f};
    if (!(r.angle < kTwoTurns)) [[unlikely]]
        r.angle = reduceLongMagnitude(r.angle);
    else
        r.angle = r.angle >= ::kTwoPi ? r.angle - ::kTwoPi : r.angle;
    if (r.angle >= ::kPi) {
        r.angle -= ::kPi;
        r.sineSign = -r.sineSign;
        r.cosineSign = -r.cosineSign;
    }
    if (r.angle >= ::kHalfPi) {
        r.angle = ::kPi - r.angle;
        r.cosineSign = -r.cosineSign;
    }
    return r;
}

// Below its crossover the sine is the sine polynomial of the reduced angle, above it the cosine
// polynomial of the complement; the cosine the other way round. Each alone evaluates only the
// polynomial it needs, its sign in the last constant. Zero of either sign gives sine +0 and
// cosine 1 with no test of its own: both polynomials of zero are exact.
inline float sine(float angle) {
    const Reduced r = reduce(angle);
    if (r.angle < kSineCrossover)
        return sinePolynomial(r.angle, kInv120 * r.sineSign);
    return cosinePolynomial(::kHalfPi - r.angle, kInv720 * r.sineSign);
}

inline float cosine(float angle) {
    const Reduced r = reduce(angle);
    if (r.angle < kCosineCrossover)
        return cosinePolynomial(r.angle, kInv720 * r.cosineSign);
    return sinePolynomial(::kHalfPi - r.angle, kInv120 * r.cosineSign);
}

// Both at once. Below the sine's crossover both come from the polynomials of the angle, above
// the cosine's from those of the complement; between the two the sine takes the complement's
// cosine polynomial and the cosine the angle's own. Only the polynomials of the angle's stretch
// are evaluated.
inline void sineAndCosineOf(const Reduced& r, float* sine, float* cosine) {
    float s, c;
    if (r.angle < kSineCrossover) {
        polynomials(r.angle, &s, &c);
    } else if (r.angle < kCosineCrossover) {
        float unused;
        polynomials(::kHalfPi - r.angle, &unused, &s);
        polynomials(r.angle, &unused, &c);
    } else {
        polynomials(::kHalfPi - r.angle, &c, &s);
    }
    *sine = s * r.sineSign;
    *cosine = c * r.cosineSign;
}

} // namespace fasttrig

inline float fastSin(float angle) { return fasttrig::sine(angle); }

inline float fastCos(float angle) { return fasttrig::cosine(angle); }

// Zero needs no case of its own here: both polynomials of a zero angle are exact, sine +0 and
// cosine 1, which is what fastSin and fastCos answer for either zero.
inline void sinCos(float angle, float* sine, float* cosine) {
    fasttrig::sineAndCosineOf(fasttrig::reduce(angle), sine, cosine);
}

namespace vxgl {

float mathTan(float angle);

} // namespace vxgl
