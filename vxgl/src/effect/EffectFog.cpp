// Fog terms of the default effect shader.
#include "vxgl/effect/EffectFog.h"

#include <cfloat>
#include <cmath>

namespace vxgl {

namespace {

// log2 of the fog factor the exponential forms reach at the end distance.
const float kFogLog = std::log2(0.05f);

} // namespace

S_EFFECT_FOG_TERMS effectFogTerms(int32_t mode, float start, float end) {
    const float k = start < end ? 1.0f / (end - start) : FLT_MAX;
    switch (mode) {
    case 0:
        return {false, false, 0.0f, 0.0f};
    case 1:
        return {false, true, -k, k * end};
    case 3: {
        const float squares = end * end - start * start;
        const float scale = start < end ? kFogLog / squares : -FLT_MAX;
        return {true, true, scale, -start * start * scale};
    }
    default:
        return {true, false, kFogLog * k, -kFogLog * start * k};
    }
}

} // namespace vxgl
