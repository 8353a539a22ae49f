// Creation of the shadow mappers with their parameter tables and their descriptions, the
// per-frame feeding and fitting, target binding, the shadow passes and the receivers' rows.
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/shadow/CubeShadowMapper.h"
#include "vxgl/shadow/LSPShadowMapper.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// "sbias": x slope factor (the raster state gets 2 x), y constant bias, w the alpha-test threshold
// of the caster pass.
const S_PARAM_ROW_DESC kShadowMapRows[] = {{"sbias", 0x03, PARAM_TYPE_FLOAT4, 0, 0}};
// The defaults reach the raster state through savePassState: x 0.5 is doubled to a slope factor of
// 1.0, and w 0.8 times 255 becomes an alpha reference of 204.
constexpr float kDefaultBiasRow[4] = {0.5f, 0.0f, 1.0f, 0.8f};
const S_PARAM_SET_DESC kShadowMapDescription = {nullptr, 0, 1, kShadowMapRows};
// The cube's rows behind "sbias": the light vector, the six face matrices of the one-pass draw and
// the bits of the faces with casters.
const S_PARAM_ROW_DESC kCubeShadowMapRows[] = {
    {"vLit", 0x03, PARAM_TYPE_FLOAT4, 0, 0},
    {"mMfW2P", 0x03, PARAM_TYPE_FLOAT4X4, 6, 0},
    {"nMfFlg", 0x03, PARAM_TYPE_INT, 0, 0},
};
S_PARAM_SET_DESC g_cubeShadowMapDescription;

constexpr uint64_t kMapperObjectAlign = 16;

// Adding 15 and clearing the low four bits rounds up, so 100 becomes 112 while 112 stays 112. The
// mask works because the alignment is a power of two.
uint64_t roundMapperSize(uint64_t size) {
    return (size + kMapperObjectAlign - 1) & ~(kMapperObjectAlign - 1);
}

} // namespace

const S_PARAM_SET_DESC* getShadowMapParameterDescription() {
    return &kShadowMapDescription;
}

// The parent's bias row takes index 0, so the cube's own three rows start at index 1. Each call
// stores the same values in the shared description.
const S_PARAM_SET_DESC* getCubeShadowMapParameterDescription() {
    g_cubeShadowMapDescription.parent = &kShadowMapDescription;
    g_cubeShadowMapDescription.firstRow = 1;
    g_cubeShadowMapDescription.rowCount = 3;
    g_cubeShadowMapDescription.rows = kCubeShadowMapRows;
    return &g_cubeShadowMapDescription;
}

// The mapper was built by placement new inside an allocator block, so it is destroyed by hand and
// the block is then given back. The allocator pointer is copied first because the member is gone
// once the destructor has run. The parameter table lies in the same block and goes with it.
void CShadowMapper::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    this->~CShadowMapper();
    if (allocator != nullptr)
        allocator->free(this);
}

// Reserves one zeroed block for the mapper and its table. The allocator is passed by address: a
// null one is replaced by the system's, and attachTable must store that same one for destroySelf
// to free with. A description with too many rows is refused before anything is allocated.
void* CShadowMapper::allocateMapper(IMemoryAllocator** allocator, uint64_t objectBytes,
                                    const S_PARAM_SET_DESC* description) {
    if (*allocator == nullptr && getSystem() != nullptr)
        *allocator = getSystem()->getAllocator();
    if (*allocator == nullptr ||
        (description != nullptr && CShaderParamBlock::getDescriptionRowCount(description) > CShaderParamBlock::kMaxRows))
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    // The table: a head and one slot per parameter of the description.
    const uint64_t tableBytes = description != nullptr ? CShaderParamBlock::getBlockSize(description) : 0;
    return (*allocator)->allocateAlignedZero(roundMapperSize(objectBytes) + tableBytes, 16, tag);
}

// Completes a mapper that has just been constructed and gives the caller its first reference. Row
// 0 is treated as the four-float bias row, so a description passed to a create method has to begin
// with such a row.
void CShadowMapper::attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description) {
    m_blockAllocator = allocator;
    m_parameterTable = description != nullptr ? CShaderParamBlock::construct(tableMemory, description) : nullptr;
    m_refCount.store(1, std::memory_order_relaxed);
    if (m_parameterTable != nullptr && m_parameterTable->rowCount > 0) {
        const float* current = reinterpret_cast<const float*>(m_parameterTable->row(0).elements());
        if (!std::equal(current, current + 4, kDefaultBiasRow))
            m_parameterTable->setVector4(0, kDefaultBiasRow);
    }
}

// The table address must use the same rounding as the size in allocateMapper. For an object of
// 1000 bytes the table starts at byte 1008.
template <class M> M* CShadowMapper::createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    void* memory = allocateMapper(&allocator, sizeof(M), description);
    if (memory == nullptr)
        return nullptr;
    M* mapper = new (memory) M();
    mapper->attachTable(allocator, static_cast<uint8_t*>(memory) + roundMapperSize(sizeof(M)), description);
    return mapper;
}

// A null description is allowed: the mapper then has no table, biasRow reads as zeros and bias
// changes stay in the members.
CShadowMapper* CShadowMapper::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return createIn<CShadowMapper>(allocator, description);
}
CCascadeShadowMapper* CCascadeShadowMapper::create(IMemoryAllocator* allocator) {
    return createIn<CCascadeShadowMapper>(allocator, getShadowMapParameterDescription());
}
CShadowMapper* CLSPShadowMapper::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return createIn<CLSPShadowMapper>(allocator, description);
}
CShadowMapper* CCubeShadowMapper::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return createIn<CCubeShadowMapper>(allocator, description);
}
CShadowMapper* CCascadeLSPShadowMapper::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return createIn<CCascadeLSPShadowMapper>(allocator, description);
}

} // namespace vxgl
