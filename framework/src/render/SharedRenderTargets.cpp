// The scene render-target table.
#include "ambrix/render/SharedRenderTargets.h"

#include "vxgl/dx11/Texture.h"

namespace ambrix {

namespace {

vxgl::CDX11Texture* g_sceneTargets[kSceneRenderTargets] = {};
vxgl::CDX11Texture* g_sceneDepth = nullptr;

// The new reference is taken before the old one is dropped, so setting the texture a slot already
// holds cannot release its last reference.
void hold(vxgl::CDX11Texture*& slot, vxgl::CDX11Texture* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (slot != nullptr)
        slot->release();
    slot = texture;
}

} // namespace

// Slots from count upwards are emptied; null targets empty all of them.
void setSceneRenderTargets(vxgl::CDX11Texture* const* targets, int32_t count, vxgl::CDX11Texture* depth) {
    for (int32_t i = 0; i < kSceneRenderTargets; ++i)
        hold(g_sceneTargets[i], targets != nullptr && i < count ? targets[i] : nullptr);
    hold(g_sceneDepth, depth);
}

// Adds no reference: the table keeps its own, and a caller that holds the texture longer must add
// one.
vxgl::CDX11Texture* getSharedRenderTarget(int32_t i) {
    return i >= 0 && i < kSceneRenderTargets ? g_sceneTargets[i] : nullptr;
}

vxgl::CDX11Texture* getSceneRenderTarget(int32_t i) { return getSharedRenderTarget(i); }

vxgl::CDX11Texture* getSharedDepthTarget() { return g_sceneDepth; }

// The slots trade pointers and the references move along, so no count changes.
void swapSceneTargets() {
    vxgl::CDX11Texture* const held = g_sceneTargets[1];
    g_sceneTargets[1] = g_sceneTargets[2];
    g_sceneTargets[2] = held;
}

} // namespace ambrix
