// The cascaded shadow mapper: cascade layout in an atlas or separate targets, the per-cascade
// gathering, collecting and fitting, the passes into the cascades' cells and the receivers' rows.
#include "vxgl/shadow/CascadeShadowMapper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// How many cascades a receiving shader samples, by its shadow-map kind.
constexpr uint8_t kCascadesByShadowMapKind[20] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4, 0};

// Stands in for a cascade without content; its value is whatever shadowSentinelMatrix returns.
Matrix4 zeroCascadeMatrix() { return shadowSentinelMatrix(); }

} // namespace

// Kinds outside the table give 0 instead of reading past it; kind 7, for example, gives 3.
uint32_t CCascadeShadowMapper::cascadeCountForKind(int32_t kind) {
    return kind >= 0 && kind < int32_t(std::size(kCascadesByShadowMapKind)) ? kCascadesByShadowMapKind[kind] : 0u;
}

// Starts with two cascades and gives all slots a defined matrix, so the sentinel is what a reader
// gets before the first fit.
CCascadeShadowMapper::CCascadeShadowMapper() {
    resetCascadeRecords();
    for (S_DIRECTIONAL_BOUNDS& b : m_cascadeBounds) {
        b.stabilize = 0;
        b.snapTexelsX = b.snapTexelsY = 0;
        b.depthRange = 0.0f;
        b.lightFrame = Matrix4::identity();
    }
    for (uint32_t i = 0; i < kMaxCascades; ++i) {
        m_cascadeLightViews[i] = Matrix4::identity();
        m_publication.viewProjections[i] = zeroCascadeMatrix();
    }
    m_cascadeCount = 2;
    m_mapCount = m_cascadeCount;
    m_contentMask = 0;
    // Marks each map plus the whole target, so the first pass clears and the first computeMatrices
    // lays out the cells.
    m_dirtyMask = ((1u << m_mapCount) - 1) | kWholeTargetDirty;
}

void CCascadeShadowMapper::setAlphaThreshold(float threshold) {
    CShaderParamBlock* table = getParameterTable();
    if (table == nullptr || table->rowCount == 0)
        return;
    const float* row = biasRow();
    // The row is written as a whole, so the first three values are read back and only the fourth
    // changes.
    const float values[4] = {row[0], row[1], row[2], threshold};
    table->setVector4(0, values);
}

// Clears what one frame gathers. m_contentMask and m_dirtyMask stay, because they describe what
// the maps hold from the last drawing.
void CCascadeShadowMapper::resetCascadeRecords() {
    for (S_DIRECTIONAL_BOUNDS& b : m_cascadeBounds)
        resetDirectionalBounds(&b);
    m_enabledMask = 0;
    m_hitMask = 0;
}

// ---- layout ----

bool CCascadeShadowMapper::targetSize(uint32_t i, int32_t* w, int32_t* h) const {
    // The atlas has one size for all cascades, so the index counts only with separate targets.
    const CDX11Texture* target = m_separateTargets ? m_targets[i & 3] : m_targets[0];
    if (target != nullptr) {
        *w = target->getWidth();
        *h = target->getHeight();
        return true;
    }
    // Without a bound target the layout can still use the default size, provided both sides are
    // positive. Otherwise the caller gets false and its variables stay unset.
    if (m_defaultTargetWidth > 0 && m_defaultTargetHeight > 0) {
        *w = m_defaultTargetWidth;
        *h = m_defaultTargetHeight;
        return true;
    }
    return false;
}

