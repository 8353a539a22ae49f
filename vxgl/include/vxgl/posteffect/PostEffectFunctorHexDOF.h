// The hexagonal depth-of-field functor: blurs along three directions 120 degrees apart, each with
// two passes of an 8-tap line blur that read two sources and write two targets at once; the
// second pass of every direction adds into the two outputs with a third of the weight.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

class CDX11Texture;

class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctorDefault {
public:
    static constexpr int kWorkSlots = 8;

    ~CPostEffectFunctorRenderHexDOFBase() override;
    // Argument 0: the second output key; 1 and 2: the first and second source keys.
    void setArguments(const void* arguments) override;
    // Two shared work targets like the first source; false without them.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    // Target 1 writes as target 0 does while the passes run; its own mask comes back after.
    bool preRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                   CPostEffectShader* package) override;
    bool postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                    CPostEffectShader* package) override;
    // Reads "HEX_DOF_PARAM_INCLINATION" (degrees) and "HEX_DOF_PARAM_SCALE", then the six passes;
    // false (before any pass opens) when a source, a target or a work target is missing.
    bool render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* package) override;

    virtual bool finish() { return true; }
    virtual CDX11Texture* getOutputTarget(uint32_t direction, CPostEffectShader* package);
    virtual CDX11Texture* getSecondOutputTarget(uint32_t direction, CPostEffectShader* package);
    virtual uint32_t getWorkTargetCount() const { return 2; }
    virtual void setBlendOverride(CPostEffectShader* package, uint8_t enable, uint32_t word);

    CDX11Texture* getWorkTarget(int i) const { return i >= 0 && i < kWorkSlots ? m_work[i] : nullptr; }
    // The two work targets the first pass of a direction writes before it reaches output.
    virtual CDX11Texture* const* getWorkTargetsFor(const CDX11Texture* output) const { return m_work; }

protected:
    CDX11Texture* m_work[kWorkSlots] = {};
    float m_inclination = 0.0f;
    float m_scale = 1.0f;
    int32_t m_firstSourceKey = 0;
    int32_t m_secondSourceKey = 0;
    int32_t m_secondOutputKey = 0;
    uint8_t m_savedMasks[2][2] = {};
};

} // namespace vxgl
