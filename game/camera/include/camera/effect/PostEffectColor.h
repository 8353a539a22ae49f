// The colour ramp ("Color"): "f4ColorRate" moves from a start to an end colour over the duration,
// from a preset row or eight colour words. A permanent colour effect is never aged and keeps its
// start colour.
#pragma once

#include "camera/effect/PostEffectBase.h"

class PostEffectColor : public PostEffectBase {
public:
    static constexpr const char* kName = "Color";
    static constexpr const char* kPackage = "PostEffectColor.vps";
    static constexpr int32_t kPresetCount = 3; // HalfTone, BlackIn, BlackOut

    PostEffectColor(int32_t preset, float duration, const PostEffectCommand& command);

    void loadShader() override;
    void setParameters(float dt) override;

    const Vector4& getRate() const { return m_rate; }
    const Vector4& getStartColor() const { return m_start; }
    const Vector4& getEndColor() const { return m_end; }

private:
    Vector4 m_rate{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_start{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_rateIndex = -1;
};