// Splits the atlas into n cells, numbered row by row. With n = 0, or when no size is known,
// nothing is written to out.
void CCascadeShadowMapper::computeAtlasRects(uint32_t n, S_CASCADE_RECT* out) const {
    int32_t W;
    int32_t H;
    if (!targetSize(0, &W, &H))
        return;
    int32_t rows = 1;
    int32_t columns = 1;
    // Two or three cells are lined up along the longer side: 2048 x 1024 with n = 2 gives two
    // columns of 1024 x 1024.
    if (n == 2 || n == 3) {
        if (H >= W)
            rows = int32_t(n);
        else
            columns = int32_t(n);
    } else if (n == 4) {
        // These are the largest square cells for four columns, four rows and a 2 x 2 grid. An
        // atlas of 4096 x 1024 gives 1024, 256 and 512 and takes four columns; 2048 x 2048 gives
        // 512, 512 and 1024 and takes the grid; 1024 x 4096 gives 256, 1024 and 512 and keeps four
        // rows.
        const int32_t a = std::min(W / 4, H);
        const int32_t b = std::min(W, H / 4);
        const int32_t c = std::min(W / 2, H / 2);
        rows = 4; // one column
        if (a >= b || c >= b) {
            rows = columns = 2;
            if (b < a && c < a) {
                rows = 1;
                columns = 4;
            }
        }
    }
    // Integer division leaves a remainder unused at the far edge: 1000 texels in three columns
    // give 333 each and one left over.
    const int32_t cellW = W / columns;
    const int32_t cellH = H / rows;
    uint32_t cell = 0;
    // Each rectangle leaves a one-texel border inside its cell. Two columns in 2048 texels start
    // at 1 and 1025 and are 1022 wide.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t s = 0; s < columns && cell < n; ++s, ++cell)
            out[cell] = {1 + s * cellW, 1 + r * cellH, cellW - 2, cellH - 2};
}

void CCascadeShadowMapper::computeCascadeRects(uint32_t n) {
    // When n equals the cascade count, all cascades take part whatever the content mask says;
    // resetMasksAndLayout relies on this, as it has just emptied that mask.
    const bool all = n == m_cascadeCount;
    if (!m_separateTargets) {
        S_CASCADE_RECT cells[kMaxCascades] = {};
        computeAtlasRects(n, cells);
        uint32_t next = 0;
        for (uint32_t i = 0; i < kMaxCascades; ++i) {
            // Cells go to the participating cascades in order, without gaps. With three cascades,
            // content in 0 and 2 and n = 2, cascade 2 gets the second cell and cascade 1 the 1 x 1
            // placeholder.
            const bool takesPart = i < m_cascadeCount && (all || ((m_contentMask >> i) & 1u));
            m_rects[i] = takesPart && next < n ? cells[next++] : S_CASCADE_RECT{0, 0, 1, 1};
        }
        return;
    }
    uint32_t handed = 0;
    for (uint32_t i = 0; i < kMaxCascades; ++i) {
        const bool takesPart = i < m_cascadeCount && (all || ((m_contentMask >> i) & 1u));
        int32_t w;
        int32_t h;
        if (takesPart && handed < n && targetSize(i, &w, &h)) {
            // A separate target is one full cell, less the same one-texel border.
            m_rects[i] = {1, 1, w - 2, h - 2};
            ++handed;
        } else {
            m_rects[i] = {0, 0, 1, 1};
        }
    }
}

// Turns each rectangle with its border into a texture scale and an offset that includes half a
// texel. A full 1024 x 1024 target gives a scale of 1 and an offset of 0.5 / 1024.
void CCascadeShadowMapper::computeUvRects() {
    for (uint32_t i = 0; i < kMaxCascades; ++i) {
        int32_t A;
        int32_t B;
        if (!targetSize(i, &A, &B)) {
            // An atlas without a size has none for any cascade, so the old values stay. A single
            // missing separate target counts as 1 x 1 to keep the divisions defined.
            if (!m_separateTargets)
                return;
            A = B = 1;
        }
        const S_CASCADE_RECT& r = m_rects[i];
        const float a = float(A);
        const float b = float(B);
        m_publication.uvRects[i] = Vector4(float(r.w + 2) / a, float(r.h + 2) / b, float(r.x - 1) / a + 0.5f / a,
                                           float(r.y - 1) / b + 0.5f / b);
    }
}

// Called whenever targets or the cascade count change: the old map contents no longer count and
// everything is due for clearing.
void CCascadeShadowMapper::resetMasksAndLayout() {
    m_contentMask = 0;
    m_dirtyMask = ((1u << m_mapCount) - 1) | kWholeTargetDirty;
    if (!m_keepRects)
        computeCascadeRects(m_mapCount);
    // Follows the rectangles because it reads them, and also runs when the rectangles are kept,
    // since the target size may have changed.
    computeUvRects();
}

