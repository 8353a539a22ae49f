// Start and end colours of the fade and colour post effects.
#include "camera/PostEffectColorRamp.h"

#include <algorithm>

#include "camera/PostEffectPresets.h"

namespace {

// Parameter list values are colours in 128ths.
constexpr float kParameterScale = 128.0f;
// Divided by the scale this gives 1.0, so a list that ends early fills the rest with full
// components.
constexpr int32_t kMissingParameter = 128;

} // namespace

// Leaves the output alone once the list is used up, so the caller's default stays in place.
bool PostEffectParameterList::next(int32_t* value) {
    if (m_values == nullptr || m_cursor >= m_count)
        return false;
    *value = m_values[m_cursor++];
    return true;
}

void PostEffectColorRamp::setColors(int32_t presetIndex, PostEffectParameterList* params, bool fadeTable) {
    if (presetIndex < 0 && params != nullptr) {
        // Takes eight values, the four of the start colour and then the four of the end colour; 64
        // becomes 0.5.
        for (Vector4* colour : {&m_start, &m_end}) {
            for (int i = 0; i < 4; ++i) {
                int32_t value = kMissingParameter;
                params->next(&value);
                (*colour)[i] = static_cast<float>(value) / kParameterScale;
            }
        }
        return;
    }
    const int last = (fadeTable ? kFadePresetCount : kColorPresetCount) - 1;
    // The preset getters index their tables unchecked. A negative index without a list lands on
    // preset 0.
    const int index = std::clamp(presetIndex, 0, last);
    const PostEffectPreset& preset = fadeTable ? getFadePreset(index) : getColorPreset(index);
    m_start = preset.start;
    m_end = preset.end;
}

PostEffectFade::PostEffectFade(int32_t presetIndex, PostEffectParameterList* params) {
    setColors(presetIndex, params, true);
}

PostEffectColor::PostEffectColor(int32_t presetIndex, PostEffectParameterList* params) {
    setColors(presetIndex, params, false);
}
