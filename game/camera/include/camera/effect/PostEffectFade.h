// The fade ("Fade"): the screen ramps from a start colour to an end colour over the duration, the
// colours taken from a preset row or, for a negative preset with a command, from eight colour
// words. A permanent fade stays at its start colour.
#pragma once

#include "camera/effect/PostEffectBase.h"

class PostEffectFade : public PostEffectBase {
public:
    static constexpr const char* kName = "Fade";
    static constexpr const char* kPackage = "PostEffectFade.vps";
    static constexpr int32_t kPresetCount = 4; // WhiteOut, WhiteIn, BlackOut, BlackIn

    PostEffectFade(int32_t preset, float duration, const PostEffectCommand& command);

    void loadShader() override;
    void setParameters(float dt) override;

    float getRate() const { return m_rate; }
    const Vector4& getStartColor() const { return m_start; }
    const Vector4& getEndColor() const { return m_end; }

private:
    int32_t m_rateIndex = -1;
    float m_rate = 0.0f;
    Vector4 m_start{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_end{0.0f, 0.0f, 0.0f, 1.0f};
};

// Start and end colours from the clamped preset row, or from eight colour words (start r, g, b,
// a, end r, g, b, a) for a negative preset with a command.
void readPostEffectColorRamp(int32_t preset, const PostEffectCommand& command, const Vector4 (*table)[2],
                             int32_t rows, Vector4* start, Vector4* end);
