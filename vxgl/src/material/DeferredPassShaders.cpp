// The indirect-light write, the scene voxeliser and the cluster light-count debug view.
#include "vxgl/material/DeferredPassShaders.h"

#include <algorithm>
#include <cstring>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

namespace vxgl {

namespace {

constexpr uint8_t kVoxelStageGeometry = 0x10;
constexpr float kSmallestSpan = 1.1920929e-5f;

const S_PARAM_ROW_DESC kWriteIndirectRows[] = {
    {"mP2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"vAmdLerpParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};
// The 3 beside gridW2P stands for the three 64-byte matrices kept one after another in m_grid, and
// the 3 beside voxel_res for the three integers of m_resolution; prepareTextureSlots() binds
// storage of just those sizes.
const S_PARAM_ROW_DESC kVoxelizeRows[] = {
    {"gridW2P", kVoxelStageGeometry, PARAM_TYPE_FLOAT4X4, 3, 0},
    {"texel_size", kVoxelStageGeometry, PARAM_TYPE_FLOAT, 0, 0},
    {"voxel_res", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 3, 0},
    {"w2vox", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
};
const S_PARAM_ROW_DESC kDebugCountRows[] = {
    {"vEmptyCol", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vMinCol", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vMaxCol", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"nLitNumCeil", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 0, 0},
    {"nClusterNum", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 2, 0},
    {"nClusterIndexZ", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 0, 0},
};

// The new resource gains its reference before the old one loses its own, so setting a slot to what
// it already holds cannot drop the last reference in between. Null on either side is accepted, and
// a null resource empties the slot.
void exchangeResource(CResource*& slot, CResource* resource) {
    if (resource != nullptr)
        resource->addRef();
    if (slot != nullptr)
        slot->release();
    slot = resource;
}

void exchangeBuffer(CDX11Buffer*& slot, CDX11Buffer* buffer) {
    if (buffer != nullptr)
        buffer->addRef();
    if (slot != nullptr)
        slot->release();
    slot = buffer;
}

// A negative entry means the shader has no register for the usage, and kSinkSlot and beyond do not
// count as slots either.
bool hasSlot(int32_t entry) { return entry >= 0 && entry < int32_t(CShader::kSinkSlot); }

void copyIdentity(float* matrix) { std::memcpy(matrix, Matrix4::identity().raw(), 64); }

} // namespace

// ---- write-indirect ----

const S_PARAM_SET_DESC* CWriteIndirectPassShader::getParameterDescription() {
    // Built once, on the first call; calling the base function inside the initialiser makes sure
    // its rows exist before these are chained to them. The returned pointer stays valid for the
    // rest of the run.
    static const S_PARAM_SET_DESC description =
        chainParamSetDesc(CPhysicallyBasedStandardShader::getParameterDescription(), kWriteIndirectRows);
    return &description;
}

CWriteIndirectPassShader::~CWriteIndirectPassShader() {
    for (CResource*& input : m_inputs)
        exchangeResource(input, nullptr);
    exchangeResource(m_indirect, nullptr);
}

// An index past the inputs is ignored. The binding record comes from the texture itself, so
// setTextureImpl() stores it together with a reference that keeps the texture alive; a null
// texture clears both.
void CWriteIndirectPassShader::setGBufferTexture(CDX11Texture* texture, uint32_t index) {
    if (index < kInputs)
        setTextureImpl(kUsageFirstInput + index, texture != nullptr ? &texture->getData() : nullptr, texture);
}

void CWriteIndirectPassShader::setIndirectTexture(CDX11Texture* texture) {
    setTextureImpl(kUsageIndirect, texture != nullptr ? &texture->getData() : nullptr, texture);
}

// The mode is byte 0 of the live parameter set. An unchanged value returns early, so only a real
// change sets the edited flag that asks for a new commit.
void CWriteIndirectPassShader::setIndirectMode(uint8_t value) {
    const uint32_t bytes = parameterSetBytes();
    if (bytes == 0 || bytes > 8 || m_liveSet == nullptr || m_liveSet[0] == value)
        return;
    m_liveSet[0] = value;
    m_flags |= FLAG_PARAMETER_SET_EDITED;
}

// Works only on the 8-byte form of the parameter set, since the mode fills its second word, bytes
// 4 to 7.
void CWriteIndirectPassShader::setAmbientMerge(int32_t mode, float start, float end, float rate) {
    if (parameterSetBytes() != 8)
        return;
    writeLiveParameterSetWord(1, mode);
    rate = std::clamp(rate, 0.0f, 1.0f);
    // The floor keeps the division finite when end does not exceed start. For start 10, end 30 and
    // rate 0.5 the span is 20, which gives 2 * 0.5 / 20 = 0.05 and 0.5 * 10 / 20 - 0.5 = -0.25.
    const float span = std::max(end - start, kSmallestSpan);
    m_ambientLerp[0] = 2.0f * (1.0f - rate) / span;
    m_ambientLerp[1] = (1.0f - rate) * start / span - rate;
    if (m_ownTable != nullptr && ROW_AMBIENT_LERP < m_ownTable->rowCount)
        m_ownTable->setFloat2(ROW_AMBIENT_LERP, m_ambientLerp[0], m_ambientLerp[1]);
}

void CWriteIndirectPassShader::apply() {
    // Runs first because a refreshed technique may place the textures in other registers; the
    // entries looked up below have to belong to the technique that will draw.
    commitAndRefresh();
    for (uint32_t i = 0; i < kInputs; ++i) {
        const int32_t entry = getRegisterEntry(kUsageFirstInput + i);
        if (hasSlot(entry) && m_bindings[i] != nullptr)
            setPixelTextureEntry(uint32_t(entry), m_bindings[i]);
    }
    const int32_t indirect = getRegisterEntry(kUsageIndirect);
    if (hasSlot(indirect) && m_indirectBinding != nullptr)
        setPixelTextureEntry(uint32_t(indirect), m_indirectBinding);
    const S_SHADER_STATE_TABLE* state = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
    if (state != nullptr && state->camera != nullptr && m_ownTable != nullptr &&
        ROW_VIEW_TO_WORLD < m_ownTable->rowCount) {
        // A singular matrix leaves the previous inverse in place.
        Matrix4 inverse;
        if (Matrix4::inverse(&inverse, state->camera->viewProjection))
            std::memcpy(m_projectionToWorld, inverse.raw(), sizeof m_projectionToWorld);
        if (Matrix4::inverse(&inverse, state->camera->view))
            std::memcpy(m_viewToWorld, inverse.raw(), sizeof m_viewToWorld);
        // The rows read these two members through the pointers bound in prepareTextureSlots(), so
        // the table cannot notice the copies above; it has to be told to upload them.
        m_ownTable->markRangeDirty(ROW_PROJECTION_TO_WORLD, 0, 1);
        m_ownTable->markRangeDirty(ROW_VIEW_TO_WORLD, 0, 1);
    }
    CPhysicallyBasedStandardShader::apply();
}

void CWriteIndirectPassShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) {
    if (usageKind >= kUsageFirstInput && usageKind < kUsageFirstInput + kInputs) {
        exchangeResource(m_inputs[usageKind - kUsageFirstInput], texture);
        m_bindings[usageKind - kUsageFirstInput] = binding;
    } else if (usageKind == kUsageIndirect) {
        exchangeResource(m_indirect, texture);
        m_indirectBinding = binding;
    } else {
        CPhysicallyBasedStandardShader::setTextureImpl(usageKind, binding, texture);
    }
}

bool CWriteIndirectPassShader::prepareTextureSlots() {
    if (!CPhysicallyBasedStandardShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && ROW_VIEW_TO_WORLD < m_ownTable->rowCount) {
        m_ownTable->bindBufferSource(ROW_PROJECTION_TO_WORLD, m_projectionToWorld, 64);
        m_ownTable->bindBufferSource(ROW_VIEW_TO_WORLD, m_viewToWorld, 64);
    }
    return true;
}

// Compares eight bytes at most. A set without bytes counts as unequal.
bool CWriteIndirectPassShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    const uint32_t bytes = std::min(parameterSetBytes(), 8u);
    return bytes != 0 && std::memcmp(a, b, bytes) == 0;
}

// ---- voxelize ----

const S_PARAM_SET_DESC* CVoxelizeShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kVoxelizeRows);
    return &description;
}

