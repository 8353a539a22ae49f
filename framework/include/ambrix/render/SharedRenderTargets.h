// The framework's scene render targets: seven screen-size colour targets (0 the scene colour,
// 1 and 2 the post-effect pair that swaps after every post effect, so the latest output is always
// entry 2, 3 a second scene colour, 4 the final composite's target, 5 and 6 spare) and the scene
// depth target. The framework's post-effect set-up fills the table at start-up and empties it at
// shut-down; its readers are the render manager's frame, the post-effect managers and the scene
// effects. Game thread only.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11Texture;
}

namespace ambrix {

inline constexpr int32_t kSceneRenderTargets = 7;

// Holds count targets (entries from count on are emptied) and the depth target; a reference is
// taken on each and the ones held before are released. Null entries stay empty.
void setSceneRenderTargets(vxgl::CDX11Texture* const* targets, int32_t count, vxgl::CDX11Texture* depth);
// Target i of the table; null outside it, before set-up or when its creation failed.
vxgl::CDX11Texture* getSharedRenderTarget(int32_t i);
vxgl::CDX11Texture* getSceneRenderTarget(int32_t i);
vxgl::CDX11Texture* getSharedDepthTarget();
// Exchanges targets 1 and 2.
void swapSceneTargets();

} // namespace ambrix
