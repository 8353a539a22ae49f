// Screen-space reflection: ray march, mip chain and the Gaussian weights of its blur.
#include "vxgl/material/RealtimeLocalReflectionShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureMipView.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Renders reflections in numbered passes: pass 0 marches the rays into level 0 of the target, and
// later passes fill or blur the mip chain, in one step per level or in two through an intermediate
// texture. A caller gets the number of passes from getPassCountCommitted, then between begin and
// end runs setPass, apply and clearPass2 for each. setPass stores the pass in m_pass, and the
// other methods choose inputs, outputs and cleanup by it. On the compute path the later passes
// write through an unordered view instead of a render target, and getDispatchSize supplies their
// group counts.
constexpr uint8_t kReflComputeStage = 0x20;
constexpr uint8_t kVertexPixel = PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL;
// Variances and weight sums no larger than this are treated as zero, since both serve as divisors.
constexpr float kWeightEpsilon = 0.0011920929f;
// "1000" and "3000" as little-endian words.
constexpr uint32_t kVersion1000 = 0x30303031u;
constexpr uint32_t kVersion3000 = 0x30303033u;

// The description has no parent, so a row's place in this list is its index in the table, and the
// ROW_ constants depend on the order. vWgts spans two float4 values, room for the eight weights.
const S_PARAM_ROW_DESC kReflectionRows[] = {
    {"mP2V", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2P", kVertexPixel, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"nMaxRaySmpl", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 0, 0},
    {"vReflParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vDepthParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vDepthFadeParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSampleEdgeFadeParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vMipMapParam", uint8_t(kVertexPixel | kReflComputeStage), PARAM_TYPE_FLOAT4, 0, 0},
    {"vWgts", uint8_t(PARAM_STAGE_MASK_PIXEL | kReflComputeStage), PARAM_TYPE_FLOAT4, 2, 0},
    {"fExtRLRMergeThreshold", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
};

// Adds the new reference before dropping the old one. If both are the same object, releasing first
// could destroy it while it is still needed.
template <class T> void exchangeCounted(T*& slot, T* object) {
    if (object != nullptr)
        object->addRef();
    if (slot != nullptr)
        slot->release();
    slot = object;
}

// Address modes U, V and W of a binding record.
void setAddressing(S_TEXTURE_DATA* binding, uint32_t u, uint32_t v, uint32_t w) {
    if (binding != nullptr)
        binding->setSamplerWord(
            uint16_t((binding->getSamplerWord() & ~0x3Fu) | (w & 3u) << 4 | (v & 3u) << 2 | (u & 3u)));
}

S_TEXTURE_DATA* dataOf(CDX11Texture* texture) { return texture != nullptr ? &texture->getData() : nullptr; }
S_TEXTURE_DATA* dataOf(CTextureMipView* view) { return view != nullptr ? &view->getData() : nullptr; }

// Negative entries and those from kSinkSlot up have no pixel slot to write.
bool reflSlot(int32_t entry) { return entry >= 0 && entry < int32_t(CShader::kSinkSlot); }

// Rounds up: 17 pixels in groups of 8 give 24 / 8 = 3. The divisor must not be zero, which
// getDispatchSize checks before it calls.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

} // namespace

const S_PARAM_SET_DESC* CPhysicallyBasedRealtimeLocalReflectionShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kReflectionRows);
    return &description;
}

CPhysicallyBasedRealtimeLocalReflectionShader::~CPhysicallyBasedRealtimeLocalReflectionShader() {
    // The list holds the addresses of the members, not their values, so that exchangeCounted can
    // null each member after releasing it.
    for (CDX11Texture** texture : {&m_input129, &m_depthPyramid, &m_input130, &m_input131, &m_target,
                                   &m_secondOutput, &m_intermediate, &m_mergeInputs[0], &m_mergeInputs[1],
                                   &m_mergeInputs[2]})
        exchangeCounted(*texture, static_cast<CDX11Texture*>(nullptr));
    releaseViews();
}

