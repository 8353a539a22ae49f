// The cascaded light-space perspective shadow mapper: the per-cascade warp preparation, collectors
// and matrices with the cascade lookup, its passes into the cascades' cells and the receivers'
// rows; what light transmission reads of the cascades.
#include "vxgl/shadow/CascadeLSPShadowMapper.h"

#include <algorithm>
#include <cmath>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/LSPShadowMapper.h"

namespace vxgl {

namespace {

// Runs one light-space perspective state per depth slice of the camera and draws each slice into
// its own cell or target. A frame goes from resetBounds through gatherBounds, which sets
// m_enabledMask, to the collector callbacks, which set m_hitMask. computeMatrices then turns the
// hits into m_contentMask, the cell layout and the matrices. beginShadowPass and endShadowPass
// bracket the drawing of one cascade, and setupReceiverShader publishes the results. In these
// masks bit i stands for cascade i, and m_dirtyMask carries what was drawn over to the next frame.
constexpr uint32_t kCascadeAlphaGreaterEqual = 4;
// Pop flag for the single colour target that is pushed when the map is not a depth target.
constexpr uint32_t kCascadeColorPop = 1u;

void setCascadeWorldToProjection(const Matrix4& m) {
    if (CShaderStateManager* manager = CShaderStateManager::getInstance())
        if (CShaderParamBlock* transform = manager->getBlock(CShaderStateManager::BLOCK_TRANSFORM))
            transform->setMatrix(CShaderStateManager::ROW_W2P, m.raw());
}

} // namespace

// Hands each state the addresses of this object's own view block and settings, so all cascades
// share one camera and one set of warp settings.
CCascadeLSPShadowMapper::CCascadeLSPShadowMapper() {
    m_cascadeViewBlock = &m_viewBlock;
    for (S_LSP_STATE& state : m_lspStates)
        initLspState(&state, &m_viewBlock, &m_lspSettings);
}

CCascadeLSPShadowMapper::~CCascadeLSPShadowMapper() {
    for (int32_t i = 0; i < kMaxCascades; ++i)
        setCascadeDepthTexture(i, nullptr);
}

// Only the pointer is kept, so the block has to outlive its use here. prepare writes to its near
// and far planes for a while.
void CCascadeLSPShadowMapper::setViewBlock(S_CAMERA* viewBlock) {
    m_cascadeViewBlock = viewBlock;
    for (S_LSP_STATE& state : m_lspStates) {
        state.viewBlock = viewBlock;
        state.settings = &m_lspSettings;
    }
}

// ---- frame ----

bool CCascadeLSPShadowMapper::resetBounds() {
    if (m_fitMode != kFitDirectional)
        return false;
    for (S_LSP_STATE& state : m_lspStates)
        if (!resetLspState(&state))
            return false;
    m_enabledMask = 0;
    m_hitMask = 0;
    return true;
}

// The states reach the camera through a shared pointer, so each slice is set by narrowing the
// camera's own planes. With a near plane of 1 and splits of 10 and 50, the states see 1 to 10 and
// then 10 to 50.
void CCascadeLSPShadowMapper::prepare(const Matrix4* casters, uint32_t casterCount) {
    S_CAMERA& camera = *m_cascadeViewBlock;
    const Vector4 v = lspViewDirection(camera);
    const Vector4& light = m_light.direction;
    // Taken once before the loop, so the same value c serves each warped cascade.
    const float c = decideWarp(&m_lspSettings, v, light);
    const float savedNear = camera.nearPlane;
    const float savedFar = camera.farPlane;
    float previous = savedNear;
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        camera.nearPlane = previous;
        camera.farPlane = m_publication.splitDistances[i];
        S_LSP_STATE* state = &m_lspStates[i];
        if (m_lspSettings.warped != 0) {
            lspSetupWarpedView(state, v, c, light);
            // An empty depth slice has nothing to warp.
            if (camera.farPlane > camera.nearPlane && lspPrepareWarped(state, casters, casterCount))
                m_enabledMask |= 1u << i;
        } else {
            lspSetupUniformView(state, v, light);
            if (lspPrepareUniform(state, casters, casterCount))
                m_enabledMask |= 1u << i;
        }
        previous = camera.farPlane;
    }
    // Puts the full depth range back for the other users of this camera.
    camera.nearPlane = savedNear;
    camera.farPlane = savedFar;
}

