// What effect elements submit to while a display list is open: the drawables of their visible
// instances with a normalised depth key, the decal records of their box decals, and (for effects
// drawn through the duplicator) primitive records. The interface itself keeps nothing.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_EFFECT_PRIMITIVE_BASE;

class IEffectEngine {
public:
    virtual ~IEffectEngine() = default;
    // The address of an instance's drawing payload and its depth as a fraction of the far
    // distance; 1 when the drawable was kept, 0 when refused.
    virtual int32_t registerDrawable(const void* drawable, float depthKey) {
        (void)drawable, (void)depthKey;
        return 0;
    }
    // A 144-byte decal record; 1 when held.
    virtual int32_t registerDecal(const void* record) {
        (void)record;
        return 0;
    }
    // A primitive record of the batch path.
    virtual void registerPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth) {
        (void)primitive, (void)sortDepth;
    }
    virtual void idle() {}
};

} // namespace vxgl