bool CCascadeShadowMapper::setRenderTarget(CDX11Texture* target, CDX11Texture* companion) {
    const bool bound = CShadowMapper::setRenderTarget(target, companion);
    // Set before the layout, because targetSize and the rectangles depend on it. Binding also
    // switches the single push off, so it has to be chosen after the targets.
    m_separateTargets = false;
    m_singlePush = false;
    resetMasksAndLayout();
    return bound;
}

// Rendering into a slice of a texture array is not supported here, so the request is refused and
// nothing changes.
bool CCascadeShadowMapper::setRenderTargetSlice(CDX11Texture*, int32_t, CDX11Texture*) { return false; }

bool CCascadeShadowMapper::setRenderTargets(CDX11Texture* const* targets, CDX11Texture* const* companions,
                                            uint32_t count) {
    // If the base class refuses the targets, the present layout and masks stay in force.
    if (!CShadowMapper::setRenderTargets(targets, companions, count))
        return false;
    m_separateTargets = true;
    m_singlePush = false;
    resetMasksAndLayout();
    return true;
}

void CCascadeShadowMapper::setCascades(uint32_t count, const float* splits) {
    // At least one cascade remains, even for a count of 0.
    count = std::clamp(count, 1u, kMaxCascades);
    float last = 0.0f;
    for (uint32_t i = 0; i < kMaxCascades; ++i) {
        const float split = splits != nullptr && i < count ? splits[i] : last;
        // Splits are forced not to decrease: 10, 5, 40 become 10, 10, 40, which leaves the second
        // cascade empty. Slots beyond the count repeat the last split, so computeCascadeLookup can
        // read all four.
        last = i == 0 ? split : std::max(last, split);
        m_publication.splitDistances[i] = last;
    }
    m_cascadeCount = count;
    m_mapCount = count;
    resetMasksAndLayout();
}

// ---- frame ----

bool CCascadeShadowMapper::resetBounds() {
    if (m_fitMode != kFitDirectional)
        return false;
    resetCascadeRecords();
    return true;
}

void CCascadeShadowMapper::gatherBounds() {
    const int32_t stabilize = m_directional.stabilize != 0 ? 1 : 0;
    // The setting is kept once for the mapper, but the gathering and fitting functions read it
    // from each cascade's record.
    for (S_DIRECTIONAL_BOUNDS& b : m_cascadeBounds)
        b.stabilize = stabilize;
    gatherCascades(m_casterList, m_casterCount);
    m_casterList = nullptr;
}

// Cuts the camera's depth range at the splits and gathers light-space bounds for each slice. It
// works on a copy of the camera, so m_viewBlock keeps its full range. Enabled bits are only added
// here, which is why resetBounds has to run first.
void CCascadeShadowMapper::gatherCascades(const Matrix4* casters, uint32_t casterCount) {
    S_CAMERA slice = m_viewBlock;
    float nearZ = m_viewBlock.nearPlane;
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        const float farZ = m_publication.splitDistances[i];
        // A cascade whose split is not beyond the previous one is never enabled.
        if (farZ > nearZ) {
            slice.nearPlane = nearZ;
            slice.farPlane = farZ;
            if (gatherDirectionalBounds(&m_cascadeBounds[i], &m_cascadeLightViews[i], slice, m_light.direction, casters,
                                        casterCount))
                m_enabledMask |= 1u << i;
        }
        // The maximum keeps the next slice from starting before a near plane that lies beyond this
        // split.
        nearZ = std::max(nearZ, farZ);
    }
}

// Walks the same slices as gatherCascades, so each record is fitted with the depth range it was
// gathered for. The two loops have to stay in step.
void CCascadeShadowMapper::fitCascades() {
    S_CAMERA slice = m_viewBlock;
    float nearZ = m_viewBlock.nearPlane;
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        const float farZ = m_publication.splitDistances[i];
        slice.nearPlane = nearZ;
        slice.farPlane = farZ;
        // An empty slice is skipped and keeps the matrix it already had.
        if (farZ > nearZ)
            fitDirectionalProjection(&m_cascadeBounds[i], &m_publication.viewProjections[i], &m_cascadeLightViews[i],
                                     m_publication.depthToLightZ[i], &slice);
        nearZ = std::max(nearZ, farZ);
    }
    if (m_cascadeCount > 0)
        m_viewProjection = m_publication.viewProjections[0];
    computeCascadeLookup(m_viewBlock.view);
}

