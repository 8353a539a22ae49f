// The framework's post-effect set-up: at start-up it makes the one post-effect system and
// registers the project's functor creators with it, makes the post-effect texture creator, the
// seven scene render targets with the scene depth target (the scene-target table,
// SharedRenderTargets.h), the tone-map parameter and the two effect buffers (EffectRenderTargets.h);
// at shut-down it releases them all. Game thread only.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11Texture;
class CPostEffectSystem;
class CPostEffectTextureCreator;
} // namespace vxgl

namespace ambrix {

// Pooled targets the post-effect texture creator may hold.
inline constexpr uint32_t kPostEffectTextureCapacity = 48;

// Every step that fails ends the set-up, keeping what was made; a scene target that cannot be made
// stays empty and the others are still made. Nothing without a graphics device or heap 1.
void initializeFrameworkPostEffects();
// Releases everything the set-up made and empties every slot.
void terminateFrameworkPostEffects();

vxgl::CPostEffectSystem* getFrameworkPostEffects();
vxgl::CPostEffectTextureCreator* getPostEffectTextureCreator();
// The second depth target (the scene depth target is the table's).
vxgl::CDX11Texture* getSecondDepthTarget();
// The effect buffers' colour targets: half and full screen size.
vxgl::CDX11Texture* getHalfEffectBuffer();
vxgl::CDX11Texture* getFullEffectBuffer();
// The settings profile's screen height as the set-up read it.
int32_t getSceneHeight();

// What the last set-up made, for the run's summary.
struct PostEffectSetupSummary {
    bool recorded = false;
    int32_t functorCreators = 0;
    int32_t sceneTargets = 0;
    int32_t width = 0;
    int32_t height = 0;
};
const PostEffectSetupSummary& getPostEffectSetupSummary();

} // namespace ambrix
