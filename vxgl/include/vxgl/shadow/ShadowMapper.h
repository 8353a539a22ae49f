// The shadow provider a scene's state table names, as the shader base reads it: a shader that
// draws with shadow textures tells the provider at its begin, then copies the provider's shadow
// textures (up to four) and its jitter texture into its pixel slots. A mapper made by the shadow
// code owns a parameter table that shadow-map shaders receive as a stage table; it lives with the
// mapper in one block.
#pragma once

#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TextureBase;
class CShader;
class CShaderParamBlock;
class IMemoryAllocator;
struct S_PARAM_SET_DESC;
struct S_TEXTURE_DATA;

// What a shadow-map shader draws for: a 32-bit value (the shader's parameter-set word 1) and the
// parameter table the shader lends to the state manager while it is bound.
struct S_SHADOW_CASCADE {
    uint32_t value = 0;
    CShaderParamBlock* table = nullptr;
};

class CShadowMapper : public CResource {
public:
    static constexpr uint32_t kMaxShadowTextures = 4;

    // The cascade shadow-map shaders draw for now: the mapper's own (its table, value 0) unless a
    // cascaded mapper says otherwise; null when there is none.
    virtual const S_SHADOW_CASCADE* getCurrentCascade() {
        m_ownCascade.table = m_parameterTable;
        return &m_ownCascade;
    }
    const S_SHADOW_CASCADE* getOwnCascade() const { return &m_ownCascade; }

    // Frees the mapper's block through the allocator it was made from (none: nothing).
    void destroySelf() override;

    // A shader begins drawing with this provider's shadows.
    virtual void prepareShader(CShader* shader) {}
    // Shadow texture i (below kMaxShadowTextures); null when the provider has none there.
    virtual const S_TEXTURE_DATA* getShadowTexture(uint32_t i) const { return nullptr; }
    // The texture of the jitter object; null without one.
    virtual const S_TEXTURE_DATA* getJitterTexture() const { return nullptr; }

    // ---- passes: scenes count the shadow passes drawn into the mapper ----
    // The first pass begins rendering (false: the pass does not start); each pass counts and
    // marks the mapper active.
    bool beginPass(CDX11SynergisticGraphicsContext* context, int32_t argument);
    // The last pass ends rendering and clears the active mark; nothing without a pass.
    void endPass();
    int32_t getPassCount() const { return m_passCount; }
    CShadowMapper* getActive() const { return m_active; }
    // The mapper's rendering into its targets; the shadow code fills them in.
    virtual bool beginRender(CDX11SynergisticGraphicsContext* context, int32_t argument) { return true; }
    virtual void endRender() {}
    // A scene holding the mapper opened or closed.
    virtual void onSceneBegin() {}
    virtual void onSceneEnd() {}
    // The light's view.
    const S_CAMERA& getView() const { return m_view; }
    void setView(const S_CAMERA& view) { m_view = view; }

    CShaderParamBlock* getParameterTable() const { return m_parameterTable; }
    // The creation's kind (0: plain, 1: light-space perspective, 2: cube, 6: cascaded).
    virtual int32_t getMapperKind() const { return 0; }

    // ---- depth bias of the shadow passes ----
    float getDepthBias() const { return m_depthBias; }
    float getSlopeBias() const { return m_slopeBias; }
    float getThirdBias() const { return m_thirdBias; }
    bool isReversed() const { return m_reversed; }
    void setReversed(bool reversed) { m_reversed = reversed; }
    // Stores the three values (in this argument order) and rewrites the bias row.
    void setBias(float bias, float third, float slope);
    // Row 0 of the parameter table: x = 0.5 x bias, y = slope bias, both negated for a reversed
    // mapper; z and w are left as they are. Nothing without a table.
    void updateShadowBiasRow();

    // A mapper of reference count 1 with, for a description, its parameter table behind it
    // (allocator null: the engine's); null when the allocation fails.
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

protected:
    // Builds a mapper of type M with its table behind it, reference count 1; null on failure.
    template <class M> static M* createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
    static void* allocateMapper(IMemoryAllocator** allocator, uint64_t objectBytes, const S_PARAM_SET_DESC* description);
    void attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description);

