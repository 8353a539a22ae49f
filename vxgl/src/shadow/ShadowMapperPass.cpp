// The shadow mapper's passes into its targets (clearing, depth bias, alpha test, the scissor inside
// the outer texel ring) and the rows it publishes to the shaders that receive its shadows.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

constexpr uint32_t kAlphaCompareGreaterEqual = 4;
constexpr uint32_t kWhite = 0xFFFFFF;

// Returns null when the state manager does not exist, which lets the row writers and the
// destructor run without one.
CShaderParamBlock* stateBlock(int block) {
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    return manager != nullptr ? manager->getBlock(block) : nullptr;
}

// A row without storage counts as different, so its first value gets written. The comparison is
// exact, and a NaN among the values makes the row differ each time.
bool vectorDiffers(const CShaderParamBlock& block, uint32_t row, const float* values) {
    const float* current = reinterpret_cast<const float*>(block.row(row).elements());
    return current == nullptr || !std::equal(values, values + 4, current);
}

} // namespace

// Passes can nest. The outermost call does the real set-up for its face, and inner calls just
// raise the count, so their face has no effect. When set-up fails neither the count nor a
// reference is taken, and there is no pass to end.
bool CShadowMapper::beginPass(CDX11SynergisticGraphicsContext* context, int32_t face) {
    if (m_passNesting == 0 && !beginShadowPass(context, face))
        return false;
    ++m_passNesting;
    m_active = this;
    // Each open pass holds the mapper: a release while it draws does not free it under the pass.
    addRef();
    return true;
}

void CShadowMapper::endPass(CDX11SynergisticGraphicsContext* context) {
    // A call without an open pass returns here, before it could release a reference that beginPass
    // did not take.
    if (m_passNesting == 0)
        return;
    if (--m_passNesting == 0) {
        endShadowPass(context);
        m_active = nullptr;
    }
    // Last: the pass's reference may be the final one.
    release();
}

// Picks the surface to draw into. A negative slice means surface 0; otherwise the slice surfaces
// follow the first group in groups of one mip chain. With 4 mips, slice 2 is surface 4 * (1 + 2) =
// 12. A texture without slice surfaces, or a slice past its end, gives null.
CDX11Surface* CShadowMapper::faceSurface(CDX11Texture* target) const {
    if (target == nullptr)
        return nullptr;
    if (m_targetSlice < 0)
        return target->getSurface(0);
    if (!target->hasSliceSurfaces() || uint32_t(m_targetSlice) >= target->getArraySize())
        return nullptr;
    return target->getSurface(target->getMipCount() * (1 + uint32_t(m_targetSlice)));
}

// Entry 0 is the map itself for a colour target, or the companion for a depth target that has one,
// and the extras follow. A depth map with neither gives zero entries. An extra without a usable
// surface stays as a null entry so that the following ones keep their positions.
uint32_t CShadowMapper::buildColorList(uint32_t face, CDX11Surface* list[kMaxExtraTargets]) const {
    uint32_t entries = 0;
    if (m_isDepthTarget) {
        if (m_companions[face] != nullptr)
            list[entries++] = m_companions[face]->getSurface(0);
    } else {
        list[entries++] = faceSurface(m_targets[face]);
    }
    for (uint32_t i = 0; i < m_extraTargetCount && entries < kMaxExtraTargets; ++i)
        list[entries++] = faceSurface(m_extraTargets[i]);
    return entries;
}

void CShadowMapper::applyAutomaticBias(float depthScale) {
    // Written as a negation so that a NaN distance is rejected along with zero and negative ones.
    // A depth scale of zero is refused because it is the divisor below.
    if (!(m_biasDistance > 0.0f) || isShadowZero(depthScale) || m_parameterTable == nullptr ||
        m_parameterTable->rowCount == 0)
        return;
    const float* row = biasRow();
    // Converts the distance into map depth and uses the constant bias as the floor. With distance
    // 2, scale -100 and constant 0.01 the result is max(0.01, 0.02) = 0.02. Starting from the
    // member and not from the row keeps repeated passes from adding up.
    const float y = std::max(m_constantBias, -(m_biasDistance / depthScale));
    if (row[1] != y) {
        const float values[4] = {row[0], y, row[2], row[3]};
        m_parameterTable->setVector4(0, values);
    }
}

