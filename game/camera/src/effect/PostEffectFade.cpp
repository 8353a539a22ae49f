// The fade's preset table, colour reading and ramp.
#include "camera/effect/PostEffectFade.h"

#include <algorithm>

namespace {

// Rows "WhiteOut", "WhiteIn", "BlackOut", "BlackIn": start and end colours.
const Vector4 kFadePresetRows[PostEffectFade::kPresetCount][2] = {
    {{1, 1, 1, 0}, {1, 1, 1, 1}},
    {{1, 1, 1, 1}, {1, 1, 1, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 1}, {0, 0, 0, 0}},
};

} // namespace

// Fills a start and an end colour. Command colours need both a negative preset and a command; in
// any other case a table row is used.
void readPostEffectColorRamp(int32_t preset, const PostEffectCommand& command, const Vector4 (*table)[2],
                             int32_t rows, Vector4* start, Vector4* end) {
    if (preset < 0 && command.present()) {
        // Eight words are read, the four of the start colour before the four of the end colour.
        for (Vector4* colour : {start, end})
            for (int i = 0; i < 4; ++i)
                (*colour)[i] = command.readColor();
        return;
    }
    // With four rows, preset 9 takes row 3, and preset -1 without a command takes row 0.
    const int32_t row = std::clamp(preset, 0, rows - 1);
    *start = table[row][0];
    *end = table[row][1];
}

PostEffectFade::PostEffectFade(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectBase(preset, duration, kName) {
    readPostEffectColorRamp(preset, command, kFadePresetRows, kPresetCount, &m_start, &m_end);
}

void PostEffectFade::loadShader() {
    loadPackage(kPackage);
    m_rateIndex = findParam("fColorRate");
    // Both colours are uploaded once here; afterwards the rate alone changes, and the shader
    // receives it with the two colours.
    writeFloat(m_rateIndex, m_rate);
    writeVector4("f4StartColor", m_start);
    writeVector4("f4EndColor", m_end);
}

void PostEffectFade::setParameters(float dt) {
    m_rate = getProgress(dt);
    writeFloat(m_rateIndex, m_rate);
}
