// The framework's shared render targets: three colour targets the scene and post passes draw
// through (entries 1 and 2 swap after every post effect, so the latest output is always entry 2)
// and the shared depth target. Made by the render manager's set-up; game thread only.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11Texture;
}

namespace ambrix {

inline constexpr int32_t kSharedRenderTargets = 3;

// Takes the table (no references are taken; the owner keeps the targets alive while set).
void setSharedRenderTargets(vxgl::CDX11Texture* const (&targets)[kSharedRenderTargets], vxgl::CDX11Texture* depth);
// Target i of the table; null outside it or before set-up.
vxgl::CDX11Texture* getSharedRenderTarget(int32_t i);
// The table's raw entry i (the same table; kept apart for the callers that read it as such).
vxgl::CDX11Texture* getSceneRenderTarget(int32_t i);
vxgl::CDX11Texture* getSharedDepthTarget();
void swapSharedRenderTargets();

} // namespace ambrix
