// The terrain shaders built on the blend-map terrain shader and the shadow-map shader: the
// physically based blend-map terrain shader (extra render targets, always-bound layer normal
// textures, textures bound by usage key, tessellation parameters) and the terrain shadow-map
// shader base, which carries the terrain interface beside its shadow-map part.
#pragma once

#include <cstdint>

#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/shader/TerrainRenderer.h"
#include "vxgl/terrain/TerrainRecords.h"

namespace vxgl {

// Rows 0-10 the blend-map terrain's, 11-16 the ambient rows, 17-22 its tessellation rows.
class CPhysicallyBasedBlendMapTerrainShader : public CPhysicallyBasedShaderBase<CBlendMapTerrainShader> {
public:
    // The tessellation rows behind the 17 inherited ones. The cull row holds the non-negative
    // term, the cosine of the angle and, from begin on, the sign of the cull mode.
    enum TessellationRow : uint32_t {
        ROW_TESS_CULL = 17,
        ROW_TESS_FACTOR = 18,
        ROW_TESS_VIEW_Z = 19,
        ROW_TESS_DISTANCE = 20,
        ROW_TESS_EDGE = 21,
    };
    // The default tessellation record: maximum factor, distance, a non-negative term, two terms
    // used as reciprocals, an angle (105 degrees) and a fraction.
    static constexpr float kDefaultTessellation[7] = {32.0f, 5000.0f, 0.2f, 0.0f, 0.05f, 1.8325957f, 0.5f};

    static const S_PARAM_SET_DESC* getParameterDescription();

    // Notes whether the shader's name asks for a second render target ("Rtt2") and whether it
    // tessellates ("Tss"); a tessellating shader takes the default record.
    bool prepareTextureSlots() override;
    bool begin() override;
    void end() override;
    void apply() override;
    void setTessellationParameters(const float* record) override;

    void beginPass(CDX11SynergisticGraphicsContext* context, int32_t passKind, int32_t passIndex) override;
    void setTerrainParameters(const S_TERRAIN_PARAMETERS* parameters) override;
    void setBatch(const S_TERRAIN_BATCH* batch, const S_TERRAIN_MATERIAL* material) override;
    bool beginBatch(CDX11SynergisticGraphicsContext* context, const S_TERRAIN_BATCH* batch,
                    uint32_t position) override;

    int32_t getTerrainShaderKind() override { return 1; }
    // The render targets the shader writes: 2 with "Rtt2", else 1.
    int32_t getTargetCount() override { return m_secondTarget ? 2 : 1; }
    // 1 for k = 0; for k = 1, 0 with more than one target and 2 otherwise; 2 for any other k.
    int32_t getTargetRole(int32_t k) override {
        if (k == 0)
            return 1;
        return k == 1 && getTargetCount() > 1 ? 0 : 2;
    }

    // A selected parameter set whose key has this bit binds textures straight to the domain stage
    // at the slots the shader file lists for their usage keys.
    static constexpr uint32_t kDomainBindingKeyBit = 0x8000;
    // The domain stage in the context's stage order.
    static constexpr int kDomainContextStage = 2;

    bool hasSecondTarget() const { return m_secondTarget; }
    bool tessellates() const { return m_tessellates; }
    bool hasShaderOption() const { return m_option; }
    const S_TEXTURE_DATA* getExternal1() const { return m_external1; }

private:
    // Layer normals, the set-2 texture and (withExternal) external textures 0 and 2 to the domain
    // stage; a usage key the file does not list is skipped.
    void bindDomainTextures(bool withExternal);

    bool m_tessellates = false;
    bool m_option = false;
    bool m_savedBlend1 = false;
    bool m_savedBlend2 = false;
    const S_TEXTURE_DATA* m_external1 = nullptr;
    const S_TEXTURE_DATA* m_external2 = nullptr;
};

// The terrain shadow-map shader's part of begin, after its shadow-map begin; answers true.
bool beginTerrainShadowMap(CShader& shader);
void setTerrainShadowMapMaterial(CShader& shader, const S_TERRAIN_MATERIAL* material, const Matrix4& world,
                                 float materialScale);
void setTerrainShadowMapMorphPlane(CShader& shader, const float plane[4]);

// A shadow-map shader with the terrain interface as its second base; rows "scale" and "gMrpRng".
template <class T> class CBlendMapTerrainShadowMapShaderBase : public T, public ITerrainRenderer {
public:
    static const S_PARAM_SET_DESC* getParameterDescription();

    // The shadow-map begin (its false is passed on), then blending of target 0 and the alpha test
    // off; a first parameter-set word other than 0 is cleared and the set marked changed.
    bool begin() override { return T::begin() && beginTerrainShadowMap(*this); }

    // Files before "1000" fold the material's height scale and offset into the chunk's matrix;
    // the scale term and both values go to the "scale" row.
    void setMaterial(const S_TERRAIN_MATERIAL* material, const Matrix4& world, float materialScale) override {
        setTerrainShadowMapMaterial(*this, material, world, materialScale);
    }
    void setMorphPlane(const float plane[4], int32_t level) override { setTerrainShadowMapMorphPlane(*this, plane); }
};

const S_PARAM_SET_DESC* getTerrainShadowMapParameterDescription();

template <class T> const S_PARAM_SET_DESC* CBlendMapTerrainShadowMapShaderBase<T>::getParameterDescription() {
    return getTerrainShadowMapParameterDescription();
}

} // namespace vxgl
