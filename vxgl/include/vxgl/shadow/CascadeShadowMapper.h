// The cascaded shadow mapper of the main directional light: the camera's depth range is cut into
// up to four cascades ending at the split distances; each gets its own light view and orthographic
// projection (the directional fit run over the cascade's range) and is drawn into its own target
// or into a cell of one atlas target. Receiving shaders get one texture matrix per cascade, the
// texel rows and texture-space rectangles, and the lookup with which they find a point's cascade.
#pragma once

#include <cstdint>

#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

struct S_CASCADE_RECT {
    int32_t x, y, w, h;
};

class CCascadeShadowMapper : public CShadowMapper {
public:
    static constexpr uint32_t kMaxCascades = S_CASCADE_PUBLICATION::kMaxCascades;
    // Bit of the dirty mask: the target as a whole has not been cleared since binding or layout.
    static constexpr uint32_t kWholeTargetDirty = 0x80000000u;

    CCascadeShadowMapper();
    int32_t getMapperKind() const override { return 6; }
    // Only separate targets clear each cascade in its own pass; an atlas is cleared as a whole.
    bool clearsFacesApart() const override { return m_separateTargets && !m_singlePush; }
    static CCascadeShadowMapper* create(IMemoryAllocator* allocator);

    // Cascades one shadow-map kind samples (0 for kinds outside the table).
    static uint32_t cascadeCountForKind(int32_t shadowMapKind);

    // ---- targets and layout ----
    // One atlas target: every cascade is a cell of it.
    bool setRenderTarget(CDX11Texture* target, CDX11Texture* companion) override;
    // Refused: cascades are cells or targets of their own.
    bool setRenderTargetSlice(CDX11Texture* target, int32_t slice, CDX11Texture* companion) override;
    // One target per cascade.
    bool setRenderTargets(CDX11Texture* const* targets, CDX11Texture* const* companions, uint32_t count);
    // The cascade count (clamped to 1 to 4) and split distances, each raised to the largest before
    // it; missing ones repeat the last. Resets the masks and the layout.
    void setCascades(uint32_t count, const float* splits);
    void setSinglePush(bool on) { m_singlePush = on && !m_separateTargets; }
    void setDefaultTargetSize(int32_t w, int32_t h) {
        m_defaultTargetWidth = w;
        m_defaultTargetHeight = h;
    }
    void setKeepRects(bool keep) { m_keepRects = keep; }
    void setCascadeRect(uint32_t i, const S_CASCADE_RECT& rect) { m_rects[i & 3] = rect; }
    // The alpha-test threshold of the caster pass ("sbias".w).
    void setAlphaThreshold(float threshold);

    // ---- frame ----
    void gatherBounds() override;
    void computeMatrices() override;
    CasterCallback getCasterCollector(int32_t mode, IFrameAllocator* frame, uint32_t count) override;
    CasterCallback getCasterTester(int32_t mode) override;
    bool resetBounds() override;
    bool beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t cascade) override;
    void endShadowPass(CDX11SynergisticGraphicsContext* context) override;
    void setupReceiverShader(CShader* shader) override;

    // Cascade i's light view-projection: the fitted one for cascade 0, for a frame without content
    // or for a cascade with content; otherwise zeros with 1 as the last element.
    Matrix4 getCascadeMatrix(uint32_t i) const;
    const Vector4& getCascadeUvRect(uint32_t i) const { return m_publication.uvRects[i & 3]; }
    const S_CASCADE_RECT& getCascadeRect(uint32_t i) const { return m_rects[i & 3]; }
    const S_CASCADE_PUBLICATION& getPublication() const { return m_publication; }
    const S_DIRECTIONAL_BOUNDS& getCascadeBounds(uint32_t i) const { return m_cascadeBounds[i & 3]; }
    const Matrix4& getCascadeLightView(uint32_t i) const { return m_cascadeLightViews[i & 3]; }
    uint32_t getCascadeCount() const { return m_cascadeCount; }
    uint32_t getEnabledMask() const { return m_enabledMask; }
    uint32_t getHitMask() const { return m_hitMask; }
    bool isCascadeEnabled(uint32_t i) const { return (m_enabledMask >> (i & 31)) & 1u; }
    bool hasSeparateTargets() const { return m_separateTargets; }
    bool isSinglePush() const { return m_singlePush; }
    int32_t getCurrentCascadeIndex() const { return m_currentCascade; }

    // The cascade gathering and fitting over the cascade records: cascade i covers the camera's
    // depth from the previous split (the camera's near for cascade 0) to split i, only when that
    // range is not empty, and sets bit i of the enabled mask when it found receivers.
    void gatherCascades(const Matrix4* casters, uint32_t casterCount);
    void fitCascades();

protected:
    // The lookup rows of the fitted cascades: cascade 0's shadow-map coordinates back to the view
    // depth beyond split 0 (through the given camera view), and the splits' distances from split 0.
    void computeCascadeLookup(const Matrix4& view);
    static uint32_t collectCascades(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testCascades(CShadowMapper* mapper, const Matrix4& box);
    uint32_t cascadeHits(const Matrix4& box, bool merge);
    void resetCascadeRecords();
    void resetMasksAndLayout();
    // The atlas layout of n cells into the rectangles in order (nothing without a size).
    void computeAtlasRects(uint32_t n, S_CASCADE_RECT* out) const;
    // The rectangles of the cascades that take part (with content when n is below the count).
    void computeCascadeRects(uint32_t n);
    virtual void computeUvRects();
    // Size of cascade i's target (the atlas's for every cascade without separate targets), the
    // default size without one; false when there is neither.
    bool targetSize(uint32_t i, int32_t* w, int32_t* h) const;

    S_CASCADE_PUBLICATION m_publication{};
    S_DIRECTIONAL_BOUNDS m_cascadeBounds[kMaxCascades]{};
    uint32_t m_cascadeCount = 2;
    uint32_t m_enabledMask = 0;
    uint32_t m_hitMask = 0;
    Matrix4 m_cascadeLightViews[kMaxCascades];
    S_CASCADE_RECT m_rects[kMaxCascades] = {};
    bool m_singlePush = false;
    int16_t m_currentCascade = -1;
    bool m_separateTargets = false;
    bool m_keepRects = false;
};

} // namespace vxgl
