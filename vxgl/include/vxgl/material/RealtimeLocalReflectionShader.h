// Screen-space reflection. Pass 0 marches reflection rays through a depth pyramid and writes the
// reflected colour into mip 0 of the reflection target; the following passes fill the target's
// mip chain, by plain down-sampling (mode word 0 other than 2) or by a separable Gaussian blur
// (mode 2: an odd pass blurs one direction into the intermediate, the even pass after it blurs the
// other direction into the mip), so rough surfaces can read blurred reflections from higher mips.
// Chain passes run as pixel programs over a full-screen triangle or, with word 8, as compute
// programs.
//
// Working set words: 0 mode, 1 2 3 5 6 flags, 4 input 130's addressing (5..7 keep it wrapped), 7
// blur taps per side (1..7), 8 compute path, 9 compute group width in pixels, 10 input 131's
// addressing bits, 11 second output in use, 13 depth pyramid W addressing (sets over 55 bytes),
// 14 merge inputs in use (sets of 60 bytes or more).
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"

struct VxglProbe;

namespace vxgl {

class CDX11Texture;
class CDX11Surface;
class CTextureMipView;
struct S_CAMERA;

class CPhysicallyBasedRealtimeLocalReflectionShader : public CShader {
public:
    // Views of mips 0..15: a target of more mips gets a chain of 17 levels.
    static constexpr uint32_t kMipViews = 16;
    static constexpr uint32_t kMaxChainMips = kMipViews + 1;
    static constexpr uint32_t kUsageDepthPyramid = 128;
    static constexpr uint32_t kUsageColor = 129;
    static constexpr uint32_t kUsageInput130 = 130;
    static constexpr uint32_t kUsageInput131 = 131;
    static constexpr uint32_t kUsageFirstMerge = 132;
    enum Row : uint32_t {
        ROW_PROJECTION_TO_VIEW = 0,
        ROW_VIEW_TO_PROJECTION = 1,
        ROW_MAX_RAY_SAMPLES = 2,
        ROW_REFLECTION = 3,
        ROW_DEPTH = 4,
        ROW_DEPTH_FADE = 5,
        ROW_SAMPLE_EDGE_FADE = 6,
        ROW_MIP_MAP = 7,
        ROW_WEIGHTS = 8,
        ROW_MERGE_THRESHOLD = 9,
    };
    enum Word : uint32_t {
        WORD_MODE = 0,
        WORD_INPUT130_ADDRESSING = 4,
        WORD_TAPS = 7,
        WORD_COMPUTE = 8,
        WORD_GROUP_WIDTH = 9,
        WORD_INPUT131_ADDRESSING = 10,
        WORD_SECOND_OUTPUT = 11,
        WORD_PYRAMID_W = 13,
        WORD_MERGE = 14,
    };
    static constexpr int32_t kModeSeparable = 2;
    static const S_PARAM_SET_DESC* getParameterDescription();

    CPhysicallyBasedRealtimeLocalReflectionShader() = default;
    ~CPhysicallyBasedRealtimeLocalReflectionShader() override;

    // ---- values ----
    void setRayMarch(int32_t maxSamples, float fadeFraction, int32_t stride);
    void setReflectionFade(float start, float end);
    void setDepthFade(float start, float end);
    void setEdgeFade(float width);
    void setBlurVariance(float variance) { m_variance = variance; }
    void setThickness(float thickness) { m_thickness = thickness; }
    void setMergeThreshold(float threshold) { m_mergeThreshold = threshold; }
    // Projection and its inverse; depth linearisation from near and far (exchanged for reversed
    // depth).
    void setCamera(const S_CAMERA& camera);

    // ---- resources (each keeps a reference) ----
    void setDepthPyramid(CDX11Texture* pyramid);
    // Views of mips 0 .. mips - 2 (at most 16) are made; false when one cannot be.
    bool setReflectionTarget(CDX11Texture* target);
    // The same with the caller's views (mips - 1 of them, at most 16).
    bool setReflectionTargetWithViews(CDX11Texture* target, CTextureMipView* const* views);
    void setInput129(CDX11Texture* texture);
    void setInput130(CDX11Texture* texture);

