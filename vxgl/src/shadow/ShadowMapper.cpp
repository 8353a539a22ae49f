// Creation of the shadow mappers with their parameter tables, and their descriptions. The
// mappers' rendering belongs to the shadow code; until it exists they draw nothing.
#include "vxgl/shadow/ShadowMapper.h"

#include <algorithm>
#include <new>

#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// The row names are the shadow code's; these stand in for them until it exists.
const S_PARAM_ROW_DESC kShadowMapRows[] = {{"smParam", 0x03, PARAM_TYPE_FLOAT4, 0, 0}};
const S_PARAM_SET_DESC kShadowMapDescription = {nullptr, 0, 1, kShadowMapRows};
const S_PARAM_ROW_DESC kCubeShadowMapRows[] = {
    {"smCube0", 0x03, PARAM_TYPE_FLOAT4, 0, 0},
    {"smCube1", 0x03, PARAM_TYPE_FLOAT4, 0, 0},
    {"smCube2", 0x03, PARAM_TYPE_FLOAT4, 0, 0},
};
S_PARAM_SET_DESC g_cubeShadowMapDescription;

constexpr uint64_t kMapperObjectAlign = 16;

uint64_t roundMapperSize(uint64_t size) {
    return (size + kMapperObjectAlign - 1) & ~(kMapperObjectAlign - 1);
}

} // namespace

const S_PARAM_SET_DESC* getShadowMapParameterDescription() {
    return &kShadowMapDescription;
}

const S_PARAM_SET_DESC* getCubeShadowMapParameterDescription() {
    g_cubeShadowMapDescription.parent = &kShadowMapDescription;
    g_cubeShadowMapDescription.firstRow = 1;
    g_cubeShadowMapDescription.rowCount = 3;
    g_cubeShadowMapDescription.rows = kCubeShadowMapRows;
    return &g_cubeShadowMapDescription;
}

void CShadowMapper::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    this->~CShadowMapper();
    if (allocator != nullptr)
        allocator->free(this);
}

bool CShadowMapper::beginPass(CDX11SynergisticGraphicsContext* context, int32_t argument) {
    if (m_passCount == 0 && !beginRender(context, argument))
        return false;
    ++m_passCount;
    m_active = this;
    return true;
}

void CShadowMapper::endPass() {
    if (m_passCount <= 0)
        return;
    if (--m_passCount == 0) {
        endRender();
        m_active = nullptr;
    }
}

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

void CShadowMapper::attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description) {
    m_blockAllocator = allocator;
    m_parameterTable = description != nullptr ? CShaderParamBlock::construct(tableMemory, description) : nullptr;
    m_refCount.store(1, std::memory_order_relaxed);
}

template <class M> M* CShadowMapper::createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    void* memory = allocateMapper(&allocator, sizeof(M), description);
    if (memory == nullptr)
        return nullptr;
    M* mapper = new (memory) M();
    mapper->attachTable(allocator, static_cast<uint8_t*>(memory) + roundMapperSize(sizeof(M)), description);
    return mapper;
}

CShadowMapper* CShadowMapper::create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description) {
    return createIn<CShadowMapper>(allocator, description);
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

void CShadowMapper::setBias(float bias, float third, float slope) {
    m_depthBias = bias;
    m_thirdBias = third;
    m_slopeBias = slope;
    updateShadowBiasRow();
}

void CShadowMapper::updateShadowBiasRow() {
    if (m_parameterTable == nullptr || m_parameterTable->rowCount == 0)
        return;
    const float sign = m_reversed ? -1.0f : 1.0f;
    const float* current = reinterpret_cast<const float*>(m_parameterTable->row(0).elements());
    const float values[4] = {sign * 0.5f * m_depthBias, sign * m_slopeBias, current[2], current[3]};
    m_parameterTable->setVector4(0, values);
}

// ---- cascades as light transmission reads them ----

CCascadeLSPShadowMapper::~CCascadeLSPShadowMapper() {
    for (S_CASCADE_VIEW& view : m_views)
        setCascadeDepthTexture(int32_t(&view - m_views), nullptr);
}

void CCascadeLSPShadowMapper::setCascadeView(int32_t i, const float matrix[16], const float offset[4],
                                             const float depthToLightZ[8]) {
    if (i < 0 || i >= kMaxCascades)
        return;
    std::copy_n(matrix, 16, m_views[i].matrix);
    std::copy_n(offset, 4, m_views[i].offset);
    std::copy_n(depthToLightZ, 8, m_views[i].depthToLightZ);
}

void CCascadeLSPShadowMapper::setCascadeDepthTexture(int32_t i, CDX11TextureBase* texture) {
    if (i < 0 || i >= kMaxCascades)
        return;
    if (texture != nullptr)
        texture->addRef();
    if (m_views[i].depth != nullptr)
        m_views[i].depth->release();
    m_views[i].depth = texture;
}

void CCascadeLSPShadowMapper::setDepthToViewZ(const float values[4]) { std::copy_n(values, 4, m_depthToViewZ); }

void CCascadeLSPShadowMapper::setSplitDepths(const float* depths, int32_t count) {
    m_splitDepthCount = std::clamp(count, 0, int32_t(kMaxCascades));
    std::copy_n(depths, m_splitDepthCount, m_splitDepths);
}

} // namespace vxgl