void CCascadeLSPShadowMapper::gatherBounds() {
    prepare(m_casterList, m_casterCount);
    // The list serves one gathering only; dropping the pointer keeps a later frame from reading
    // old casters.
    m_casterList = nullptr;
}

void CCascadeLSPShadowMapper::computeCascadeMatrices() {
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        if (m_lspSettings.warped != 0)
            lspComputeMatrix(&m_lspStates[i], &m_publication.viewProjections[i]);
        else
            lspComputeUniform(&m_lspStates[i], &m_publication.viewProjections[i], nullptr);
    }
    // Has to follow the loop, because the lookup is derived from cascade 0's new matrix.
    computeCascadeLookup(m_cascadeViewBlock->view);
}

void CCascadeLSPShadowMapper::computeMatrices() {
    computeCascadeMatrices();
    m_contentMask = m_hitMask;
    // After the passes m_dirtyMask holds the cascades that were drawn, so equal masks mean the
    // same cascades take part and the cells can stay. A new target or cascade count adds an extra
    // flag to the dirty mask, which forces a new layout.
    if (!m_keepRects && m_contentMask != m_dirtyMask) {
        uint32_t n = 0;
        // Counts the cascades with content: a mask of binary 101 gives 2, so the atlas is split
        // into two cells.
        for (uint32_t i = 0; i < m_cascadeCount; ++i)
            n += (m_contentMask >> i) & 1u;
        computeCascadeRects(n);
    }
    if (m_keepRects || m_contentMask != m_dirtyMask)
        computeUvRects();
    m_viewProjection = m_publication.viewProjections[0];
    // The depth rows are derived from the matrices just changed; setupReceiverShader computes them
    // when a shader needs them.
    m_depthToLightZDirty = true;
}

Matrix4 CCascadeLSPShadowMapper::getCascadeMatrix(uint32_t i) const {
    // The index wraps, so 5 reads cascade 1. Cascade 0 gives its real matrix even without content.
    i &= 3;
    return i == 0 || hasContent(i) ? m_publication.viewProjections[i] : shadowSentinelMatrix();
}

// ---- collectors and testers ----

uint32_t CCascadeLSPShadowMapper::collectAabbCascades(CShadowMapper* mapper, const Matrix4& box) {
    // The cast is unchecked: this callback may only be called with the mapper type that handed it
    // out. The answer has one bit per cascade hit, so hits in cascades 0 and 2 return 5.
    auto* self = static_cast<CCascadeLSPShadowMapper*>(mapper);
    uint32_t answer = 0;
    for (uint32_t i = 0; i < self->m_cascadeCount; ++i)
        if (self->isCascadeEnabled(i) && lspCollectCasterAabb(&self->m_lspStates[i], box, &self->m_lastCasterDepth[i]))
            answer |= 1u << i;
    // Hits add up over all casters until resetBounds; computeMatrices takes them as the content
    // mask.
    self->m_hitMask |= answer;
    return answer;
}

uint32_t CCascadeLSPShadowMapper::collectWeightedCascades(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CCascadeLSPShadowMapper*>(mapper);
    uint32_t answer = 0;
    for (uint32_t i = 0; i < self->m_cascadeCount; ++i)
        if (self->isCascadeEnabled(i) &&
            lspCollectCasterWeighted(&self->m_lspStates[i], box, &self->m_lastCasterDepth[i]))
            answer |= 1u << i;
    self->m_hitMask |= answer;
    return answer;
}

uint32_t CCascadeLSPShadowMapper::collectPlainCascades(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CCascadeLSPShadowMapper*>(mapper);
    uint32_t answer = 0;
    for (uint32_t i = 0; i < self->m_cascadeCount; ++i)
        if (self->isCascadeEnabled(i) && lspCollectCaster(&self->m_lspStates[i], box, &self->m_lastCasterDepth[i]))
            answer |= 1u << i;
    self->m_hitMask |= answer;
    return answer;
}

