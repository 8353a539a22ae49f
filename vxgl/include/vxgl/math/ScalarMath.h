// Scalar helpers shared by the math types and the game: range tests, unit conversions, the fast
// polynomial sine and cosine, and angle wrapping. The float constants here are the ones every
// transform and curve of the program is built on.
#pragma once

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

// Polynomial sine and cosine (about 1e-3 off the true values at worst). sinCos gives exactly the
// values of fastSin and fastCos. Infinite or NaN angles give NaN.
float fastSin(float angle);
float fastCos(float angle);
void sinCos(float angle, float* sine, float* cosine);
void sinCosWrapper(float angle, float* sine, float* cosine);

namespace vxgl {

float mathTan(float angle);

} // namespace vxgl
