// The long-angle reduction of the fast sine and cosine, angle wrapping and the library wrappers of
// ScalarMath.h.
#include "vxgl/math/ScalarMath.h"

#include <cmath>

namespace fasttrig {

float reduceLongMagnitude(float magnitude) {
    float a = magnitude;
    if (!(a < kAngleDirectReductionLimit))
        a = std::fmod(a, kTwoPi);
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

} // namespace fasttrig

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

void sinCosWrapper(float angle, float* sine, float* cosine) { sinCos(angle, sine, cosine); }

namespace vxgl {

float mathTan(float angle) { return std::tan(angle); }

} // namespace vxgl
