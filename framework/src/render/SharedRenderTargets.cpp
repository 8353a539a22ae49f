// The shared render-target table.
#include "ambrix/render/SharedRenderTargets.h"

namespace ambrix {

namespace {

vxgl::CDX11Texture* g_sharedTargets[kSharedRenderTargets] = {};
vxgl::CDX11Texture* g_sharedDepth = nullptr;

} // namespace

void setSharedRenderTargets(vxgl::CDX11Texture* const (&targets)[kSharedRenderTargets], vxgl::CDX11Texture* depth) {
    for (int32_t i = 0; i < kSharedRenderTargets; ++i)
        g_sharedTargets[i] = targets[i];
    g_sharedDepth = depth;
}

vxgl::CDX11Texture* getSharedRenderTarget(int32_t i) {
    return i >= 0 && i < kSharedRenderTargets ? g_sharedTargets[i] : nullptr;
}

vxgl::CDX11Texture* getSceneRenderTarget(int32_t i) {
    return getSharedRenderTarget(i);
}

vxgl::CDX11Texture* getSharedDepthTarget() {
    return g_sharedDepth;
}

void swapSharedRenderTargets() {
    vxgl::CDX11Texture* const held = g_sharedTargets[1];
    g_sharedTargets[1] = g_sharedTargets[2];
    g_sharedTargets[2] = held;
}

} // namespace ambrix
