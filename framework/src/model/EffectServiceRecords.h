// The effect service's process-wide state that AXEffectService.cpp keeps: the effect system, the
// seven display groups, the scene copy, the shared depth target and the effect shader. Private to
// the framework: the service works on it, and the tests' readers (tests/support/framework) look at
// it.
#pragma once

#include "ambrix/model/AXEffectService.h"

namespace ambrix::effectservicerecords {

struct EffectServiceState {
    vxgl::CEffectSystem* system = nullptr;
    vxgl::CDX11EffectDisplayList* groups[kEffectGroupCount] = {};
    bool taken[kEffectGroupCount] = {};
    vxgl::CDX11Texture* sceneCopy = nullptr;
    // The scene texture lent for one effect pass (not counted); null: the scene copy serves.
    const vxgl::CDX11Texture* sceneTexture = nullptr;
    vxgl::CDX11Texture* sharedDepth = nullptr;
    vxgl::CVXGLEffectShaderBase* shader = nullptr;
    EffectServiceStats stats;
    int32_t frameMode = EFFECT_FRAME_ALWAYS_SLOW;
};

// The one service's state, made on first use.
EffectServiceState& effectService();
// Group 0 .. 6's display list (null outside, or before the service starts).
vxgl::CDX11EffectDisplayList* effectServiceGroup(int32_t group);

} // namespace ambrix::effectservicerecords