void CShadowMapper::savePassState(CDX11SynergisticGraphicsContext* context, uint32_t entries) {
    const auto& cache = context->getRecordCache();
    // At least one mask is saved, because a depth pass without colour entries still switches off
    // the writes of target 0 further down.
    const uint32_t masks = std::max(entries, 1u);
    for (uint32_t i = 0; i < masks && i < kMaxExtraTargets; ++i)
        m_savedColorMask[i] = cache.writeMask[i];
    // A colour map changes nothing but the write masks, so bias and alpha test are neither saved
    // nor touched, and restorePassState stops at the same point.
    if (!m_isDepthTarget) {
        for (uint32_t i = 0; i < entries; ++i)
            context->setColorWriteMask(i, true, true, true, true);
        return;
    }
    m_savedBias = cache.depthBiasValue;
    m_savedSlope = cache.depthBiasSlope;
    m_savedBiasEnable = cache.depthBias;
    m_savedAlphaTest = cache.alphaTest;
    m_savedAlphaFunc = cache.alphaFunc;
    m_savedAlphaReference = cache.alphaReference;
    const float* row = biasRow();
    context->setDepthBiasEnable(true);
    context->setDepthBias(row[1], 2.0f * row[0]);
    context->setAlphaTestFunc(kAlphaCompareGreaterEqual, uint32_t(int32_t(row[3] * 255.0f)));
    if (m_extraTargetCount > 0) {
        for (uint32_t i = 0; i < entries; ++i)
            context->setColorWriteMask(i, true, true, true, true);
    } else {
        // A depth pass without extra targets needs no colour output, even if a companion is bound.
        context->setColorWriteMask(0, false, false, false, false);
    }
}

void CShadowMapper::restorePassState(CDX11SynergisticGraphicsContext* context, uint32_t entries) {
    const uint32_t masks = std::max(entries, 1u);
    for (uint32_t i = 0; i < masks && i < kMaxExtraTargets; ++i) {
        const uint32_t m = m_savedColorMask[i];
        // The saved mask holds one bit per channel, lowest first: 7 switches the first three on
        // and the fourth off.
        context->setColorWriteMask(i, m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
    }
    // Bias and alpha state were saved for depth targets alone, so for a colour map the members
    // hold nothing from this pass.
    if (!m_isDepthTarget)
        return;
    context->setDepthBias(m_savedBias, m_savedSlope);
    context->setDepthBiasEnable(m_savedBiasEnable);
    context->setAlphaTestFunc(m_savedAlphaFunc, m_savedAlphaReference);
}

bool CShadowMapper::beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t face) {
    if (context == nullptr || face < 0 || uint32_t(face) >= m_mapCount || m_targets[face] == nullptr ||
        CShaderStateManager::getInstance() == nullptr)
        return false;
    CDX11Surface* map = faceSurface(m_targets[face]);
    if (map == nullptr)
        return false;
    const uint32_t bit = 1u << face;
    const bool dirty = (m_dirtyMask & bit) != 0;
    const bool content = (m_contentMask & bit) != 0;
    // A map that will receive casters stays dirty, since it must be cleared before its next use. A
    // map without casters is cleared once and its bit drops: dirty with no content clears now, and
    // the following pass finds both bits at zero and returns early.
    m_dirtyMask = (m_dirtyMask & ~bit) | (content ? bit : 0u);
    if (!dirty && !content)
        return false;
    // Direct3D 11 does not allow a texture to be read and written at the same time. A map still
    // bound for sampling from the previous scene has to leave the pixel slots before it becomes a
    // target.
    for (uint32_t slot = 0; slot < uint32_t(CDX11SynergisticGraphicsContext::kPixelSlots); ++slot)
        context->setPixelTexture(slot, nullptr);
    CDX11Surface* list[kMaxExtraTargets] = {};
    const uint32_t entries = buildColorList(uint32_t(face), list);
    // This must run before savePassState, which reads the bias row to set the raster state.
    applyAutomaticBias(m_depthToLightZ[0][2]);
    // endShadowPass needs the same count to restore exactly the masks saved here, even if the
    // extra targets change during the pass.
    m_passEntries = entries;
    bool pushed;
    if (m_isDepthTarget) {
        // With colour entries the map is pushed as the depth surface of a whole set. Alone it goes
        // through the depth push, where the colour clear flag is removed because there is no
        // colour target. Depth clears to 1.0, the farthest value.
        pushed = entries > 0 ? context->pushRenderTargets(list, map, entries, true, dirty ? m_clearFlags : 0u, 0, 1.0f, 0)
                             : context->pushDepthTarget(map, true, dirty ? (m_clearFlags & ~uint32_t(CLEAR_COLOR)) : 0u,
                                                        1.0f, 0);
        if (!pushed)
            return false;
        // The push was needed just for its clear. With no casters the targets are popped again,
        // and false tells the caller that there is nothing to draw and no pass to end.
        if (!content) {
            context->popRenderTargets(((1u << entries) - 1) | m_popFlags | kDepthPopFlag);
            return false;
        }
    } else {
        // A colour map has no depth of its own, so its companion supplies the depth surface for
        // the pass, if there is one.
        CDX11Surface* depth = m_companions[face] != nullptr ? m_companions[face]->getSurface(0) : nullptr;
        uint32_t clearFlags = dirty ? m_clearFlags : 0u;
        // One clear colour serves a whole set, but the map clears to white (farthest) and the
        // extra targets to zero: each entry is cleared alone, the set then only clears depth.
        if (entries >= 2 && (clearFlags & CLEAR_COLOR) != 0) {
            for (uint32_t i = 0; i < entries; ++i) {
                if (list[i] != nullptr && context->pushColorTargets(&list[i], 1, true, 1u, i == 0 ? kWhite : 0u))
                    context->popRenderTargets(1u);
            }
            // Without this the shared clear below would paint the extra targets white again.
            clearFlags &= ~uint32_t(CLEAR_COLOR);
        }
        pushed = context->pushRenderTargets(list, depth, entries, true, clearFlags, kWhite, 1.0f, 0);
        if (!pushed)
            return false;
        if (!content) {
            context->popRenderTargets(((1u << entries) - 1) | m_popFlags);
            return false;
        }
    }
    savePassState(context, entries);
    // The outermost texel ring is never drawn, so clamped lookups at the edge read a cleared map.
    context->setScissorEnable(true);
    context->setScissorRect({1, 1, map->getWidth() - 2, map->getHeight() - 2});
    // Caster shaders take their world-to-projection matrix from this shared row, so it holds the
    // light's matrix during the pass. endShadowPass puts the camera's back.
    if (CShaderParamBlock* transform = stateBlock(CShaderStateManager::BLOCK_TRANSFORM))
        transform->setMatrix(CShaderStateManager::ROW_W2P, m_viewProjection.raw());
    return true;
}