// Asks which cascades a box would touch without recording it: m_hitMask and the states stay as
// they are, unlike with the collectors.
uint32_t CCascadeLSPShadowMapper::testClippedCascades(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CCascadeLSPShadowMapper*>(mapper);
    uint32_t answer = 0;
    S_CLIP_POINTS points;
    for (uint32_t i = 0; i < self->m_cascadeCount; ++i) {
        // Started empty for each cascade, so one cascade's clipped box does not leak into the
        // next.
        S_AABB clipped = emptyAabb();
        if (self->isCascadeEnabled(i) && lspClipCasterBox(self->m_lspStates[i], &points, &clipped, box))
            answer |= 1u << i;
    }
    return answer;
}

uint32_t CCascadeLSPShadowMapper::testAabbCascades(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CCascadeLSPShadowMapper*>(mapper);
    uint32_t answer = 0;
    for (uint32_t i = 0; i < self->m_cascadeCount; ++i) {
        S_AABB light;
        if (self->isCascadeEnabled(i) && lspTestCasterAabb(self->m_lspStates[i], &light, box))
            answer |= 1u << i;
    }
    return answer;
}

CShadowMapper::CasterCallback CCascadeLSPShadowMapper::getCasterCollector(int32_t mode, IFrameAllocator* frame,
                                                                          uint32_t count) {
    if (mode != kFitDirectional || count == 0)
        return nullptr;
    // Without an enabled cascade there is nothing to collect, so the matrices are computed now and
    // no callback is returned.
    if (m_enabledMask == 0) {
        computeMatrices();
        return nullptr;
    }
    if (m_lspSettings.warped == 0)
        return collectAabbCascades;
    // The product is formed in 64 bits so that a large caster count cannot wrap. If the
    // reservation fails, no collector is returned.
    Vector4* points = reserveCasterPoints(frame, uint64_t(count) * m_cascadeCount);
    if (points == nullptr)
        return nullptr;
    // The one reservation is cut into equal, separate ranges: cascade 2 of a 100-caster frame
    // starts at 200 * kPointsPerCaster.
    const uint64_t perCascade = uint64_t(count) * S_LSP_STATE::kPointsPerCaster;
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        m_lspStates[i].casterPoints = points + i * perCascade;
        m_lspStates[i].casterPointCount = 0;
        m_lspStates[i].casterPointCapacity = uint32_t(perCascade);
    }
    return m_lspSettings.collectorKind < 2 ? collectWeightedCascades : collectPlainCascades;
}

CShadowMapper::CasterCallback CCascadeLSPShadowMapper::getCasterTester(int32_t mode) {
    if (mode != kFitDirectional)
        return nullptr;
    // Matches the way the cascades were prepared: clipped boxes for warped states, plain
    // light-space boxes for uniform ones.
    return m_lspSettings.warped != 0 ? testClippedCascades : testAabbCascades;
}

// ---- layout ----

void CCascadeLSPShadowMapper::computeUvRects() {
    if (m_separateTargets) {
        CCascadeShadowMapper::computeUvRects();
        return;
    }
    int32_t A;
    int32_t B;
    if (!targetSize(0, &A, &B))
        return;
    const float a = float(A);
    const float b = float(B);
    for (uint32_t i = 0; i < kMaxCascades; ++i) {
        const S_CASCADE_RECT& r = m_rects[i];
        // Adjoining cells with content give up a border row, exactly as the viewport does in
        // beginShadowPass; the two have to change together. In a 1024 x 2048 atlas with two
        // stacked cascades, cascade 0 covers 1023 rows from row 1 and cascade 1 covers 1023 rows
        // from row 1024.
        const bool next = i + 1 < m_cascadeCount && hasContent(i + 1);
        int32_t h = i == 0 ? r.h + 2 : r.h + 1 + (hasContent(i - 1) ? 0 : 1);
        if (next)
            h -= 1;
        const int32_t y = next ? r.y : r.y - 1;
        m_publication.uvRects[i] = Vector4(float(r.w + 2) / a, float(h) / b, float(r.x - 1) / a, float(y) / b);
    }
}