// Prepares the rows a receiver uses to pick its cascade from a position in cascade 0's texture
// space, without needing the camera's view matrix.
void CCascadeShadowMapper::computeCascadeLookup(const Matrix4& view) {
    Matrix4 inverse;
    const float* split = m_publication.splitDistances;
    // If cascade 0's matrix has no inverse, the first row keeps its earlier value.
    if (Matrix4::inverse(&inverse, textureMatrix(m_publication.viewProjections[0]))) {
        // The view matrix's third column gives camera depth, here measured from the first split.
        // Multiplying by the inverse moves that formula into texture space, so with an affine
        // matrix the dot product with (x, y, z, 1) is positive beyond cascade 0.
        const float c[4] = {view.at(0, 2), view.at(1, 2), view.at(2, 2), view.at(3, 2) - split[0]};
        Vector4& lookup = m_publication.lookup[0];
        for (int k = 0; k < 4; ++k)
            lookup[k] = inverse.at(k, 0) * c[0] + inverse.at(k, 1) * c[1] + inverse.at(k, 2) * c[2] +
                        inverse.at(k, 3) * c[3];
    }
    // The other splits are measured from the first one as well: 10, 30, 70 and 150 give 20, 60 and
    // 140.
    m_publication.lookup[1] = Vector4(split[1] - split[0], split[2] - split[0], split[3] - split[0], 0.0f);
}

// The order matters: hits decide the content, content decides the cells, and the cell sizes go
// into the records before fitCascades uses them.
void CCascadeShadowMapper::computeMatrices() {
    m_contentMask = m_hitMask;
    // m_dirtyMask holds the cascades drawn last time, so the cells are laid out again only when a
    // different set has content.
    if (!m_keepRects && m_contentMask != m_dirtyMask) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_cascadeCount; ++i)
            n += (m_contentMask >> i) & 1u;
        computeCascadeRects(n);
    }
    if (m_keepRects || m_contentMask != m_dirtyMask) {
        for (uint32_t i = 0; i < kMaxCascades; ++i) {
            // The snap size is the whole cell with its border, the same area the viewport covers,
            // so texel steps match the map.
            m_cascadeBounds[i].snapTexelsX = m_rects[i].w + 2;
            m_cascadeBounds[i].snapTexelsY = m_rects[i].h + 2;
        }
        computeUvRects();
    }
    const int32_t stabilize = m_directional.stabilize != 0 ? 1 : 0;
    // Copied again so that a change made since gatherBounds still reaches the fit.
    for (S_DIRECTIONAL_BOUNDS& b : m_cascadeBounds)
        b.stabilize = stabilize;
    fitCascades();
}

// Serves both collecting and testing. With merge the accepted caster widens the cascade's bounds
// and is recorded as a hit; without it the mapper stays unchanged.
uint32_t CCascadeShadowMapper::cascadeHits(const Matrix4& box, bool merge) {
    uint32_t answer = 0;
    for (uint32_t i = 0; i < m_cascadeCount; ++i) {
        // A cascade that gathered no receivers cannot show a shadow, so its casters are not
        // examined.
        if (((m_enabledMask >> i) & 1u) == 0)
            continue;
        S_DIRECTIONAL_BOUNDS& b = m_cascadeBounds[i];
        S_AABB light;
        if (!directionalCasterAccepted(b, m_cascadeLightViews[i], box, &light))
            continue;
        if (merge) {
            // The box is aligned to the light's axes, so its two extreme corners are enough to
            // enclose it.
            extendAabbByPoint(&b.casterBounds, light.min);
            extendAabbByPoint(&b.casterBounds, light.max);
            m_lastCasterDepth[i] = light.min[2];
            b.hasCasters = 1;
        }
        answer |= 1u << i;
    }
    if (merge)
        m_hitMask |= answer;
    return answer;
}

// A plain function serves as the callback, so the mapper arrives as an argument. It has to be of
// this class, since the cast is unchecked.
uint32_t CCascadeShadowMapper::collectCascades(CShadowMapper* mapper, const Matrix4& box) {
    return static_cast<CCascadeShadowMapper*>(mapper)->cascadeHits(box, true);
}