// Builds the mask of targets to pop. A colour map with two extras gives (1 << 3) - 1 = 7, while a
// depth map with two extras gives the depth flag plus 3.
uint32_t CShadowMapper::passPopFlags() const {
    uint32_t flags = m_isDepthTarget ? kDepthPopFlag : 1u;
    if (m_extraTargetCount > 0)
        flags |= (1u << std::min(m_extraTargetCount + (m_isDepthTarget ? 0u : 1u), kMaxExtraTargets)) - 1;
    return flags | m_popFlags;
}

void CShadowMapper::endShadowPass(CDX11SynergisticGraphicsContext* context) {
    // The camera matrix is restored ahead of the null check, so it returns to the shared row even
    // without a context.
    if (CShaderParamBlock* transform = stateBlock(CShaderStateManager::BLOCK_TRANSFORM))
        transform->setMatrix(CShaderStateManager::ROW_W2P, m_viewBlock.viewProjection.raw());
    if (context == nullptr)
        return;
    // The raster and blend state goes back before the pop, while the entries of this pass are
    // still the bound ones.
    restorePassState(context, m_passEntries);
    context->setScissorEnable(false);
    context->popRenderTargets(passPopFlags());
}

// ---- receivers ----

void CShadowMapper::writeRow(const char* name, const float* values) {
    CShaderParamBlock* general = stateBlock(CShaderStateManager::BLOCK_GENERAL);
    if (general == nullptr)
        return;
    const int32_t row = general->findRow(name);
    // A block without a row of this name is passed over, and a row that already holds the values
    // is not written again.
    if (row >= 0 && vectorDiffers(*general, uint32_t(row), values))
        general->setVector4(uint32_t(row), values);
}