CVoxelizeShader::~CVoxelizeShader() { exchangeBuffer(m_buffer, nullptr); }

// Copies 16 floats from each pointer into consecutive blocks. The table row reads m_grid directly
// and apply() marks it dirty, so the new matrices reach the shader with the next apply().
void CVoxelizeShader::setGridMatrices(const float* m0, const float* m1, const float* m2) {
    std::memcpy(m_grid, m0, 64);
    std::memcpy(m_grid + 16, m1, 64);
    std::memcpy(m_grid + 32, m2, 64);
}

void CVoxelizeShader::setVoxelBuffer(CDX11Buffer* buffer, int32_t x, int32_t y, int32_t z) {
    exchangeBuffer(m_buffer, buffer);
    m_resolution[0] = x;
    m_resolution[1] = y;
    m_resolution[2] = z;
}

void CVoxelizeShader::setWorldToVoxel(const float* matrix) { std::memcpy(m_worldToVoxel, matrix, 64); }

bool CVoxelizeShader::begin() {
    if (!CShader::begin())
        return false;
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

// Only the texel size is written by value; the grid, resolution and matrix rows are bound to
// members and need just a dirty mark. The rows and the output view are in place before
// CShader::apply(), which comes last.
void CVoxelizeShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    if (m_ownTable != nullptr && ROW_WORLD_TO_VOXEL < m_ownTable->rowCount) {
        m_ownTable->markRangeDirty(ROW_GRID, 0, 3);
        m_ownTable->setFloat(ROW_TEXEL_SIZE, m_texelSize);
        m_ownTable->markRangeDirty(ROW_RESOLUTION, 0, 1);
        m_ownTable->markRangeDirty(ROW_WORLD_TO_VOXEL, 0, 1);
    }
    // Without a buffer a null view is set, which clears whatever an earlier pass left in that
    // output slot.
    if (m_context != nullptr)
        m_context->setOutputUnorderedView(kVoxelView, m_buffer != nullptr ? m_buffer->getUnorderedView() : nullptr);
    CShader::apply();
}