// ---- passes ----

bool CCascadeLSPShadowMapper::beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t cascade) {
    if (context == nullptr || (m_contentMask == 0 && m_dirtyMask == 0) || cascade < 0 ||
        uint32_t(cascade) >= m_mapCount)
        return false;
    const uint32_t a = uint32_t(cascade);
    const uint32_t t = m_separateTargets ? a : 0u;
    CDX11Surface* map = m_targets[t] != nullptr ? m_targets[t]->getSurface(0) : nullptr;
    if (map == nullptr || CShaderStateManager::getInstance() == nullptr)
        return false;
    // Under a single push only the first cascade pushes the targets and only the last pops them;
    // otherwise each cascade does both.
    const bool first = !(m_singlePush && a > 0);
    bool last = !(m_singlePush && a + 1 != m_mapCount);
    const uint32_t bit = 1u << a;
    // A separate target is cleared by its own bit, whereas the atlas is cleared as a whole by
    // cascade 0.
    const bool clear = m_separateTargets ? (m_dirtyMask & bit) != 0 : (a == 0 && m_dirtyMask != 0);
    const bool content = (m_contentMask & bit) != 0;
    // Content drawn now marks this map for clearing next time. The other cascades' bits stay, and
    // flags beyond the map bits are dropped.
    m_dirtyMask = (content ? bit : 0u) | (m_dirtyMask & ((1u << m_mapCount) - 1) & ~bit);
    // With both masks empty the entry test turns the remaining cascades away, so this call has to
    // pop the targets itself.
    if (m_contentMask == 0 && m_dirtyMask == 0)
        last = true;
    // Equal flags mean this cascade either does its own push and pop or lies in the middle of a
    // shared push. Without a clear or content, neither has work to do.
    if (first == last && !clear && !content)
        return false;
    // Direct3D 11 does not allow a texture to be read by a shader while it is bound as a target,
    // so the pixel slots are emptied first.
    for (uint32_t slot = 0; slot < uint32_t(CDX11SynergisticGraphicsContext::kPixelSlots); ++slot)
        context->setPixelTexture(slot, nullptr);
    CDX11Surface* companion = m_companions[t] != nullptr ? m_companions[t]->getSurface(0) : nullptr;
    if (first) {
        const uint32_t flags = clear ? m_clearFlags : 0u;
        bool pushed;
        if (!m_isDepthTarget)
            pushed = context->pushRenderTargets(&map, companion, 1, true, flags, 0xFFFFFF, 1.0f, 0);
        else if (companion != nullptr)
            pushed = context->pushRenderTargets(&companion, map, 1, true, flags, 0, 1.0f, 0);
        else
            pushed = context->pushDepthTarget(map, true, flags & ~uint32_t(CLEAR_COLOR), 1.0f, 0);
        if (!pushed)
            return false;
    }
    // The push has already done the clearing, so an empty cascade needs no drawing and no
    // endShadowPass.
    if (!content) {
        if (last)
            context->popRenderTargets(m_popFlags | (m_isDepthTarget ? kDepthPopFlag : kCascadeColorPop));
        return false;
    }
    if (m_isDepthTarget) {
        // Saved before the changes below so that endShadowPass can put the values back.
        const auto& cache = context->getRecordCache();
        m_savedBias = cache.depthBiasValue;
        m_savedSlope = cache.depthBiasSlope;
        m_savedBiasEnable = cache.depthBias;
        m_savedAlphaTest = cache.alphaTest;
        m_savedAlphaFunc = cache.alphaFunc;
        m_savedAlphaReference = cache.alphaReference;
        m_savedColorMask[0] = cache.writeMask[0];
        const float* row = biasRow();
        context->setDepthBiasEnable(true);
        context->setDepthBias(row[1], 2.0f * row[0]);
        // The threshold is scaled to 0..255 and truncated: 0.5 becomes 127.
        context->setAlphaTestFunc(kCascadeAlphaGreaterEqual, uint32_t(int32_t(row[3] * 255.0f)));
        context->setColorWriteMask(0, false, false, false, false);
    }
    const S_CASCADE_RECT& r = m_rects[a];
    S_VIEWPORT viewport = context->getViewport();
    // The viewport covers the cell with its one-texel border, while the scissor keeps drawing
    // inside it. A rectangle of {1, 1, 1022, 1022} gives a viewport of 1024 x 1024 at 0, 0.
    viewport.x = r.x - 1;
    viewport.y = r.y - 1;
    viewport.width = r.w + 2;
    viewport.height = r.h + 2;
    S_SURFACE_VIEWPORT scissor = {r.x, r.y, r.w, r.h};
    if (m_separateTargets) {
        // Neighbouring cascades overlap by one row so their seams are drawn.
        if (a > 0)
            scissor.height += 1;
        if (a + 1 < m_mapCount) {
            scissor.height += 1;
            scissor.y -= 1;
        }
    } else {
        // A neighbour with content owns the shared border row.
        if (a > 0 && hasContent(a - 1))
            viewport.height -= 1;
        if (a + 1 < m_mapCount && hasContent(a + 1)) {
            viewport.y += 1;
            viewport.height -= 1;
        }
    }
    context->setViewport(viewport);
    context->setScissorRect(scissor);
    context->setScissorEnable(true);
    setCascadeWorldToProjection(m_publication.viewProjections[a]);
    m_currentCascade = int16_t(a);
    return true;
}

