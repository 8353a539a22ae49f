// The effect display list's side of effect objects: registering an object, drawing one, and the
// graphics passes over the objects that run graphics-processor particles.
#include "vxgl/effect/EffectDisplayList.h"

#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"

namespace vxgl {

void CDX11EffectDisplayList::registerEffectObject(CEffectObject* object) {
    if (object == nullptr)
        return;
    ++m_registeredObjects;
    setRegisteringTextures(nullptr);
}

bool CDX11EffectDisplayList::drawObject(CEffectObject* object, CEffectRenderer* renderer, IEffectShader*,
                                        const S_EFFECT_LIGHT_SET*, void*, const S_CAMERA*) {
    return object != nullptr && renderer != nullptr;
}

uint32_t CDX11EffectDisplayList::runGpuPass(EffectGpuPass, void* const*, const S_EFFECT_OUTPUT_PASS&, int32_t) {
    return 0;
}

} // namespace vxgl