    // ---- working set words (7 kept to 1..7; each only where the sets hold it) ----
    void setWord(uint32_t index, int32_t value);
    void setFlag(uint32_t index, bool flag) { setWord(index, flag ? 1 : 0); }
    int32_t getWord(uint32_t index) const { return readParameterSetWord(m_liveSet, index); }
    // The compute-stage slot of the source (usage 128); 16 when the file's table has none.
    uint32_t getComputeSlot() const { return m_computeSlot; }

    // ---- observers ----
    int32_t getMaxRaySamples() const { return m_maxSamples; }
    float getFadeFraction() const { return m_fadeFraction; }
    int32_t getRayStride() const { return m_stride; }
    const float* getReflectionFade() const { return m_reflectionFade; }
    const float* getDepthFade() const { return m_depthFade; }
    float getEdgeFade() const { return m_edgeFade; }
    float getThickness() const { return m_thickness; }
    float getBlurVariance() const { return m_variance; }
    const float* getWeights() const { return m_weights; }
    CTextureMipView* getMipView(uint32_t k) const { return k < kMipViews ? m_views[k] : nullptr; }
    CDX11Texture* getReflectionTarget() const { return m_target; }
    int32_t getReflectionPass() const { return m_pass; }
    // Levels of the chain: the target's mips, at most 17; 0 without a target.
    uint32_t getChainMips() const;

    // ---- shader operations ----
    bool begin() override;
    void end() override;
    uint32_t getPassCountCommitted() override;
    bool setPass(int32_t pass) override;
    void clearPass2() override;
    void apply() override;
    using CShader::getDispatchSize;
    // Compute path chain passes only.
    bool getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    friend struct ::VxglProbe;
    int32_t committedWord(uint32_t index) const { return readParameterSetWord(m_workingSet, index); }
    bool isComputePath() const { return committedWord(WORD_COMPUTE) != 0; }
    bool isSeparable() const { return committedWord(WORD_MODE) == kModeSeparable; }
    bool hasSecondOutput() const { return committedWord(WORD_SECOND_OUTPUT) != 0; }
    uint32_t passCountFor(uint32_t mips) const;
    void computeWeights();
    void releaseViews();
    // The surfaces pass p renders into (count 0: none).
    uint32_t passTargets(int32_t pass, CDX11Surface** surfaces) const;
    // Size of mip k of the target (at least 1 each).
    void mipSize(uint32_t k, uint32_t* w, uint32_t* h) const;
    void applyFirstPass();
    void applyChainPass(int32_t pass);
    void writeVector(uint32_t row, float x, float y, float z, float w);

    CDX11Texture* m_input129 = nullptr;
    CDX11Texture* m_depthPyramid = nullptr;
    CDX11Texture* m_input130 = nullptr;
    CDX11Texture* m_input131 = nullptr;
    CDX11Texture* m_target = nullptr;
    // The second output (word 11) and the blur intermediate (mode 2's separable blur). The render
    // manager's reflection pass fixes mode 0 (the down-sampling chain) and word 11 at 0, so it
    // needs neither and sets neither; only the tests place them.
    CDX11Texture* m_secondOutput = nullptr;
    CDX11Texture* m_intermediate = nullptr;
    CTextureMipView* m_views[kMipViews] = {};
    CDX11Texture* m_mergeInputs[3] = {};
    float m_projectionToView[16] = {};
    float m_viewToProjection[16] = {};
    int32_t m_maxSamples = 50;
    float m_fadeFraction = 0.5f;
    int32_t m_stride = 3;
    float m_reflectionFade[2] = {0.0f, 0.5f};
    float m_depthFade[2] = {0.0f, 50.0f};
    float m_edgeFade = 0.2f;
    float m_thickness = 0.03f;
    float m_variance = 0.1f;
    float m_weights[8] = {};
    float m_mergeThreshold = 0.0f;
    float m_depthParam[4] = {};
    int32_t m_pass = -1;
    uint32_t m_computeSlot = 16;
    // Device state saved by begin.
    uint8_t m_savedWriteMask = 0xF;
    bool m_savedBlend = false;
    bool m_savedAlphaTest = false;
    bool m_savedDepthTest = true;
    uint32_t m_savedCull = 2;
    int32_t m_savedViewport[6] = {};
    float m_savedDepthRange[2] = {0.0f, 1.0f};
};

} // namespace vxgl
