// The fog terms the default effect shader's vertex program evaluates, from a fog record's mode,
// start s and end e: no fog (mode 0), linear (mode 1: 1 at s, 0 at e), exponential squared
// (mode 3) and exponential (any other mode); the exponential forms fall to 0.05 at e. A fog whose
// start is not below its end uses the largest float for k (and minus it for the squared scale),
// which turns the fog into a step at the start.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_EFFECT_FOG_TERMS {
    // The vertex program's two fog switches: (false, false) none, (false, true) linear,
    // (true, false) exponential, (true, true) exponential squared.
    bool fog0;
    bool fog1;
    // vFog: factor = f(scale * d + offset), d the clip w (squared for mode 3).
    float scale;
    float offset;
};

S_EFFECT_FOG_TERMS effectFogTerms(int32_t mode, float start, float end);

} // namespace vxgl
