// The light-propagation parameter object and its shared table.
#include "vxgl/shader/LPVParameter.h"

#include "LPVRecords.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/dx11/TextureData.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace lpvrecords {

// Holds the light-propagation settings and writes them to one parameter table shared through a
// global pointer. The setters change only the object; writeRows then moves the values into the
// table, so it has to be called after them. The matrix rows are the exception: they read the
// object's arrays directly and are merely marked as changed. A second global names the installed
// parameter object, and the destructor clears both.
CShaderParamBlock* g_lpvTable = nullptr;

} // namespace lpvrecords

namespace {

// The row count of 12 matches the rows that writeRows handles; a new row has to be added in both
// places.
const S_PARAM_SET_DESC kLPVDescription = {nullptr, 0, 12, kLPVParameterRows};
constexpr float kLPVOneOverPi = 0.31830987f;
// A small positive floor that keeps the blend region and the merge range's divisor away from zero.
constexpr float kLPVEpsilon = 1.1920929e-5f;

using lpvrecords::g_lpvTable;
CLPVParameter* g_lpvParameter = nullptr;

// Limits the value to the range from kLPVEpsilon to 1: 0 becomes the epsilon and 3 becomes 1.
float clampBlendRegion(float v) {
    return std::min(std::max(v, kLPVEpsilon), 1.0f);
}

} // namespace

