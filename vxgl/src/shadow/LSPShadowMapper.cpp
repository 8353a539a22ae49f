// The light-space perspective shadow mapper: the per-frame warp decision and the slots of the base
// mapper filled with the warp's preparation, collectors, testers and final matrix.
#include "vxgl/shadow/LSPShadowMapper.h"

#include <algorithm>
#include <cstdint>

#include "vxgl/memory/FrameAllocator.h"

namespace vxgl {

// Gives null when there is no allocator, no caster or no memory; getCasterCollector then hands out
// no collector.
Vector4* reserveCasterPoints(IFrameAllocator* frame, uint64_t casters) {
    if (frame == nullptr || casters == 0)
        return nullptr;
    // The 15 spare bytes leave room to round the address up to a multiple of 16: a block at 0x1009
    // yields 0x1010.
    void* block = frame->allocateFrameBlock(size_t(casters * S_LSP_STATE::kPointsPerCaster * sizeof(Vector4) + 15));
    if (block == nullptr)
        return nullptr;
    return reinterpret_cast<Vector4*>((reinterpret_cast<uintptr_t>(block) + 15) & ~uintptr_t(15));
}

bool lspCollectCasterAabb(S_LSP_STATE* state, const Matrix4& casterBox, float* nearestDepth) {
    S_AABB box;
    if (!lspTestCasterAabb(*state, &box, casterBox))
        return false;
    // The box is already in light space, so merging its two extreme corners is enough.
    extendAabbByPoint(&state->casterBounds, box.min);
    extendAabbByPoint(&state->casterBounds, box.max);
    if (nearestDepth != nullptr)
        *nearestDepth = box.min[2];
    // The stable fit takes its near plane from this minimum, since its box comes from the
    // receivers alone.
    if (state->settings->stableFit != 0)
        state->minCasterDepth = std::min(state->minCasterDepth, box.min[2]);
    state->hasCasters = 1;
    return true;
}

CLSPShadowMapper::CLSPShadowMapper() { initLspState(&m_lspState, &m_viewBlock, &m_lspSettings); }

void CLSPShadowMapper::gatherBounds() {
    const Vector4 v = lspViewDirection(m_viewBlock);
    // decideWarp writes the warped flag that the branch below, getCasterCollector and
    // getCasterTester read, so it has to run first.
    const float c = decideWarp(&m_lspSettings, v, m_light.direction);
    if (m_lspSettings.warped != 0) {
        lspSetupWarpedView(&m_lspState, v, c, m_light.direction);
        lspPrepareWarped(&m_lspState, m_casterList, m_casterCount);
    } else {
        lspSetupUniformView(&m_lspState, v, m_light.direction);
        lspPrepareUniform(&m_lspState, m_casterList, m_casterCount);
    }
    m_lightView = m_lspState.lightView;
    // The count keeps its value; the preparation loops check the pointer, so a null list counts as
    // empty.
    m_casterList = nullptr;
}

void CLSPShadowMapper::computeMatrices() {
    lspComputeMatrix(&m_lspState, &m_viewProjection);
    // The uniform fit and the warps can move the light view while building the matrix, so the copy
    // made in gatherBounds has to be renewed.
    m_lightView = m_lspState.lightView;
    m_casterList = nullptr;
    m_contentMask = uint32_t(m_lspState.hasCasters);
    m_depthToLightZDirty = true;
}

CShadowMapper::CasterCallback CLSPShadowMapper::getCasterCollector(int32_t mode, IFrameAllocator* frame,
                                                                   uint32_t count) {
    if (mode != kFitDirectional || count == 0)
        return nullptr;
    // Without receivers there is nothing to collect casters for, so the matrix is finished at once
    // and no collector is returned.
    if (m_lspState.hasReceivers == 0) {
        computeMatrices();
        return nullptr;
    }
    if (m_lspSettings.warped == 0)
        return collectAabb;
    Vector4* points = reserveCasterPoints(frame, count);
    if (points == nullptr)
        return nullptr;
    m_lspState.casterPoints = points;
    m_lspState.casterPointCount = 0;
    // This must match the count used for the reservation, because warpKeepPoints relies on it to
    // stay within the block.
    m_lspState.casterPointCapacity = S_LSP_STATE::kPointsPerCaster * count;
    // The simple warp reads the weight sums; the focused warp moves the points and weighs them
    // afresh, so the plain collector will do.
    return m_lspSettings.collectorKind < 2 ? collectWeighted : collectPlain;
}

CShadowMapper::CasterCallback CLSPShadowMapper::getCasterTester(int32_t mode) {
    if (mode != kFitDirectional)
        return nullptr;
    return m_lspSettings.warped != 0 ? testClipped : testAabb;
}

bool CLSPShadowMapper::resetBounds() {
    if (m_fitMode != kFitDirectional)
        return false;
    return resetLspState(&m_lspState);
}

uint32_t CLSPShadowMapper::collectWeighted(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CLSPShadowMapper*>(mapper);
    return lspCollectCasterWeighted(&self->m_lspState, box, &self->m_lastCasterDepth[0]) ? 1u : 0u;
}

uint32_t CLSPShadowMapper::collectPlain(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CLSPShadowMapper*>(mapper);
    return lspCollectCaster(&self->m_lspState, box, &self->m_lastCasterDepth[0]) ? 1u : 0u;
}

uint32_t CLSPShadowMapper::collectAabb(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CLSPShadowMapper*>(mapper);
    return lspCollectCasterAabb(&self->m_lspState, box, &self->m_lastCasterDepth[0]) ? 1u : 0u;
}

uint32_t CLSPShadowMapper::testClipped(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CLSPShadowMapper*>(mapper);
    S_CLIP_POINTS points;
    // lspClipCasterBox extends this box instead of replacing it, so it must start empty. Both
    // results are dropped and the state stays unchanged.
    S_AABB clipped = emptyAabb();
    return lspClipCasterBox(self->m_lspState, &points, &clipped, box) ? 1u : 0u;
}

uint32_t CLSPShadowMapper::testAabb(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CLSPShadowMapper*>(mapper);
    S_AABB light;
    return lspTestCasterAabb(self->m_lspState, &light, box) ? 1u : 0u;
}

} // namespace vxgl
