// The terrain shaders built on the blend-map terrain shader and the shadow-map shader, as far as
// the shader registry needs them: the physically based blend-map terrain shader (its layer state
// also switches blending of the extra render targets its shader file writes) and the terrain
// shadow-map shader base, which carries the terrain interface beside its shadow-map part.
#pragma once

#include <cstdint>

#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/shader/TerrainRenderer.h"

namespace vxgl {

// Rows 0-10 the blend-map terrain's, 11-16 the ambient rows, 17-22 its tessellation rows.
class CPhysicallyBasedBlendMapTerrainShader : public CPhysicallyBasedShaderBase<CBlendMapTerrainShader> {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();

    // Notes whether the shader's name asks for a second render target ("Rtt2") and for a third
    // ("Tss").
    bool prepareTextureSlots() override;
    // The blend-map terrain's layer state; in the blended layer mode, blending of target 1 (with
    // "Rtt2") and of target 2 (with "Rtt2" and "Tss") follows blended as well.
    bool applyLayerState(CDX11SynergisticGraphicsContext* context, const void* layer, bool blended) override;

    int32_t slot59() override { return 1; }
    // The render targets the shader writes: 2 with "Rtt2", else 1.
    int32_t slot60() override { return m_secondTarget ? 2 : 1; }
    // 1 for k = 0; for k = 1, 0 with more than one target and 2 otherwise; 2 for any other k.
    int32_t slot61(int32_t k) override {
        if (k == 0)
            return 1;
        return k == 1 && slot60() > 1 ? 0 : 2;
    }

    bool hasSecondTarget() const { return m_secondTarget; }
    bool hasThirdTarget() const { return m_thirdTarget; }

private:
    bool m_secondTarget = false;
    bool m_thirdTarget = false;
};

// The terrain shadow-map shader's part of begin, after its shadow-map begin; answers true.
bool beginTerrainShadowMap(CShader& shader);

// A shadow-map shader with the terrain interface as its second base; rows "scale" and "gMrpRng".
template <class T> class CBlendMapTerrainShadowMapShaderBase : public T, public ITerrainRenderer {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();

    // The shadow-map begin (its false is passed on), then blending of target 0 and the alpha test
    // off; a first parameter-set word other than 0 is cleared and the set marked changed.
    bool begin() override { return T::begin() && beginTerrainShadowMap(*this); }
};

const S_PARAM_SET_DESC* getTerrainShadowMapParameterDescription();

template <class T> const S_PARAM_SET_DESC* CBlendMapTerrainShadowMapShaderBase<T>::getParameterDescription() {
    return getTerrainShadowMapParameterDescription();
}

} // namespace vxgl
