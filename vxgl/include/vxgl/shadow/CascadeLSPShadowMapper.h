// The cascaded directional shadow mapper whose cascades are light-space perspective maps: the
// camera's depth range is cut at the split distances, every cascade prepares its own warp state
// (all sharing one settings record and one warp decision), and the cascades are drawn and
// published like the plain cascaded mapper's (CascadeShadowMapper.h), with these differences: no
// automatic bias, one colour entry per pass, atlas cells whose drawn rows give way to neighbours
// with content, and texture-space rectangles matching those rows.
#pragma once

#include <cstdint>

#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/shadow/LightSpaceWarp.h"

struct VxglProbe;

namespace vxgl {

class CCascadeLSPShadowMapper : public CCascadeShadowMapper {
public:
    static constexpr int32_t kMaxCascades = int32_t(CCascadeShadowMapper::kMaxCascades);
    static constexpr int32_t kNoCascade = -1;

    CCascadeLSPShadowMapper();
    ~CCascadeLSPShadowMapper() override;
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

    // ---- frame ----
    void gatherBounds() override;
    void computeMatrices() override;
    CasterCallback getCasterCollector(int32_t mode, IFrameAllocator* frame, uint32_t count) override;
    CasterCallback getCasterTester(int32_t mode) override;
    bool resetBounds() override;
    bool beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t cascade) override;
    void endShadowPass(CDX11SynergisticGraphicsContext* context) override;
    void setupReceiverShader(CShader* shader) override;

    // The per-cascade preparation: cascade i gets the camera range from the previous split (the
    // camera's near for cascade 0) to split i; the view block's near and far are restored after.
    void prepare(const Matrix4* casters, uint32_t casterCount);
    // Every cascade's matrix and the cascade lookup rows.
    void computeCascadeMatrices();

    // Cascade i's light view-projection: the fitted one for cascade 0 or a cascade with content;
    // otherwise zeros with 1 as the last element.
    Matrix4 getCascadeMatrix(uint32_t i) const;
    // Content and dirty masks reset and the layout recomputed.
    void resetCascadeLayout() { resetMasksAndLayout(); }
    // The camera block every state reads (the mapper's own by default).
    void setViewBlock(S_CAMERA* viewBlock);
    S_LSP_STATE& lspState(uint32_t i) { return m_lspStates[i & 3]; }
    S_LSP_SETTINGS& lspSettings() { return m_lspSettings; }
    bool isWarped() const { return m_lspSettings.warped != 0; }
    bool isFocused() const { return m_lspSettings.collectorKind > 1; }

    // ---- what shadow-map shaders and light transmission read ----
    // The cascade shaders draw for: an index below the count, or kNoCascade (then none).
    void selectCascade(int32_t i) {
        m_currentCascade = int16_t(i >= 0 && uint32_t(i) < getCascadeCount() ? i : kNoCascade);
    }
    const S_SHADOW_CASCADE* getCurrentCascade() override {
        return m_currentCascade < 0 || uint32_t(m_currentCascade) >= getCascadeCount() ? nullptr
                                                                                        : &m_cascades[m_currentCascade];
    }
    // Cascade i's depth texture as light transmission samples it (a reference is kept).
    void setCascadeDepthTexture(int32_t i, CDX11TextureBase* texture);
    const float* getCascadeOffset(int32_t i) const { return m_publication.uvRects[i & 3].raw(); }
    const float* getDepthToLightZ(int32_t i) const { return m_publication.depthToLightZ[i & 3][0].raw(); }
    CDX11TextureBase* getCascadeDepthTexture(int32_t i) const { return m_depthTextures[i & 3]; }
    void setDepthToViewZ(const float values[4]);
    const float* getDepthToViewZ() const { return m_publication.lookup[0].raw(); }
    // The depths where one cascade gives way to the next, which light transmission reads: the far
    // ends of every cascade but the last (whose far end is the shadow range's).
    int32_t getSplitDepthCount() const { return getCascadeCount() > 0 ? int32_t(getCascadeCount()) - 1 : 0; }
    const float* getSplitDepths() const { return m_publication.splitDistances; }

protected:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    void computeUvRects() override;

private:
    static uint32_t collectAabbCascades(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t collectWeightedCascades(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t collectPlainCascades(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testClippedCascades(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testAabbCascades(CShadowMapper* mapper, const Matrix4& box);
    bool hasContent(uint32_t i) const { return i < m_mapCount && ((m_contentMask >> i) & 1u) != 0; }

    S_LSP_SETTINGS m_lspSettings;
    S_LSP_STATE m_lspStates[kMaxCascades];
    S_CAMERA* m_cascadeViewBlock = nullptr;
    S_SHADOW_CASCADE m_cascades[kMaxCascades];
    CDX11TextureBase* m_depthTextures[kMaxCascades] = {};
};

} // namespace vxgl
