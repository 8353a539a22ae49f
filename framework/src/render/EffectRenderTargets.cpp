// The effect-layer targets, the light scene and the second render-target table.
#include "ambrix/render/EffectRenderTargets.h"

namespace ambrix {

namespace {

vxgl::CDX11Texture* g_lightSceneTarget = nullptr;
vxgl::CDX11Texture* g_effectTargetFull = nullptr;
vxgl::CDX11Texture* g_effectTargetHalf = nullptr;
int32_t g_effectResolutionMode = 2;
vxgl::CDX11Texture* g_secondTargets[kSecondRenderTargets] = {};

} // namespace

void setLightSceneTarget(vxgl::CDX11Texture* target) { g_lightSceneTarget = target; }
vxgl::CDX11Texture* getLightSceneTarget() { return g_lightSceneTarget; }

void setEffectTargets(vxgl::CDX11Texture* full, vxgl::CDX11Texture* half) {
    g_effectTargetFull = full;
    g_effectTargetHalf = half;
}

vxgl::CDX11Texture* getEffectTargetFull() { return g_effectTargetFull; }
vxgl::CDX11Texture* getEffectTargetHalf() { return g_effectTargetHalf; }

int32_t getEffectResolutionMode() { return g_effectResolutionMode; }
void setEffectResolutionMode(int32_t mode) { g_effectResolutionMode = mode; }

vxgl::CDX11Texture* getEffectTargetInUse(float dt) {
    const bool half = g_effectResolutionMode == 2 || (g_effectResolutionMode == 1 && dt > kEffectHalfSizeFrameTime);
    return half ? g_effectTargetHalf : g_effectTargetFull;
}

void setSecondRenderTarget(int32_t i, vxgl::CDX11Texture* target) {
    if (i >= 0 && i < kSecondRenderTargets)
        g_secondTargets[i] = target;
}

vxgl::CDX11Texture* getSecondRenderTarget(int32_t i) {
    return i >= 0 && i < kSecondRenderTargets ? g_secondTargets[i] : nullptr;
}

} // namespace ambrix