// Takes the buffer off the output before the base clean-up, because Direct3D 11 does not let a
// resource be read as a shader input while it is still bound as an output view.
void CVoxelizeShader::clearPass2() {
    if (m_context != nullptr)
        m_context->setOutputUnorderedView(kVoxelView, nullptr);
    CShader::clearPass2();
}

bool CVoxelizeShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // A successful run of this method resets the matrices, texel size and resolution, so callers
    // set their own values after it. The texel size 0.03125 is 1 / 32, one cell of the default
    // resolution of 32.
    for (uint32_t k = 0; k < 3; ++k)
        copyIdentity(m_grid + 16 * k);
    copyIdentity(m_worldToVoxel);
    m_texelSize = 0.03125f;
    m_resolution[0] = m_resolution[1] = m_resolution[2] = 32;
    if (m_ownTable != nullptr && ROW_WORLD_TO_VOXEL < m_ownTable->rowCount) {
        m_ownTable->bindBufferSource(ROW_GRID, m_grid, sizeof m_grid);
        m_ownTable->bindArraySource(ROW_RESOLUTION, m_resolution, 12);
        m_ownTable->bindBufferSource(ROW_WORLD_TO_VOXEL, m_worldToVoxel, 64);
    }
    return true;
}

// ---- cluster light-count debug view ----

const S_PARAM_SET_DESC* CDebugClusterLightCountShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kDebugCountRows);
    return &description;
}

