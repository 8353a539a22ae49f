// Colour presets of the fade and colour post effects: a name and the start and end colours
// (r, g, b, a) each effect ramps between. Each effect reads only its own table.
#pragma once

#include "vxgl/math/Vector.h"

struct PostEffectPreset {
    const char* name;
    Vector4 start;
    Vector4 end;
};

inline constexpr int kFadePresetCount = 4;  // WhiteOut, WhiteIn, BlackOut, BlackIn
inline constexpr int kColorPresetCount = 3; // HalfTone, BlackIn, BlackOut

const PostEffectPreset& getFadePreset(int index);  // index 0 .. kFadePresetCount - 1
const PostEffectPreset& getColorPreset(int index); // index 0 .. kColorPresetCount - 1