uint32_t CCascadeShadowMapper::testCascades(CShadowMapper* mapper, const Matrix4& box) {
    return static_cast<CCascadeShadowMapper*>(mapper)->cascadeHits(box, false);
}

CShadowMapper::CasterCallback CCascadeShadowMapper::getCasterCollector(int32_t mode, IFrameAllocator*, uint32_t count) {
    // A null return tells the caller there is nothing to run over the casters, either because of
    // the fit mode or because there are none.
    if (mode != kFitDirectional || count == 0)
        return nullptr;
    if (m_enabledMask != 0)
        return collectCascades;
    // No cascade found receivers: the matrices are computed at once and nothing is collected.
    computeMatrices();
    return nullptr;
}

CShadowMapper::CasterCallback CCascadeShadowMapper::getCasterTester(int32_t mode) {
    return mode == kFitDirectional ? testCascades : nullptr;
}

Matrix4 CCascadeShadowMapper::getCascadeMatrix(uint32_t i) const {
    i &= 3;
    // With no content at all, the computed matrices are returned for all cascades. Once some
    // cascade has content, those without it give the sentinel: a mask of binary 001 yields it for
    // cascade 2.
    if (i == 0 || m_contentMask == 0 || ((m_contentMask >> i) & 1u))
        return m_publication.viewProjections[i];
    return zeroCascadeMatrix();
}

// ---- passes ----

bool CCascadeShadowMapper::beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t cascade) {
    // Opens the pass for one cascade. True means that casters can be drawn and endShadowPass has
    // to follow; false means there is nothing to draw for this cascade.
    if (context == nullptr || (m_contentMask == 0 && m_dirtyMask == 0) || cascade < 0 ||
        uint32_t(cascade) >= m_mapCount)
        return false;
    const uint32_t a = uint32_t(cascade);
    const uint32_t t = m_separateTargets ? a : 0u;
    CDX11Surface* map = m_targets[t] != nullptr ? m_targets[t]->getSurface(0) : nullptr;
    if (map == nullptr || CShaderStateManager::getInstance() == nullptr)
        return false;
    // These two flags decide who pushes and who pops: each cascade for itself, or the first and
    // last cascade under a single push.
    const bool first = !(m_singlePush && a > 0);
    bool last = !(m_singlePush && a + 1 != m_mapCount);
    const uint32_t bit = 1u << a;
    const bool clear = m_separateTargets ? (m_dirtyMask & bit) != 0 : (a == 0 && m_dirtyMask != 0);
    const bool content = (m_contentMask & bit) != 0;
    const uint32_t others = ((1u << m_mapCount) - 1) & ~bit;
    // A map drawn now has to be cleared before its next use, so its bit is set again; a map
    // without content loses its bit once it has been cleared.
    m_dirtyMask = (content ? bit : 0u) | (m_dirtyMask & others);
    // With three cascades under a single push and only bits 0 and 1 dirty, cascade 1 empties the
    // mask. Cascade 2 is then turned away at entry, so cascade 1 has to pop.
    if (m_contentMask == 0 && m_dirtyMask == 0)
        last = true;
    if (first == last && !clear && !content)
        return false;
    // Direct3D 11 unbinds a texture from shader input when it becomes a target, so the pixel slots
    // are released beforehand.
    for (uint32_t slot = 0; slot < uint32_t(CDX11SynergisticGraphicsContext::kPixelSlots); ++slot)
        context->setPixelTexture(slot, nullptr);
    CDX11Surface* list[kMaxExtraTargets] = {};
    const uint32_t entries = buildColorList(t, list);
    // Kept for endShadowPass, which has to restore the state of as many targets as were pushed
    // here.
    m_passEntries = entries;
    // Uses the depth scale that fitCascades stored for this cascade, so the bias follows each
    // cascade's own depth range.
    applyAutomaticBias(m_publication.depthToLightZ[a][0][2]);
    if (first) {
        bool pushed;
        // A depth map goes in the depth slot, with colour targets beside it if there are some.
        // Without them only depth is pushed, and the colour flag is removed from the clear.
        if (m_isDepthTarget)
            pushed = entries > 0 ? context->pushRenderTargets(list, map, entries, true, clear ? m_clearFlags : 0u, 0,
                                                              1.0f, 0)
                                 : context->pushDepthTarget(map, true,
                                                            clear ? (m_clearFlags & ~uint32_t(CLEAR_COLOR)) : 0u, 1.0f, 0);
        else
            pushed = context->pushRenderTargets(list, m_companions[t] != nullptr ? m_companions[t]->getSurface(0) : nullptr,
                                                entries, true, clear ? m_clearFlags : 0u, 0xFFFFFF, 1.0f, 0);
        if (!pushed)
            return false;
    }
    if (!content) {
        // One bit per colour target is popped, so two entries give 3, with the depth flag added
        // for a depth map.
        if (last)
            context->popRenderTargets(((1u << entries) - 1) | m_popFlags | (m_isDepthTarget ? kDepthPopFlag : 0u));
        return false;
    }
    // Taken only once drawing is certain, because the earlier returns are not followed by the
    // restore in endShadowPass.
    savePassState(context, entries);
    const S_CASCADE_RECT& r = m_rects[a];
    S_VIEWPORT viewport = context->getViewport();
    viewport.x = r.x - 1;
    viewport.y = r.y - 1;
    viewport.width = r.w + 2;
    viewport.height = r.h + 2;
    context->setViewport(viewport);
    S_SURFACE_VIEWPORT scissor = {r.x, r.y, r.w, r.h};
    // Only the scissor grows; the viewport keeps its size, so the extra rows fall in the border.
    // For a middle cascade, y = 1 and height 1022 become 0 and 1024.
    if (m_separateTargets) {
        // Neighbouring cascades overlap by one row so their seams are drawn.
        if (a > 0) {
            scissor.y -= 1;
            scissor.height += 1;
        }
        if (a + 1 < m_mapCount)
            scissor.height += 1;
    }
    context->setScissorRect(scissor);
    context->setScissorEnable(true);
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    if (CShaderParamBlock* transform = manager->getBlock(CShaderStateManager::BLOCK_TRANSFORM))
        transform->setMatrix(CShaderStateManager::ROW_W2P, m_publication.viewProjections[a].raw());
    m_currentCascade = int16_t(a);
    return true;
}

