// The overlay filter ("TexFilter"): lays the overlay texture over the screen at a fixed strength.
// It never ages, so it stays until it is removed.
#pragma once

#include "camera/effect/PostEffectBase.h"

namespace ambrix {
class AXResourceHandle;
}

class PostEffectTexFilter : public PostEffectBase {
public:
    static constexpr const char* kName = "TexFilter";
    static constexpr const char* kPackage = "PostEffectTexFilter.vps";
    static constexpr const char* kOverlayTexture = "PostEffect/texture/overlay.g1t";

    PostEffectTexFilter(int32_t preset, float duration) : PostEffectBase(preset, duration, kName) {}
    ~PostEffectTexFilter() override;

    // Binds the package, loads the overlay and waits for it; when the application quits meanwhile
    // the texture is not bound.
    void loadShader() override;

private:
    ambrix::AXResourceHandle* m_overlay = nullptr;
    int32_t m_inputIndex = -1;
    int32_t m_modifierIndex = -1;
    float m_modifier = 0.5f;
};