// Points an array row at storage owned by the caller, so the storage must stay alive as long as
// the row refers to it. The storage and its capacity are attached when they change; on other calls
// it is enough to mark the first count elements dirty, because the data is read in place.
void CShadowMapper::bindRowArray(int blockIndex, const char* name, void* storage, uint32_t capacity,
                                 uint32_t elementBytes, uint32_t count) {
    CShaderParamBlock* block = stateBlock(blockIndex);
    if (block == nullptr)
        return;
    const int32_t row = block->findRow(name);
    if (row < 0)
        return;
    S_PARAM_ROW& r = block->row(uint32_t(row));
    // The row may have been taken over by another mapper since the last call, or be bound with
    // fewer elements, and in both cases it is attached again.
    if (r.storage() != storage || r.elementCount < capacity) {
        if (!block->bindArraySource(uint32_t(row), storage, capacity * elementBytes))
            return;
        // Each block and row pair gets one record, which unbindReceiverRows uses later. A pair
        // already recorded has its storage address replaced instead of being added twice.
        bool known = false;
        for (uint32_t i = 0; i < m_boundRowCount; ++i)
            known = known || (m_boundRows[i].block == blockIndex && m_boundRows[i].row == row);
        if (!known && m_boundRowCount < std::size(m_boundRows))
            m_boundRows[m_boundRowCount++] = {blockIndex, row, storage};
        for (uint32_t i = 0; i < m_boundRowCount; ++i)
            if (m_boundRows[i].block == blockIndex && m_boundRows[i].row == row)
                m_boundRows[i].storage = storage;
    }
    block->markRangeDirty(uint32_t(row), 0, count);
}

void CShadowMapper::unbindReceiverRows() {
    for (uint32_t i = 0; i < m_boundRowCount; ++i) {
        CShaderParamBlock* block = stateBlock(m_boundRows[i].block);
        // The row is detached only while it still points at this mapper's storage. Another mapper
        // may have bound its own array since, and that binding must survive.
        if (block != nullptr && block->row(uint32_t(m_boundRows[i].row)).storage() == m_boundRows[i].storage)
            block->bindArraySource(uint32_t(m_boundRows[i].row), nullptr, 0);
    }
    m_boundRowCount = 0;
}

void CShadowMapper::writeFloatRow(const char* name, float value) {
    CShaderParamBlock* general = stateBlock(CShaderStateManager::BLOCK_GENERAL);
    if (general == nullptr)
        return;
    const int32_t row = general->findRow(name);
    if (row < 0)
        return;
    const float* current = reinterpret_cast<const float*>(general->row(uint32_t(row)).elements());
    // Skips the write when the value is already there, which spares the block a needless change.
    if (current == nullptr || *current != value)
        general->setFloat(uint32_t(row), value);
}