// ---- values ----

void CPhysicallyBasedRealtimeLocalReflectionShader::setRayMarch(int32_t maxSamples, float fadeFraction,
                                                                 int32_t stride) {
    // The values are only stored here; applyFirstPass sends them with the next pass 0. The floor
    // of 1 means at least one sample and a stride that moves.
    m_maxSamples = std::max(maxSamples, 1);
    m_fadeFraction = std::clamp(fadeFraction, 0.0f, 1.0f);
    m_stride = std::max(stride, 1);
}

// The end is held to the already limited start, so the range cannot run backwards: 0.5 and 0.2 are
// stored as 0.5 and 0.5, an empty range that applyFirstPass turns into two zero terms.
void CPhysicallyBasedRealtimeLocalReflectionShader::setReflectionFade(float start, float end) {
    m_reflectionFade[0] = std::clamp(start, -1.0f, 1.0f);
    m_reflectionFade[1] = std::clamp(end, m_reflectionFade[0], 1.0f);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::setDepthFade(float start, float end) {
    m_depthFade[0] = std::max(start, 0.0f);
    m_depthFade[1] = std::max(end, m_depthFade[0]);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::setEdgeFade(float width) {
    m_edgeFade = std::clamp(width, 0.0f, 0.5f);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::setCamera(const S_CAMERA& camera) {
    std::memcpy(m_viewToProjection, camera.projection.raw(), 64);
    Matrix4 inverse;
    if (Matrix4::inverse(&inverse, camera.projection))
        std::memcpy(m_projectionToView, inverse.raw(), 64);
    // With t from 0 to 1, t * m_depthParam[0] + m_depthParam[1] runs from 1 / c to 1 / d. Planes 1
    // and 100 give -0.99 and 1, and reversed depth gives 0.99 and 0.01. Neither plane may be zero.
    const bool reversed = (camera.flags & S_CAMERA::kReversedDepth) != 0;
    const float d = reversed ? camera.nearPlane : camera.farPlane;
    const float c = reversed ? camera.farPlane : camera.nearPlane;
    m_depthParam[0] = (c - d) / (d * c);
    m_depthParam[1] = 1.0f / c;
    if (m_ownTable != nullptr && ROW_MERGE_THRESHOLD < m_ownTable->rowCount) {
        // The matrix rows read from the member arrays and only need marking, whereas the depth row
        // is passed by value.
        m_ownTable->markRangeDirty(ROW_PROJECTION_TO_VIEW, 0, 1);
        m_ownTable->markRangeDirty(ROW_VIEW_TO_PROJECTION, 0, 1);
        m_ownTable->setVector4(ROW_DEPTH, m_depthParam);
    }
}

// ---- resources ----

void CPhysicallyBasedRealtimeLocalReflectionShader::setDepthPyramid(CDX11Texture* pyramid) {
    if (pyramid == m_depthPyramid)
        return;
    exchangeCounted(m_depthPyramid, pyramid);
    if (pyramid == nullptr)
        return;
    // The highest level index, so 10 levels give 9. It shares a row with the two camera terms from
    // setCamera, hence the whole vector is sent again.
    m_depthParam[2] = float(int32_t(pyramid->getMipCount()) - 1);
    if (m_ownTable != nullptr && ROW_MERGE_THRESHOLD < m_ownTable->rowCount)
        m_ownTable->setVector4(ROW_DEPTH, m_depthParam);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::releaseViews() {
    for (CTextureMipView*& view : m_views)
        exchangeCounted(view, static_cast<CTextureMipView*>(nullptr));
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::setReflectionTarget(CDX11Texture* target) {
    if (target == m_target)
        return true;
    // Stored before the views are made because getChainMips reads the target. The old views look
    // into the previous target and have to go with it.
    exchangeCounted(m_target, target);
    releaseViews();
    // One view for each chain level but the last: five levels give views of levels 0 to 3.
    const uint32_t views = getChainMips() > 0 ? getChainMips() - 1 : 0;
    for (uint32_t k = 0; k < views; ++k) {
        // The slot takes over the reference that create returns, so no further one is added.
        m_views[k] = CTextureMipView::create(target, k, m_allocator);
        if (m_views[k] == nullptr)
            return false;
    }
    return true;
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::setReflectionTargetWithViews(CDX11Texture* target,
                                                                                 CTextureMipView* const* views) {
    if (target == m_target)
        return true;
    exchangeCounted(m_target, target);
    releaseViews();
    const uint32_t count = getChainMips() > 0 ? getChainMips() - 1 : 0;
    // The caller keeps its own references, so each view taken here gets one more. With a null
    // array the slots stay empty.
    for (uint32_t k = 0; k < count && views != nullptr; ++k)
        exchangeCounted(m_views[k], views[k]);
    return true;
}

void CPhysicallyBasedRealtimeLocalReflectionShader::setInput129(CDX11Texture* texture) {
    exchangeCounted(m_input129, texture);
}
void CPhysicallyBasedRealtimeLocalReflectionShader::setInput130(CDX11Texture* texture) {
    exchangeCounted(m_input130, texture);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::setWord(uint32_t index, int32_t value) {
    // The weight array has eight places, one for the centre and seven for the taps. Other words
    // pass through unchanged.
    if (index == WORD_TAPS)
        value = std::clamp(value, 1, 7);
    writeLiveParameterSetWord(index, value);
}

uint32_t CPhysicallyBasedRealtimeLocalReflectionShader::getChainMips() const {
    // Having no target counts as zero levels, which makes setPass refuse each pass.
    return m_target != nullptr ? std::min(m_target->getMipCount(), kMaxChainMips) : 0;
}

// ---- passes ----

uint32_t CPhysicallyBasedRealtimeLocalReflectionShader::passCountFor(uint32_t mips) const {
    // Without separation each level takes one pass, pass 0 included. Otherwise pass 0 is followed
    // by two passes per level, and a second output adds two more: five levels make 5, 11 or 13
    // passes.
    if (!isSeparable())
        return mips;
    return 2 * mips + (hasSecondOutput() ? 3 : 1);
}

uint32_t CPhysicallyBasedRealtimeLocalReflectionShader::getPassCountCommitted() {
    CShader::getPassCountCommitted();
    // Pending edits go in first because the weights below are computed from the committed tap
    // count.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    const uint32_t mips = getChainMips();
    if (mips == 0)
        return 0;
    // The weights are refreshed together with the count, ahead of the passes, because apply does
    // not compute them.
    if (isSeparable())
        computeWeights();
    return passCountFor(mips);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::computeWeights() {
    const int32_t taps = std::clamp(committedWord(WORD_TAPS), 0, 7);
    m_weights[0] = 1.0f;
    // A variance this small would divide by almost nothing, so the centre keeps the full weight
    // and the blur leaves the image as it is.
    if (std::fabs(m_variance) <= kWeightEpsilon) {
        for (int32_t i = 1; i <= taps; ++i)
            m_weights[i] = 0.0f;
    } else {
        const float width = m_target != nullptr ? float(m_target->getWidth()) : 0.0f;
        // Scales the distance between taps to the target's width: 512 gives 0.5 and 128 gives 2,
        // so the same variance spreads over more taps on a wider target.
        float c = 256.0f / width;
        if (!(c > 0.0f))
            c = width / 256.0f;
        float sum = 0.0f;
        for (int32_t i = 1; i <= taps; ++i) {
            const float x = float(i) * c;
            m_weights[i] = std::exp(-0.5f * x * x / m_variance);
            sum += m_weights[i];
        }
        // Each weight besides the centre counts twice, once per side, so that the total becomes 1.
        // One tap at variance 1 and width 256 starts as 0.607, d is 2.213, and the results are
        // 0.452 for the centre and 0.274 for the tap.
        const float d = 1.0f + 2.0f * sum;
        if (std::fabs(d) > kWeightEpsilon)
            for (int32_t i = 0; i <= taps; ++i)
                m_weights[i] /= d;
    }
    if (m_ownTable != nullptr && ROW_MERGE_THRESHOLD < m_ownTable->rowCount)
        m_ownTable->markRangeDirty(ROW_WEIGHTS, 0, uint32_t(taps + 4) / 4);
}

// Halves per level but stops at 1, so 256 by 64 is 2 by 1 at level 7. The test on k is needed
// because shifting a 32-bit value by 32 or more is undefined. Without a target the size is that of
// a single pixel.
void CPhysicallyBasedRealtimeLocalReflectionShader::mipSize(uint32_t k, uint32_t* w, uint32_t* h) const {
    const uint32_t width = m_target != nullptr ? m_target->getWidth() : 1;
    const uint32_t height = m_target != nullptr ? m_target->getData().height : 1;
    *w = std::max(k < 32 ? width >> k : 0u, 1u);
    *h = std::max(k < 32 ? height >> k : 0u, 1u);
}

// The caller's array needs room for two surfaces, and an entry may come back null, which setPass
// treats as failure. In a separable chain of five levels, passes 1 and 2 blur level 0, passes 3
// and 4 produce level 1, and passes 11 and 12 belong to the second output. Odd passes write the
// intermediate.
uint32_t CPhysicallyBasedRealtimeLocalReflectionShader::passTargets(int32_t pass, CDX11Surface** surfaces) const {
    if (m_target == nullptr || pass < 0)
        return 0;
    const uint32_t mips = getChainMips();
    if (pass == 0) {
        surfaces[0] = m_target->getSurface(0);
        if (hasSecondOutput() && m_secondOutput != nullptr) {
            surfaces[1] = m_secondOutput->getSurface(0);
            return 2;
        }
        return 1;
    }
    if (!isSeparable()) {
        surfaces[0] = m_target->getSurface(uint32_t(pass));
        return 1;
    }
    if (uint32_t(pass) > 2 * mips) {
        // The second output's blur: read it into the intermediate, then back.
        surfaces[0] = (pass & 1) != 0 ? (m_intermediate != nullptr ? m_intermediate->getSurface(0) : nullptr)
                                      : (m_secondOutput != nullptr ? m_secondOutput->getSurface(0) : nullptr);
        return 1;
    }
    surfaces[0] = (pass & 1) != 0 ? (m_intermediate != nullptr ? m_intermediate->getSurface(0) : nullptr)
                                  : m_target->getSurface(uint32_t(pass - 1) / 2);
    return 1;
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::begin() {
    if (!CShader::begin())
        return false;
    // Each slot starts out as unchangedTexture(), and apply then replaces only the entries its
    // pass uses.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    if (m_context == nullptr)
        return true;
    const auto& cache = m_context->getRecordCache();
    // These values are copied out before the setters below replace them, and end puts them back.
    // Only target 0 is saved.
    m_savedWriteMask = cache.writeMask[0];
    m_savedBlend = cache.blendEnable[0];
    m_savedAlphaTest = cache.alphaTest;
    m_savedDepthTest = cache.depthTest;
    m_savedCull = cache.cullMode;
    const S_VIEWPORT viewport = m_context->getViewport();
    // Kept in the order width, height, x, y because end fills S_VIEWPORT from the array in that
    // order.
    m_savedViewport[0] = viewport.width;
    m_savedViewport[1] = viewport.height;
    m_savedViewport[2] = viewport.x;
    m_savedViewport[3] = viewport.y;
    m_savedDepthRange[0] = viewport.minDepth;
    m_savedDepthRange[1] = viewport.maxDepth;
    m_context->setColorWriteMask(0, true, true, true, true);
    m_context->setBlendEnable(0, false);
    m_context->setAlphaTestEnable(false);
    m_context->setDepthTestEnable(false);
    m_context->setCullMode(1);
    return true;
}

void CPhysicallyBasedRealtimeLocalReflectionShader::end() {
    if (m_context != nullptr) {
        // Splits the saved mask back into its channels, one bit each: 0x7 enables the first three
        // and disables the fourth.
        m_context->setColorWriteMask(0, (m_savedWriteMask & 1) != 0, (m_savedWriteMask & 2) != 0,
                                     (m_savedWriteMask & 4) != 0, (m_savedWriteMask & 8) != 0);
        m_context->setBlendEnable(0, m_savedBlend);
        m_context->setAlphaTestEnable(m_savedAlphaTest);
        m_context->setDepthTestEnable(m_savedDepthTest);
        m_context->setCullMode(m_savedCull);
        const S_VIEWPORT viewport{m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3],
                                  m_savedDepthRange[0], m_savedDepthRange[1]};
        m_context->setViewport(viewport);
    }
    CShader::end();
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::setPass(int32_t pass) {
    // Committed before the checks, so that pass count, technique and targets all go by the same
    // words.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    const uint32_t mips = getChainMips();
    if (pass < 0 || mips == 0 || uint32_t(pass) >= passCountFor(mips))
        return false;
    // Pass 0 has technique 0 to itself. A separable chain alternates 1 on odd and 2 on even
    // passes, the two halves of a blur; any other chain stays on 1.
    const int32_t technique = pass == 0 ? 0 : !isSeparable() ? 1 : (pass & 1) != 0 ? 1 : 2;
    if (!CShader::setPass(technique))
        return false;
    // Compute passes push no targets, as applyChainPass binds their output instead. clearPass2
    // repeats this test so that it pops only what was pushed.
    if (pass > 0 && isComputePath()) {
        m_pass = pass;
        return true;
    }
    CDX11Surface* surfaces[2] = {};
    const uint32_t count = passTargets(pass, surfaces);
    for (uint32_t k = 0; k < count; ++k)
        if (surfaces[k] == nullptr)
            return CShader::clearPass(), false;
    // Colour targets only: the reflection chain is smaller than the scene's depth, and its passes
    // test no depth.
    if (m_context == nullptr || count == 0 || !m_context->pushColorTargets(surfaces, count, true, 0, 0)) {
        CShader::clearPass();
        return false;
    }
    // The viewport has to follow the target, whose size changes from pass to pass.
    m_context->setViewport(S_VIEWPORT{surfaces[0]->getWidth(), surfaces[0]->getHeight(), 0, 0, 0.0f, 1.0f});
    for (uint32_t k = 0; k < count; ++k)
        m_context->setColorWriteMask(k, true, true, true, true);
    // Stored last, so a pass that was refused does not become the one apply and clearPass2 act on.
    m_pass = pass;
    return true;
}

void CPhysicallyBasedRealtimeLocalReflectionShader::clearPass2() {
    if (m_context != nullptr && m_pass >= 0) {
        if (m_pass > 0 && isComputePath()) {
            m_context->setComputeUnorderedView(0, nullptr);
        } else {
            const S_RENDER_TARGET_SET* set = m_context->getRenderTargetSet();
            const auto& cache = m_context->getRecordCache();
            // Closes the write masks that setPass opened for targets beyond the first. This has to
            // happen before the pop, because the loop finds those targets through the set that is
            // still bound, and it stops at the first empty one.
            for (uint32_t k = 1; set != nullptr && k < 8 && m_context->getRenderTarget(k) != nullptr; ++k)
                if ((cache.writeMask[k] & 0xF) != 0)
                    m_context->setColorWriteMask(k, false, false, false, false);
            m_context->popRenderTargets();
        }
    }
    CShader::clearPass();
    // Tells apply and a second clearPass2 that no pass is active.
    m_pass = -1;
}

void CPhysicallyBasedRealtimeLocalReflectionShader::writeVector(uint32_t row, float x, float y, float z, float w) {
    // The row writes here share one test: a table that reaches ROW_MERGE_THRESHOLD is long enough
    // for them, and a shorter one is left untouched.
    if (m_ownTable == nullptr || ROW_MERGE_THRESHOLD >= m_ownTable->rowCount)
        return;
    const float value[4] = {x, y, z, w};
    m_ownTable->setVector4(row, value);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::applyFirstPass() {
    const uint32_t width = m_target != nullptr ? m_target->getWidth() : 1;
    const uint32_t height = m_target != nullptr ? m_target->getData().height : 1;
    auto sameSize = [&](CDX11Texture* t) { return t != nullptr && t->getWidth() == width && t->getData().height == height; };
    auto entry = [&](uint32_t kind, S_TEXTURE_DATA* binding) {
        const int32_t slot = getRegisterEntry(kind);
        if (reflSlot(slot))
            setPixelTextureEntry(uint32_t(slot), binding);
    };
    setAddressing(dataOf(m_depthPyramid), 0, 0, committedWord(WORD_PYRAMID_W) == 1 ? 1 : 0);
    entry(kUsageDepthPyramid, dataOf(m_depthPyramid));
    setAddressing(dataOf(m_input129), 1, 1, 0);
    entry(kUsageColor, dataOf(m_input129));
    const int32_t word4 = committedWord(WORD_INPUT130_ADDRESSING);
    // Mode 0 applies if the word is 5 to 7 or the texture matches the target's size; otherwise U
    // and V get mode 1.
    const uint32_t wrap130 = (word4 >= 5 && word4 <= 7) || sameSize(m_input130) ? 0 : 1;
    setAddressing(dataOf(m_input130), wrap130, wrap130, 0);
    entry(kUsageInput130, dataOf(m_input130));
    const bool bitsClear = (committedWord(WORD_INPUT131_ADDRESSING) & 0xC0) == 0;
    // Here mode 1 needs all three conditions: bits 6 and 7 clear, a texture present and a size
    // other than the target's. A word of 0x40 therefore gives mode 0.
    const uint32_t clamp131 = bitsClear && m_input131 != nullptr && !sameSize(m_input131) ? 1 : 0;
    setAddressing(dataOf(m_input131), clamp131, clamp131, 0);
    entry(kUsageInput131, dataOf(m_input131));
    // 60 bytes are 15 words, so shorter sets, which end before word 14, skip the merge inputs.
    if (parameterSetBytes() >= 60 && committedWord(WORD_MERGE) != 0) {
        entry(kUsageFirstMerge, dataOf(m_mergeInputs[0]));
        entry(kUsageFirstMerge + 1, dataOf(m_mergeInputs[1]));
        if (hasSecondOutput())
            entry(kUsageFirstMerge + 2, dataOf(m_mergeInputs[2]));
        if (m_ownTable != nullptr && ROW_MERGE_THRESHOLD < m_ownTable->rowCount)
            m_ownTable->setFloat(ROW_MERGE_THRESHOLD, m_mergeThreshold);
    }
    if (m_ownTable == nullptr || ROW_MERGE_THRESHOLD >= m_ownTable->rowCount)
        return;
    m_ownTable->setInt(ROW_MAX_RAY_SAMPLES, m_maxSamples);
    const float w = float(width);
    const float h = float(height);
    const float start = m_reflectionFade[0];
    const float end = m_reflectionFade[1];
    // Scale and offset of a ramp that is 0 at start and 1 at end: 0.2 and 0.7 give 2 and -0.4. An
    // empty range gives zeros instead of dividing by zero.
    const float fadeZ = start < end ? 1.0f / (end - start) : 0.0f;
    const float fadeW = start < end ? -start / (end - start) : 0.0f;
    writeVector(ROW_REFLECTION, float(m_stride) * 2.0f / h, w / h, fadeZ, fadeW);
    const float depthSpan = m_depthFade[1] - m_depthFade[0];
    writeVector(ROW_DEPTH_FADE, m_depthFade[1], 1.0f / depthSpan, -m_depthFade[0] / depthSpan, m_thickness);
    // A fade fraction of 1 or an edge fade of 0 divide by zero; the programs get the values as
    // computed.
    const float n = float(m_maxSamples);
    // The sample at which the fade begins, cut to a whole number. 32 samples with a fraction of
    // 0.75 give 24, and the first two terms become 0.125 and -3, a ramp from 0 at sample 24 to 1
    // at sample 32.
    const float k = float(int32_t(n * m_fadeFraction));
    writeVector(ROW_SAMPLE_EDGE_FADE, 1.0f / (n - k), -k / (n - k), 2.0f / m_edgeFade, 1.0f - 1.0f / m_edgeFade);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::applyChainPass(int32_t pass) {
    const uint32_t mips = getChainMips();
    const bool extra = isSeparable() && uint32_t(pass) > 2 * mips;
    S_TEXTURE_DATA* source = nullptr;
    S_TEXTURE_DATA* output = nullptr;
    float mipMap[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t w = 1, h = 1;
    if (!isSeparable()) {
        // Each pass reads the level just above the one it fills, and the row receives that
        // source's texel size: pass 1 on a level 0 of 256 by 128 gets 1/256 and 1/128.
        source = dataOf(m_views[pass - 1]);
        const uint32_t clampUV = committedWord(WORD_MODE) == 0 ? 1 : 0;
        setAddressing(source, clampUV, clampUV, 1);
        mipSize(uint32_t(pass - 1), &w, &h);
        mipMap[0] = 1.0f / float(w);
        mipMap[1] = 1.0f / float(h);
        output = dataOf(uint32_t(pass) < kMipViews ? m_views[pass] : nullptr);
    } else {
        if (extra) {
            w = m_secondOutput != nullptr ? m_secondOutput->getWidth() : 1;
            h = m_secondOutput != nullptr ? m_secondOutput->getData().height : 1;
        } else {
            // Both halves of a blur share one level: passes 1 and 2 give 0, passes 3 and 4 give 1.
            mipSize(uint32_t(pass - 1) / 2, &w, &h);
        }
        if ((pass & 1) != 0) {
            // Passes 1 and 3 both read level 0, the first to blur it by way of the intermediate,
            // the other to derive level 1. Pass 5 then reads level 1.
            source = extra ? dataOf(m_secondOutput) : dataOf(m_views[pass <= 3 ? 0 : (pass - 3) / 2]);
            setAddressing(source, 1, 1, 1);
            // The step is taken from the level being produced, not from the source, which from
            // pass 3 on is one level larger.
            mipMap[0] = 1.0f / float(w);
            mipMap[1] = 1.0f / float(h);
            output = dataOf(m_intermediate);
        } else {
            source = dataOf(m_intermediate);
            setAddressing(source, 0, 0, 1);
            const float wi = source != nullptr && source->width != 0 ? float(source->width) : 1.0f;
            const float hi = source != nullptr && source->height != 0 ? float(source->height) : 1.0f;
            mipMap[0] = 1.0f / wi;
            mipMap[1] = 1.0f / hi;
            // The intermediate serves all levels at one size, so the last two terms give the
            // level's share of it: a level 64 wide against an intermediate of 256 gives 0.25.
            mipMap[2] = float(w) / wi;
            mipMap[3] = float(h) / hi;
            const uint32_t mip = uint32_t(pass - 1) / 2;
            output = extra ? dataOf(m_secondOutput) : mip < kMipViews ? dataOf(m_views[mip]) : nullptr;
        }
    }
    writeVector(ROW_MIP_MAP, mipMap[0], mipMap[1], mipMap[2], mipMap[3]);
    // Compute passes bind source and output on the context themselves and return, since the pixel
    // slots below play no part in a dispatch.
    if (isComputePath()) {
        if (m_context != nullptr) {
            m_context->setTexture(5, m_computeSlot, source);
            m_context->setComputeUnorderedView(0, output != nullptr ? output->unorderedView : nullptr);
        }
        return;
    }
    // Chain passes read their source through the register that pass 0 uses for the depth pyramid.
    const int32_t slot = getRegisterEntry(kUsageDepthPyramid);
    if (reflSlot(slot))
        setPixelTextureEntry(uint32_t(slot), source);
}

void CPhysicallyBasedRealtimeLocalReflectionShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    // The pass comes from setPass. At -1 neither branch runs and only the base class's apply is
    // left.
    if (m_pass == 0)
        applyFirstPass();
    else if (m_pass > 0)
        applyChainPass(m_pass);
    CShader::apply();
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
    // Pass 0 is drawn, not dispatched, so it is refused here too. On refusal the three outputs are
    // left unwritten.
    if (!isComputePath() || m_pass <= 0 || m_target == nullptr)
        return false;
    int32_t b = committedWord(WORD_GROUP_WIDTH);
    uint32_t w = 1, h = 1;
    if (isSeparable()) {
        // A blur group loses its taps at both ends: a width of 16 with 3 taps covers 10 pixels, so
        // a level 256 wide needs 26 groups in a row.
        b -= 2 * committedWord(WORD_TAPS);
        mipSize(uint32_t(m_pass - 1) / 2, &w, &h);
    } else {
        mipSize(uint32_t(m_pass), &w, &h);
    }
    // A group no wider than its taps covers no pixel: nothing to dispatch.
    if (b <= 0)
        return false;
    // The even passes run along the other axis, so the sides change places: for 256 by 128 with 10
    // pixels per group, pass 1 dispatches 26 by 128 and pass 2 dispatches 13 by 256.
    const bool transposed = isSeparable() && (m_pass & 1) == 0;
    *x = ceilDiv(transposed ? h : w, uint32_t(b));
    *y = transposed ? w : h;
    *z = 1;
    return true;
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    const uint32_t version = m_file != nullptr ? m_file->getSourceVersion() : 0;
    // The lower bound is excluded, and with the first digit in the low byte only "2000" and "3000"
    // fit. A null file reads as 0 and is turned away here, which is why m_file can be used below
    // without a test.
    if (version <= kVersion1000 || version > kVersion3000)
        return false;
    if (m_ownTable != nullptr && ROW_MERGE_THRESHOLD < m_ownTable->rowCount) {
        // The table is given the addresses of the member arrays, so setCamera and computeWeights
        // refill them and then mark the rows.
        m_ownTable->bindBufferSource(ROW_PROJECTION_TO_VIEW, m_projectionToView, 64);
        m_ownTable->bindBufferSource(ROW_VIEW_TO_PROJECTION, m_viewToProjection, 64);
        m_ownTable->bindArraySource(ROW_WEIGHTS, m_weights, 32);
    }
    refreshTechnique();
    // The compute path reads its source through the file's compute-stage binding table.
    const uint32_t slot = m_file->findRegisterSlot(SHADER_STAGE_COMPUTE, int16_t(kUsageDepthPyramid));
    m_computeSlot = slot < CShaderFile::kNoRegisterSlot ? slot : 16;
    return true;
}

bool CPhysicallyBasedRealtimeLocalReflectionShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    auto same = [&](uint32_t word) { return readParameterSetWord(a, word) == readParameterSetWord(b, word); };
    for (uint32_t word = 0; word <= 6; ++word)
        if (!same(word))
            return false;
    // Tap counts matter only to the separable blur, so in other modes two sets that differ just
    // there still count as equal.
    if (readParameterSetWord(a, WORD_MODE) == kModeSeparable && !same(WORD_TAPS))
        return false;
    if (!same(WORD_COMPUTE))
        return false;
    // The group width is compared only for compute sets. Looking at one set is enough, as the test
    // before has shown that both hold the same compute word.
    if (readParameterSetWord(a, WORD_COMPUTE) != 0 && !same(WORD_GROUP_WIDTH))
        return false;
    // Words 13 and 14 read 0 where the sets do not hold them.
    return same(WORD_INPUT131_ADDRESSING) && same(WORD_SECOND_OUTPUT) && same(WORD_PYRAMID_W) && same(WORD_MERGE);
}

} // namespace vxgl