CLPVParameter* CLPVParameter::create(IMemoryAllocator* allocator) {
    // Without an allocator the system's own is used; if there is none either, the result is null.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    void* memory = allocator->allocateZero(sizeof(CLPVParameter), tag);
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) CLPVParameter();
    p->m_allocator = allocator;
    // The caller owns this first reference. Relaxed order is enough because no other thread can
    // see the object yet.
    p->m_refCount.store(1, std::memory_order_relaxed);
    for (uint32_t c = 0; c < kCascades; ++c) {
        for (int i = 0; i < 16; ++i)
            p->m_matrices[c][i] = p->m_matricesSR[c][i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    // The rows read the matrices in place, so the table follows the object created last. If there
    // is no table the object is still returned, and writeRows does nothing.
    if (CShaderParamBlock* table = getSharedTable(allocator)) {
        table->bindArraySource(ROW_MATRICES, p->m_matrices, sizeof p->m_matrices);
        table->bindArraySource(ROW_MATRICES_SR, p->m_matricesSR, sizeof p->m_matricesSR);
    }
    p->writeRows();
    return p;
}

CLPVParameter::~CLPVParameter() {
    {
        // The table's matrix rows point into this object, so the global lets go of it here. The
        // pointer is cleared first, and the table is destroyed only when its last reference is
        // gone.
        SystemLockScope lock;
        if (g_lpvTable != nullptr) {
            CShaderParamBlock* table = g_lpvTable;
            g_lpvTable = nullptr;
            if (--table->referenceCount == 0)
                CShaderParamBlock::destroy(table);
        }
    }
    if (g_lpvParameter == this)
        g_lpvParameter = nullptr;
    if (m_volume != nullptr)
        m_volume->release();
    if (m_secondVolume != nullptr)
        m_secondVolume->release();
    m_volume = m_secondVolume = nullptr;
}

void CLPVParameter::destroySelf() {
    // Copied first because the member may not be read once the destructor has run. The destructor
    // is called by hand because create built the object with placement new.
    IMemoryAllocator* allocator = m_allocator;
    this->~CLPVParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

CShaderParamBlock* CLPVParameter::getSharedTable(IMemoryAllocator* allocator) {
    // The lock covers both the test and the creation, so two threads cannot each make a table. The
    // allocator matters only for the call that creates it; a failed creation returns null and is
    // tried again next time.
    SystemLockScope lock;
    if (g_lpvTable == nullptr) {
        g_lpvTable = CShaderParamBlock::create(allocator, &kLPVDescription, 0);
        // The merge values are written only in the merge modes. Until then the row holds nothing,
        // so a shader whose own table has a "vAmdLerpParam" (the indirect pass's lerp parameters)
        // keeps its own values in the constant the two rows share.
        if (g_lpvTable != nullptr)
            g_lpvTable->clearInlineValue(ROW_MERGE);
    }
    return g_lpvTable;
}

void CLPVParameter::setCascadeMatrices(int32_t cascade, const float* first, const float* second) {
    // An index outside the cascades is ignored, which keeps the copies inside the arrays.
    if (cascade < 0 || cascade >= int32_t(kCascades))
        return;
    std::memcpy(m_matrices[cascade], first, 64);
    std::memcpy(m_matricesSR[cascade], second, 64);
}

void CLPVParameter::setGridSize(int32_t width, int32_t height, int32_t depth) {
    m_width = width;
    m_height = height;
    m_depth = depth;
}

void CLPVParameter::setBlendRegion(float value) {
    std::fill(std::begin(m_blendRegion), std::end(m_blendRegion), clampBlendRegion(value));
}

void CLPVParameter::setBlendRegion4(const float values[4]) {
    for (int i = 0; i < 4; ++i)
        m_blendRegion[i] = clampBlendRegion(values[i]);
}

void CLPVParameter::setMergeRange(int32_t n, float start, float end, float weight) {
    const float w = std::min(std::max(weight, 0.0f), 1.0f);
    // An end at or before the start gives the epsilon instead of a zero or negative divisor. With
    // n 3, start 10, end 20 and weight 0.5 the three values are 0.1, 0 and 2.9.
    const float d = std::max(end - start, kLPVEpsilon);
    m_merge[0] = (1.0f - w) * 2.0f / d;
    m_merge[1] = (1.0f - w) * start / d - w;
    m_merge[2] = float(n) - 0.1f;
}

void CLPVParameter::exchangeTexture(CResource*& slot, CResource* owner, S_TEXTURE_DATA* record) {
    // Adding before releasing keeps the resource alive when the slot already holds it.
    if (owner != nullptr)
        owner->addRef();
    if (slot != nullptr)
        slot->release();
    slot = owner;
    // A null record leaves m_binding as it was. Otherwise the record itself is changed, not a
    // copy: bits 10 to 15 hold three two-bit codes, and 0x9400 sets them to 1, 1 and 2. Both
    // volumes share m_binding, so the record set last stays.
    if (record != nullptr) {
        // Keep the addressing bits; filter codes 1, 1 and 2.
        record->samplerKey = (record->samplerKey & ~uint64_t(0xFC00)) | 0x9400;
        m_binding = record;
    }
}

void CLPVParameter::setVolumeTexture(CResource* owner, S_TEXTURE_DATA* record) {
    exchangeTexture(m_volume, owner, record);
}

void CLPVParameter::setSecondVolumeTexture(CResource* owner, S_TEXTURE_DATA* record) {
    exchangeTexture(m_secondVolume, owner, record);
}

void CLPVParameter::writeRows() {
    CShaderParamBlock* table = g_lpvTable;
    if (table == nullptr)
        return;
    // setCascadeMatrices changes the bound memory without telling the table, so both matrix rows
    // are marked by hand.
    table->markRangeDirty(ROW_MATRICES, 0, 4);
    table->markRangeDirty(ROW_MATRICES_SR, 0, 4);
    table->setInt(ROW_WIDTH, m_width);
    table->setInt(ROW_HEIGHT, m_height);
    table->setInt(ROW_DEPTH, m_depth);
    // The member keeps the unscaled value and the division by pi happens only here: a scale of 1
    // is written as about 0.318.
    table->setFloat(ROW_DIFFUSE_SCALE, m_diffuseScale * kLPVOneOverPi);
    table->setBool(ROW_INTERREFLECTION, uint32_t(m_interreflection));
    table->setInt(ROW_CASCADE_LEVELS, m_cascadeLevels);
    table->setVector4(ROW_BLEND_REGION, m_blendRegion);
    // In the other modes the row is not touched, so values written earlier stay in it.
    if (usesMergeValues(m_mergeMode))
        table->setFloat3(ROW_MERGE, m_merge[0], m_merge[1], m_merge[2]);
    table->setBool(ROW_VIEW_GI_ONLY, uint32_t(m_viewGIOnly));
    table->setFloat(ROW_NORMAL_DIRECTION, m_normalDirection);
}

// No reference is added for the caller, and the result is null when nothing is installed.
CLPVParameter* getLPVParameter() {
    return g_lpvParameter;
}

void setLPVParameter(CLPVParameter* parameter) {
    // The slot holds a reference of its own on the installed object.
    replaceReference(g_lpvParameter, parameter);
}

} // namespace vxgl
