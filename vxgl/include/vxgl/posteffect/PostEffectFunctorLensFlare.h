// The lens flare functor: thirteen scaled, tinted copies of a source texture (the bright parts of
// the scene), centred on the pass's target and added into it with the context's 2D fills; negative
// scales mirror a copy through the centre. The pass's own shaders and parameters are not used.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

struct S_LENS_FLARE_ELEMENT {
    float scale;
    uint32_t color; // 0xAARRGGBB
};
inline constexpr int kLensFlareElements = 13;
extern const S_LENS_FLARE_ELEMENT kLensFlareTable[kLensFlareElements];

class CPostEffectFunctorRenderLensFlare : public CPostEffectFunctor {
public:
    // Argument 0: the texture-list key of the source.
    void setArguments(const void* arguments) override;
    // Clears the target and adds the flare; false (nothing pushed) without the source or the
    // target, or when the target cannot be pushed.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;
    int32_t getSourceKey() const { return m_sourceKey; }

private:
    int32_t m_sourceKey = 0;
};

} // namespace vxgl
