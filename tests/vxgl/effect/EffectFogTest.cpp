// The default effect shader's fog terms: the switches per mode, the factor they give at the start
// and end distances, and the step fog of a start that is not below the end.
#include "vxgl/effect/EffectFog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace fogtest {

// What the vertex program computes from the terms at clip w = d.
float fogFactor(const vxgl::S_EFFECT_FOG_TERMS& t, float d) {
    if (!t.fog0 && !t.fog1)
        return 1.0f;
    if (!t.fog0)
        return std::clamp(t.scale * d + t.offset, 0.0f, 1.0f);
    const float x = t.fog1 ? d * d : d;
    return std::min(std::exp2(t.scale * x + t.offset), 1.0f);
}

TEST(EffectFogTest, ModesReachTheirFactorsAtStartAndEnd) {
    struct Case {
        int32_t mode;
        bool fog0, fog1;
        float atStart, atEnd;
    };
    for (const Case& c : {Case{0, false, false, 1.0f, 1.0f}, Case{1, false, true, 1.0f, 0.0f},
                          Case{2, true, false, 1.0f, 0.05f}, Case{3, true, true, 1.0f, 0.05f},
                          Case{7, true, false, 1.0f, 0.05f}}) {
        SCOPED_TRACE(c.mode);
        const vxgl::S_EFFECT_FOG_TERMS t = vxgl::effectFogTerms(c.mode, 20.0f, 100.0f);
        EXPECT_EQ(t.fog0, c.fog0);
        EXPECT_EQ(t.fog1, c.fog1);
        EXPECT_NEAR(fogFactor(t, 20.0f), c.atStart, 1e-5f);
        EXPECT_NEAR(fogFactor(t, 100.0f), c.atEnd, 1e-5f);
        // Fog only thickens with distance.
        EXPECT_GE(fogFactor(t, 50.0f), fogFactor(t, 80.0f));
    }
}

TEST(EffectFogTest, StartNotBelowEndUsesTheLargestFloat) {
    const vxgl::S_EFFECT_FOG_TERMS linear = vxgl::effectFogTerms(1, 10.0f, 10.0f);
    EXPECT_EQ(linear.scale, -FLT_MAX);
    const vxgl::S_EFFECT_FOG_TERMS squared = vxgl::effectFogTerms(3, 30.0f, 10.0f);
    EXPECT_EQ(squared.scale, -FLT_MAX);
    const vxgl::S_EFFECT_FOG_TERMS exponential = vxgl::effectFogTerms(2, 10.0f, 10.0f);
    EXPECT_EQ(exponential.scale, std::log2(0.05f) * FLT_MAX);
}

} // namespace fogtest
