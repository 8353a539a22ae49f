// The anti-aliasing effect ("Fxaa"): its four edge values come from the environment block. The
// pass that draws it belongs to the render passes; the manager keeps its values current.
#pragma once

#include "camera/effect/PostEffectBase.h"

namespace ambrix {
struct EnvData;
}

class PostEffectFxaa : public PostEffectBase {
public:
    static constexpr const char* kName = "Fxaa";
    static constexpr const char* kPackage = "PostEffectFxaa.vps";

    PostEffectFxaa(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}

    void loadShader() override { loadPackage(kPackage); }
    // Nothing for null: the values stay.
    void setEnvironment(const ambrix::EnvData* environment);
};