private:
    S_CAMERA m_view{};
    float m_depthBias = 0.0f;
    float m_slopeBias = 0.0f;
    float m_thirdBias = 0.0f;
    bool m_reversed = false;
    int32_t m_passCount = 0;
    CShadowMapper* m_active = nullptr;
    CShaderParamBlock* m_parameterTable = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    S_SHADOW_CASCADE m_ownCascade;
};

class CLSPShadowMapper : public CShadowMapper {
public:
    int32_t getMapperKind() const override { return 1; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
};

class CCubeShadowMapper : public CShadowMapper {
public:
    int32_t getMapperKind() const override { return 2; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
};

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    static constexpr int32_t kMaxCascades = 4;
    static constexpr int32_t kNoCascade = -1;

    int32_t getMapperKind() const override { return 6; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

    // Cascade i (below kMaxCascades) draws with value and table (not owned); the count grows to
    // cover it.
    void setCascade(int32_t i, uint32_t value, CShaderParamBlock* table) {
        if (i < 0 || i >= kMaxCascades)
            return;
        m_cascades[i] = {value, table};
        if (i >= m_cascadeCount)
            m_cascadeCount = i + 1;
    }
    int32_t getCascadeCount() const { return m_cascadeCount; }
    // The cascade being drawn: an index below the count, or kNoCascade (then shaders draw nothing).
    void selectCascade(int32_t i) { m_current = i >= 0 && i < m_cascadeCount ? i : kNoCascade; }
    const S_SHADOW_CASCADE* getCurrentCascade() override {
        return m_current == kNoCascade ? nullptr : &m_cascades[m_current];
    }

    // What light transmission reads of cascade i (below kMaxCascades): the light's 64-byte
    // view-projection matrix, the cascade's offset vector and its depth texture (a reference is
    // kept), and the depth-to-light-z values computed for its matrix. The shadow code fills them.
    void setCascadeView(int32_t i, const float matrix[16], const float offset[4], const float depthToLightZ[8]);
    void setCascadeDepthTexture(int32_t i, CDX11TextureBase* texture);
    const float* getCascadeMatrix(int32_t i) const { return m_views[i & 3].matrix; }
    const float* getCascadeOffset(int32_t i) const { return m_views[i & 3].offset; }
    const float* getDepthToLightZ(int32_t i) const { return m_views[i & 3].depthToLightZ; }
    CDX11TextureBase* getCascadeDepthTexture(int32_t i) const { return m_views[i & 3].depth; }
    // The depth-to-view-z vector of the camera the cascades were fitted to.
    void setDepthToViewZ(const float values[4]);
    const float* getDepthToViewZ() const { return m_depthToViewZ; }
    // The split depths between cascades: split count minus two values (at most kMaxCascades).
    void setSplitDepths(const float* depths, int32_t count);
    int32_t getSplitDepthCount() const { return m_splitDepthCount; }
    const float* getSplitDepths() const { return m_splitDepths; }

    ~CCascadeLSPShadowMapper() override;

private:
    struct S_CASCADE_VIEW {
        float matrix[16] = {};
        float offset[4] = {};
        float depthToLightZ[8] = {};
        CDX11TextureBase* depth = nullptr;
    };
    S_SHADOW_CASCADE m_cascades[kMaxCascades];
    S_CASCADE_VIEW m_views[kMaxCascades];
    float m_depthToViewZ[4] = {};
    float m_splitDepths[kMaxCascades] = {};
    int32_t m_splitDepthCount = 0;
    int32_t m_cascadeCount = 0;
    int32_t m_current = kNoCascade;
};

// The shadow code's parameter description of every mapper, and the cube mapper's, chained behind it.
const S_PARAM_SET_DESC* getShadowMapParameterDescription();
const S_PARAM_SET_DESC* getCubeShadowMapParameterDescription();

} // namespace vxgl
