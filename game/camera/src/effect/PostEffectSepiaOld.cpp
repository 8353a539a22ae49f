// The old-photo look's presets and command words.
#include "camera/effect/PostEffectSepiaOld.h"

#include <algorithm>

namespace {

// Chooses two factors and two colours in the constructor, from a preset row or from command words,
// and uploads them once in loadShader(); nothing here changes them from frame to frame.
struct SepiaOldPresetRow {
    const char* name;
    float desat;
    float toned;
    Vector4 light;
    Vector4 dark;
};

const SepiaOldPresetRow kSepiaOldPresetRows[PostEffectSepiaOld::kPresetCount] = {
    {"Normal", 0.5f, 1.0f, {1.0f, 0.9f, 0.5f, 1.0f}, {0.2f, 0.05f, 0.0f, 1.0f}},
    {"Mono", 0.5f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
};

} // namespace

PostEffectSepiaOld::PostEffectSepiaOld(int32_t preset, float duration, const PostEffectCommand& command)
    : PostEffectBase(preset, duration, kName) {
    // Command words count only with a negative preset. Their order is m_desat, m_toned, three
    // light components, three dark ones; alpha is not read and is set to 1.
    if (preset < 0 && command.present()) {
        m_desat = command.readHundredths(0.5f);
        m_toned = command.readHundredths(1.0f);
        for (Vector4* colour : {&m_light, &m_dark}) {
            for (int i = 0; i < 3; ++i)
                (*colour)[i] = command.readColor();
            (*colour)[3] = 1.0f;
        }
        return;
    }
    // A preset past the end takes the last row, and a negative one without a command takes row 0.
    const SepiaOldPresetRow& row = kSepiaOldPresetRows[std::clamp(preset, 0, kPresetCount - 1)];
    m_desat = row.desat;
    m_toned = row.toned;
    m_light = row.light;
    m_dark = row.dark;
}

void PostEffectSepiaOld::loadShader() {
    loadPackage(kPackage);
    writeFloat("Desat", m_desat);
    writeFloat("Toned", m_toned);
    writeVector4("lColor", m_light);
    writeVector4("dColor", m_dark);
}
