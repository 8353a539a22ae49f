// Fade and colour preset tables.
#include "camera/PostEffectPresets.h"

namespace {

const PostEffectPreset kFadePresets[kFadePresetCount] = {
    {"WhiteOut", {1, 1, 1, 0}, {1, 1, 1, 1}},
    {"WhiteIn", {1, 1, 1, 1}, {1, 1, 1, 0}},
    {"BlackOut", {0, 0, 0, 0}, {0, 0, 0, 1}},
    {"BlackIn", {0, 0, 0, 1}, {0, 0, 0, 0}},
};

// "BlackIn" and "BlackOut" here are colour-rate ramps of white with changing alpha.
const PostEffectPreset kColorPresets[kColorPresetCount] = {
    {"HalfTone", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}},
    {"BlackIn", {1, 1, 1, 0}, {1, 1, 1, 1}},
    {"BlackOut", {1, 1, 1, 1}, {1, 1, 1, 0}},
};

} // namespace

const PostEffectPreset& getFadePreset(int index) {
    return kFadePresets[index];
}
const PostEffectPreset& getColorPreset(int index) {
    return kColorPresets[index];
}
