// The framework's own depth-of-field and star functors. The merge fills its weight ramp and runs
// its own pass; the hexagonal blur and the star draw as the built-in ones, but keep their
// intermediate textures in two groups of eight slots chosen by the source's format, made through
// the texture creator when there is one and by the device otherwise; the distant blur runs only
// for depth-of-field type 2.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctorDOFMerge.h"
#include "vxgl/posteffect/PostEffectFunctorHexDOF.h"
#include "vxgl/posteffect/PostEffectFunctorStar.h"

namespace vxgl {

// Sixteen cached intermediate textures: group 1 for the floating-point and depth format codes,
// group 0 for the others.
class CForWrenIntermediates {
public:
    static constexpr uint32_t kGroupSlots = 8;
    static uint32_t groupOf(uint32_t format);

    CForWrenIntermediates() = default;
    ~CForWrenIntermediates() { release(); }
    CForWrenIntermediates(const CForWrenIntermediates&) = delete;
    CForWrenIntermediates& operator=(const CForWrenIntermediates&) = delete;

    // Fills slot (0-7) of source's group, when empty, with a texture of its width, height, format
    // and surface kind: shared usage of the creator, else a one-level target of the device. False
    // when there is no source or the texture cannot be made.
    bool fill(uint32_t slot, const CDX11Texture* source, CPostEffectTextureCreator* creator,
              CDX11GraphicsDevice* device);
    // The group a texture of that format uses.
    CDX11Texture* const* groupFor(const CDX11Texture* texture) const;
    CDX11Texture* get(uint32_t group, uint32_t slot) const {
        return group < 2 && slot < kGroupSlots ? m_slots[group][slot] : nullptr;
    }
    void release();

private:
    CDX11Texture* m_slots[2][kGroupSlots] = {};
};

// The weight at the texel whose normalised depth is a (0 to 1), as the byte the ramp stores:
// 127 at the focus distance, towards 255 behind it and 0 in front.
uint8_t computeDofWeightByte(float a, float focus, float fov, float aperture, float nearPlane, float farPlane,
                             float depthMin, float depthMax, float screenHeight);

class CPostEffectFunctorDOFMergeForWren : public CPostEffectFunctorDOFMerge {
public:
    // Fills the current ramp, runs the functor's own pass, then switches to the other ramp. A
    // missing camera value, a ramp narrower than 2 texels, an empty depth range or a focus distance
    // of 0 fail the pass.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;

private:
    bool updateWeights(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                       CPostEffectShader* package);
};

class CPostEffectFunctorRenderHexDOFForWren : public CPostEffectFunctorRenderHexDOFBase {
public:
    // Intermediates 0 and 1 for the texture of the first input.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    CDX11Texture* const* getWorkTargetsFor(const CDX11Texture* output) const override {
        return m_intermediates.groupFor(output);
    }
    const CForWrenIntermediates& getIntermediates() const { return m_intermediates; }

private:
    CForWrenIntermediates m_intermediates;
};

class CPostEffectFunctorRenderDistantDOFForWren : public CPostEffectFunctorDefault {
public:
    // "WREN_DOF_TYPE" must read 2.0; an absent or mistyped value skips the pass.
    bool preRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                   CPostEffectShader* package) override;
};

class CPostEffectFunctorRenderStarForWren : public CPostEffectFunctorRenderStarBase {
public:
    // Intermediates 0 then 1 for the source texture.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    CDX11Texture* const* getWorkTargetsFor(const CDX11Texture* source) const override {
        return m_intermediates.groupFor(source);
    }
    const CForWrenIntermediates& getIntermediates() const { return m_intermediates; }

private:
    CForWrenIntermediates m_intermediates;
};

} // namespace vxgl
