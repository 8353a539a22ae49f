// The colour ramp's preset table and per-frame colour.
#include "camera/effect/PostEffectColor.h"

#include "camera/effect/PostEffectFade.h"

namespace {

// Rows "HalfTone", "BlackIn", "BlackOut"; the last two are ramps of white with changing alpha.
const Vector4 kColorPresetRows[PostEffectColor::kPresetCount][2] = {
    {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}},
    {{1, 1, 1, 0}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 0}},
};

} // namespace

PostEffectColor::PostEffectColor(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectBase(preset, duration, kName) {
    readPostEffectColorRamp(preset, command, kColorPresetRows, kPresetCount, &m_start, &m_end);
}

void PostEffectColor::loadShader() {
    loadPackage(kPackage);
    m_rateIndex = findParam("f4ColorRate");
}

void PostEffectColor::setParameters(float dt) {
    const float t = m_duration > 0.0f ? getProgress(dt) : 0.0f;
    for (int i = 0; i < 4; ++i)
        m_rate[i] = m_start[i] + (m_end[i] - m_start[i]) * t;
    writeVector4(m_rateIndex, m_rate);
}