void CCascadeShadowMapper::endShadowPass(CDX11SynergisticGraphicsContext* context) {
    // The pass replaced the world-to-projection row with the cascade's matrix; the camera's matrix
    // returns even without a context.
    if (CShaderStateManager* manager = CShaderStateManager::getInstance())
        if (CShaderParamBlock* transform = manager->getBlock(CShaderStateManager::BLOCK_TRANSFORM))
            transform->setMatrix(CShaderStateManager::ROW_W2P, m_viewBlock.viewProjection.raw());
    if (context != nullptr) {
        restorePassState(context, m_passEntries);
        context->setScissorEnable(false);
        // Reads m_currentCascade, so it has to run before that is set to -1. If the last cascade
        // has no content, beginShadowPass does this pop instead.
        if (!m_singlePush || uint32_t(m_currentCascade + 1) == m_mapCount)
            context->popRenderTargets(passPopFlags());
    }
    m_currentCascade = -1;
}

// ---- receivers ----

void CCascadeShadowMapper::setupReceiverShader(CShader* shader) {
    if (m_separateTargets) {
        for (uint32_t i = 0; i < kMaxCascades; ++i) {
            const CDX11Texture* sized = i < m_mapCount ? m_targets[i] : nullptr;
            // Missing targets get zero rows, so the arrays hold no sizes left over from earlier
            // targets.
            if (sized == nullptr) {
                m_publication.texelSizes[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
                m_publication.texelOffsets[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
                continue;
            }
            const float w = float(sized->getWidth());
            const float h = float(sized->getHeight());
            // For a 1024-texel side this gives 1/1024 and 1024; the offset row below starts at
            // -1.5/1024 with a step of 2/1024.
            m_publication.texelSizes[i] = Vector4(1.0f / w, 1.0f / h, w, h);
            m_publication.texelOffsets[i] = Vector4(-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h);
        }
        writeRowArray("scSMD", m_publication.texelSizes[0].raw(), kMaxCascades, m_mapCount);
        writeRowArray("scSM2D", m_publication.texelOffsets[0].raw(), kMaxCascades, m_mapCount);
    } else {
        writeTexelRows(m_targets[0], "scSM", "scSM2");
    }
    Matrix4 textures[kMaxCascades];
    // Cascades without content publish the sentinel; cascade 0 publishes its real matrix
    // regardless.
    for (uint32_t i = 0; i < m_mapCount; ++i)
        textures[i] = i == 0 || ((m_contentMask >> i) & 1u) ? textureMatrix(m_publication.viewProjections[i])
                                                             : zeroCascadeMatrix();
    publishTextureMatrices(textures, m_mapCount);
    writeRow("vS2VZ", m_publication.lookup[0].raw());
    const int32_t* record = shader != nullptr ? shader->getLightConfiguration() : nullptr;
    // The rows above do not depend on the shader; those below are chosen by its light
    // configuration, so a shader without one ends here.
    if (record == nullptr)
        return;
    const uint32_t h = cascadeCountForKind(record[9]);
    const int32_t k = record[8];
    // Two cascades need only the first split, which the row above already subtracts; the further
    // splits matter from the third cascade on.
    if (h > 2)
        writeRow("vSMDF", m_publication.lookup[1].raw());
    writeRowArray("vSMOf", m_publication.uvRects[0].raw(), kMaxCascades, m_mapCount);
    if (k == 9) {
        // Each cascade takes two rows, so both the capacity and the count are doubled.
        writeRowArray("vS2LZ", m_publication.depthToLightZ[0][0].raw(), 2 * kMaxCascades, 2 * m_mapCount);
        writeFloatRow("fLSize", getSoftShadowScale());
    } else if (k > 3) {
        for (uint32_t i = 0; i < m_mapCount; ++i) {
            // Each cascade gets a pair of rows, the two light tangents in its own texture space,
            // at 2i and 2i + 1.
            Matrix4::transformVector4(&m_publication.lightPlanes[2 * i], textures[i], m_lightTangentU);
            Matrix4::transformVector4(&m_publication.lightPlanes[2 * i + 1], textures[i], m_lightTangentV);
        }
        uint32_t used = 2 * h;
        if (k == 8) {
            // The third group starts after the pairs of the h sampled cascades. With h = 4 it
            // fills rows 8 to 11, and the bound of 12 keeps other combinations inside the array.
            for (uint32_t i = 0; i < m_mapCount && 2 * h + i < 12; ++i) {
                Matrix4 inverse;
                Vector4& plane = m_publication.lightPlanes[2 * h + i];
                if (Matrix4::inverse(&inverse, textures[i])) {
                    // Planes transform by the inverse transpose of the matrix that transforms
                    // points, unlike the tangents above.
                    Matrix4 inverseTranspose;
                    Matrix4::transpose(&inverseTranspose, inverse);
                    Matrix4::transformVector4(&plane, inverseTranspose, m_lightAxis);
                }
                // Replaces the transformed fourth component, so it is set even when the matrix has
                // no inverse.
                plane[3] = m_farValue;
            }
            used = std::min(3 * h, 12u);
            writeIntRow("nSSLoop", m_softSampleCount);
            // Sampler kind 2 filters the soft shadow through the auxiliary texture.
            if (record[10] == 2)
                bindAuxiliaryTexture(shader->getContext());
        }
        writeRowArray("vLPlane", m_publication.lightPlanes[0].raw(), 12, std::min(used, 12u));
        // Within this branch the bit is set for kinds 4 to 7 but not for 8. The third value of the
        // row is read back and kept; a radius of 8 gives 0.25 for the first two.
        if ((k & 4) != 0) {
            const float jitter[4] = {m_jitterRadius / 32.0f, m_jitterRadius / 32.0f, readGeneralRow("jitter")[2], 1.0f};
            writeRow("jitter", jitter);
        }
    }
    // A shader applied again after its first set-up takes the rows at once.
    if ((shader->getFlags() & CShader::FLAG_SHADOW_TEXTURES) != 0 && shader->getStateManager() != nullptr)
        shader->getStateManager()->commit();
}

} // namespace vxgl
