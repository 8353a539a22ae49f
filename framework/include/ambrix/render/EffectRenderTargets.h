// The render targets the scene effects read besides the shared table: the light scene (the
// light-shaft source), the effect layer at full and at half size with the effect-resolution mode
// that picks between them, and the second render-target table (entry 11 the background scene).
// Made by the render manager's set-up; game thread only. No references are taken: the owner keeps
// the targets alive while they are set.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11Texture;
}

namespace ambrix {

inline constexpr int32_t kSecondRenderTargets = 16;
inline constexpr int32_t kSecondTargetBackgroundScene = 11;
// Frame times above this draw the effect layer at half size in effect-resolution mode 1.
inline constexpr float kEffectHalfSizeFrameTime = 0.03448276f;

void setLightSceneTarget(vxgl::CDX11Texture* target);
vxgl::CDX11Texture* getLightSceneTarget();

void setEffectTargets(vxgl::CDX11Texture* full, vxgl::CDX11Texture* half);
vxgl::CDX11Texture* getEffectTargetFull();
vxgl::CDX11Texture* getEffectTargetHalf();

// 2 at start-up: half size always; 1: half size when the frame is slow; 0: full size.
int32_t getEffectResolutionMode();
void setEffectResolutionMode(int32_t mode);
// The effect-layer target the mode picks for a frame of dt seconds.
vxgl::CDX11Texture* getEffectTargetInUse(float dt);

// Entry i of the second table; null outside it or when not set.
void setSecondRenderTarget(int32_t i, vxgl::CDX11Texture* target);
vxgl::CDX11Texture* getSecondRenderTarget(int32_t i);

} // namespace ambrix