CDebugClusterLightCountShader::~CDebugClusterLightCountShader() { exchangeBuffer(m_buffer, nullptr); }

void CDebugClusterLightCountShader::setLightCountBuffer(CDX11Buffer* buffer) { exchangeBuffer(m_buffer, buffer); }

// The row number indexes both m_colors and the table, so the three colours have to stay the
// table's first rows, in the same order.
void CDebugClusterLightCountShader::setColorRow(uint32_t row, const float* rgba) {
    std::memcpy(m_colors[row], rgba, 16);
    if (m_ownTable != nullptr && row < m_ownTable->rowCount)
        m_ownTable->setVector4(row, rgba);
}

void CDebugClusterLightCountShader::setLitCountCeiling(int32_t count) {
    m_litCeiling = count;
    if (m_ownTable != nullptr && ROW_LIT_CEILING < m_ownTable->rowCount)
        m_ownTable->setInt(ROW_LIT_CEILING, count);
}

void CDebugClusterLightCountShader::setClusterIndexZ(int32_t z) {
    m_indexZ = z;
    if (m_ownTable != nullptr && ROW_CLUSTER_INDEX_Z < m_ownTable->rowCount)
        m_ownTable->setInt(ROW_CLUSTER_INDEX_Z, z);
}

bool CDebugClusterLightCountShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (m_ownTable != nullptr && ROW_CLUSTER_INDEX_Z < m_ownTable->rowCount)
        m_ownTable->bindArraySource(ROW_CLUSTER_COUNT, m_clusterCount, sizeof m_clusterCount);
    const float empty[4] = {0.0f, 0.0f, 1.0f, 0.3f};
    const float least[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    const float most[4] = {1.0f, 0.0f, 0.0f, 0.9f};
    // These setters write through to the parameter table when there is one, so they follow the
    // base set-up; they also replace a ceiling, slice or colour set earlier. Blue is the default
    // for empty clusters, green for the minimum and red for the maximum.
    setEmptyColor(empty);
    setMinColor(least);
    setMaxColor(most);
    setLitCountCeiling(10);
    setClusterIndexZ(0);
    return true;
}

void CDebugClusterLightCountShader::apply() {
    if (m_context != nullptr && m_tileSize > 0) {
        const S_VIEWPORT viewport = m_context->getViewport();
        // Rounds up so that a partly covered tile at the edge still counts: 1920 by 1080 with
        // tiles of 64 gives 30 by 17. A negative size is taken as zero, and the guard above keeps
        // a zero tile size out of the division.
        const int32_t x = (std::max(viewport.width, 0) + m_tileSize - 1) / m_tileSize;
        const int32_t y = (std::max(viewport.height, 0) + m_tileSize - 1) / m_tileSize;
        if (x != m_clusterCount[0] || y != m_clusterCount[1]) {
            m_clusterCount[0] = x;
            m_clusterCount[1] = y;
            if (m_ownTable != nullptr && ROW_CLUSTER_COUNT < m_ownTable->rowCount)
                m_ownTable->markRangeDirty(ROW_CLUSTER_COUNT, 0, 1);
        }
    }
    // end() clears the same m_bufferSlot, so the slot must not change between the two calls.
    if (m_context != nullptr)
        m_context->setShaderResourceBuffer(4, m_bufferSlot, m_buffer);
    CShader::apply();
}

// Only the count buffer is unbound; the base end (program bindings, pending pass state) is not run
// here, as the cluster debug step has always left it.
void CDebugClusterLightCountShader::end() {
    if (m_context != nullptr)
        m_context->setShaderResourceBuffer(4, m_bufferSlot, nullptr);
}

// Asks the base first, then compares whole 32-bit words only, 20 bytes at most: a size of 18 is
// rounded down to 16.
bool CDebugClusterLightCountShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    const uint32_t bytes = std::min(parameterSetBytes(), 20u) & ~3u;
    return std::memcmp(a, b, bytes) == 0;
}

} // namespace vxgl