void CCascadeLSPShadowMapper::endShadowPass(CDX11SynergisticGraphicsContext* context) {
    // Gives the camera's matrix back to later drawing, even when there is no context.
    setCascadeWorldToProjection(m_viewBlock.viewProjection);
    if (context == nullptr)
        return;
    uint32_t flags = kCascadeColorPop;
    if (m_isDepthTarget) {
        // Unpacks the saved mask bit by bit: 11 gives true, true, false, true.
        const uint32_t m = m_savedColorMask[0];
        context->setColorWriteMask(0, m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
        context->setDepthBias(m_savedBias, m_savedSlope);
        context->setDepthBiasEnable(m_savedBiasEnable);
        context->setAlphaTestFunc(m_savedAlphaFunc, m_savedAlphaReference);
        flags = kDepthPopFlag;
    }
    context->setScissorEnable(false);
    // Under a single push the targets stay bound for the cascades that follow.
    if (!m_singlePush || uint32_t(m_currentCascade + 1) == m_mapCount)
        context->popRenderTargets(flags | m_popFlags);
}

// ---- receivers ----

void CCascadeLSPShadowMapper::setupReceiverShader(CShader* shader) {
    const int32_t* record = shader != nullptr ? shader->getLightConfiguration() : nullptr;
    // Only kind 9 reads these rows, so they are computed on first need and then reused until
    // computeMatrices marks them stale. This has to come before the base class writes them.
    if (record != nullptr && record[8] == 9 && m_depthToLightZDirty) {
        for (uint32_t i = 0; i < m_mapCount; ++i)
            computeDepthToLightZ(m_publication.depthToLightZ[i], textureMatrix(getCascadeMatrix(i)));
        m_depthToLightZDirty = false;
    }
    CCascadeShadowMapper::setupReceiverShader(shader);
}

// ---- what shadow-map shaders and light transmission read ----

void CCascadeLSPShadowMapper::setCascadeDepthTexture(int32_t i, CDX11TextureBase* texture) {
    if (i < 0 || i >= kMaxCascades)
        return;
    if (texture != nullptr)
        texture->addRef();
    if (m_depthTextures[i] != nullptr)
        m_depthTextures[i]->release();
    m_depthTextures[i] = texture;
}

// Replaces the row that computeCascadeLookup fills, so values set here last only until the
// matrices are next computed.
void CCascadeLSPShadowMapper::setDepthToViewZ(const float values[4]) {
    std::copy_n(values, 4, m_publication.lookup[0].raw());
}

} // namespace vxgl
