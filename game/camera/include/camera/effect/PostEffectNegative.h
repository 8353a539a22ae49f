// The negative ("Negative") and sepia ("Sepia") looks: fixed weights uploaded once; the effect
// only ages.
#pragma once

#include "camera/effect/PostEffectBase.h"

// Both effects leave their shader work to loadShader; each later step only calls getProgress, so a
// weight changed afterwards would not reach the shader.
class PostEffectNegative : public PostEffectBase {
public:
    static constexpr const char* kName = "Negative";
    static constexpr const char* kPackage = "PostEffectNegative.vps";

    PostEffectNegative(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override;
    void setParameters(float dt) override { getProgress(dt); }

private:
    float m_weight = 1.0f;
};

class PostEffectSepia : public PostEffectBase {
public:
    static constexpr const char* kName = "Sepia";
    static constexpr const char* kPackage = "PostEffectSepia.vps";

    PostEffectSepia(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override;
    // The call is made for its ageing alone; with an empty override the effect's age would stand
    // still.
    void setParameters(float dt) override { getProgress(dt); }
};