// Returns a copy, or four zeros if the manager, the row or its storage is missing.
// setupReceiverShader uses it to keep the components it does not set itself.
Vector4 CShadowMapper::readGeneralRow(const char* name) {
    CShaderParamBlock* general = stateBlock(CShaderStateManager::BLOCK_GENERAL);
    const int32_t row = general != nullptr ? general->findRow(name) : -1;
    if (row < 0)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const float* current = reinterpret_cast<const float*>(general->row(uint32_t(row)).elements());
    return current != nullptr ? Vector4(current[0], current[1], current[2], current[3]) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void CShadowMapper::publishTextureMatrices(const Matrix4* matrices, uint32_t count) {
    count = std::min(count, kMaxShadowTextures);
    // The matrices are copied into members because the row refers to the storage directly, and the
    // caller's matrix may be a local, as in setupReceiverShader.
    std::copy_n(matrices, count, m_receiverTextures);
    bindRowArray(CShaderStateManager::BLOCK_TRANSFORM, "mW2S", m_receiverTextures, kMaxShadowTextures, 64, count);
    // The view-to-shadow matrices: the inverse camera view followed by each texture matrix.
    Matrix4 inverseView;
    // A camera view without an inverse leaves the view-to-shadow row as it was. The
    // world-to-shadow row has been published by then.
    if (!Matrix4::inverse(&inverseView, m_viewBlock.view))
        return;
    // Vectors are rows here, so the left factor applies first: from view space to the world, then
    // from the world into the shadow texture.
    for (uint32_t i = 0; i < count; ++i)
        Matrix4::multiply(&m_receiverViewToShadow[i], inverseView, matrices[i]);
    bindRowArray(CShaderStateManager::BLOCK_TRANSFORM, "mP2S", m_receiverViewToShadow, kMaxShadowTextures, 64, count);
}

void CShadowMapper::writeTexelRows(const CDX11Texture* sized, const char* sizeRow, const char* offsetRow) {
    if (sized == nullptr)
        return;
    const float w = float(sized->getWidth());
    const float h = float(sized->getHeight());
    // For a map 1000 texels wide the x and z parts are 0.001 and 1000 in the size row, and -0.0015
    // and 0.002 in the offset row, which are -1.5 and 2 texels.
    const float size[4] = {1.0f / w, 1.0f / h, w, h};
    const float offset[4] = {-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h};
    writeRow(sizeRow, size);
    writeRow(offsetRow, offset);
}

void CShadowMapper::writeIntRow(const char* name, int32_t value) {
    CShaderParamBlock* general = stateBlock(CShaderStateManager::BLOCK_GENERAL);
    if (general == nullptr)
        return;
    const int32_t row = general->findRow(name);
    if (row < 0)
        return;
    const int32_t* current = reinterpret_cast<const int32_t*>(general->row(uint32_t(row)).elements());
    if (current == nullptr || *current != value)
        general->setInt(uint32_t(row), value);
}

// Publishes what a shader needs to receive this mapper's shadows. Texel sizes and matrices go out
// in every case, even for a null shader. The light configuration then decides about the soft
// shadow rows: entry 8 selects light planes for 4 and above except 9, and depth rows for 9.
void CShadowMapper::setupReceiverShader(CShader* shader) {
    writeTexelRows(m_targets[0], "scSM", "scSM2");
    const Matrix4 t = textureMatrix(m_viewProjection);
    publishTextureMatrices(&t, 1);
    const int32_t* record = shader != nullptr ? shader->getLightConfiguration() : nullptr;
    if (record == nullptr)
        return;
    const int32_t k = record[8];
    if (k >= 4 && k != 9) {
        // The tangents carry w = 0, so the translation of the texture matrix does not shift them,
        // and they arrive as directions in texture space scaled by the light size.
        Matrix4::transformVector4(&m_lightPlanes[0], t, m_lightTangentU);
        Matrix4::transformVector4(&m_lightPlanes[1], t, m_lightTangentV);
        uint32_t planes = 2;
        Vector4 jitter = readGeneralRow("jitter");
        // A radius of 8 gives 0.25 in x and y. Z is kept from the row's present value.
        if ((k & 4) != 0)
            jitter = Vector4(m_jitterRadius / 32.0f, m_jitterRadius / 32.0f, jitter[2], 1.0f);
        if (k == 8) {
            Matrix4 inverse;
            if (Matrix4::inverse(&inverse, t)) {
                Matrix4 inverseTranspose;
                Matrix4::transpose(&inverseTranspose, inverse);
                // The axis acts as a plane normal here, and planes transform by the inverse
                // transpose where points use the matrix itself.
                Matrix4::transformVector4(&m_lightPlanes[2], inverseTranspose, m_lightAxis);
            }
            // A spot light's far plane comes from its depth rows.
            if (m_fitMode == kFitSpot)
                m_lightPlanes[2] = m_depthToLightZ[1];
            else
                m_lightPlanes[2][3] = m_farValue;
            planes = 3;
            writeIntRow("nSSLoop", m_softSampleCount);
            // Sampler kind 2 filters the soft shadow through the auxiliary texture.
            if (record[10] == 2)
                bindAuxiliaryTexture(shader->getContext());
            // Kind 8 does not have bit 4 set, so its jitter row carries the light axis in texture
            // space instead of a radius.
            Matrix4::transformVector4(&jitter, t, m_lightAxis);
        }
        // The row is sized for three planes in both cases, while the last argument counts the
        // filled ones: two, or three for kind 8.
        writeRowArray("vLPlane", m_lightPlanes[0].raw(), 3, planes);
        if ((k & 4) != 0 || k == 8)
            writeRow("jitter", jitter.raw());
    } else if (k == 9) {
        // The depth rows need a matrix inverse, so they are worked out on first use and reused by
        // later shaders until the flag is raised again.
        if (m_depthToLightZDirty) {
            computeDepthToLightZ(m_depthToLightZ, t);
            m_depthToLightZDirty = false;
        }
        writeRowArray("vS2LZ", m_depthToLightZ[0].raw(), 2, 2);
        writeFloatRow("fLSize", getSoftShadowScale());
    }
    // A shader applied again after its first set-up takes the rows at once.
    if ((shader->getFlags() & CShader::FLAG_SHADOW_TEXTURES) != 0 && shader->getStateManager() != nullptr)
        shader->getStateManager()->commit();
}

} // namespace vxgl
