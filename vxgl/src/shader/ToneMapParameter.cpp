// The tone-map parameter object, its shared table and the process-wide tone-map settings.
#include "vxgl/shader/ToneMapParameter.h"

#include "ToneMapRecords.h"

#include <cmath>
#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace tonemaprecords {

// Keeps the one shader parameter block that tone-map parameter objects share, with the
// process-wide type, exposure mode and installed object. getSharedTable creates the block on first
// request, and update writes an object's exposure values into its three rows. setToneMapParameter
// runs that update with the current globals, so type and mode have to be set before it. The live
// count ties the block to the objects: the last destructor drops the block's reference. Creation,
// destruction and getSharedTable change this state under the system lock.
CShaderParamBlock* g_toneMapTable = nullptr;

} // namespace tonemaprecords

namespace {

using tonemaprecords::g_toneMapTable;

const S_PARAM_SET_DESC kToneMapDescription = {nullptr, 0, 3, kToneMapParameterRows};

int32_t g_toneMapLiveCount = 0;
// With -1 no type is chosen: update returns at once and leaves the object dirty.
int32_t g_toneMapType = -1;
int32_t g_toneMapExposureMode = -1;
CToneMapParameter* g_installedToneMap = nullptr;

// Compares exactly, without tolerance. A NaN differs even from itself, so a row holding one is
// written again.
bool toneMapFloatsDiffer(const CShaderParamBlock& table, uint32_t row, const float* values, uint32_t count) {
    const auto* current = reinterpret_cast<const float*>(table.row(row).elements());
    for (uint32_t i = 0; i < count; ++i) {
        if (current[i] != values[i])
            return true;
    }
    return false;
}

} // namespace

CToneMapParameter* CToneMapParameter::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    void* memory = allocator->allocateZero(sizeof(CToneMapParameter), tag);
    if (memory == nullptr)
        return nullptr;
    auto* parameter = new (memory) CToneMapParameter();
    parameter->m_allocator = allocator;
    parameter->m_refCount.store(1, std::memory_order_relaxed);
    SystemLockScope lock;
    ++g_toneMapLiveCount;
    return parameter;
}

CToneMapParameter::~CToneMapParameter() {
    for (CResource*& texture : m_textures) {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }
    SystemLockScope lock;
    if (--g_toneMapLiveCount == 0 && g_toneMapTable != nullptr) {
        CShaderParamBlock* table = g_toneMapTable;
        // Cleared so that the next getSharedTable builds a new block; the old one lives on while
        // others hold references to it.
        g_toneMapTable = nullptr;
        if (--table->referenceCount == 0)
            CShaderParamBlock::destroy(table);
    }
}

void CToneMapParameter::destroySelf() {
    // Read before the destructor runs, because members may not be touched afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CToneMapParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void CToneMapParameter::setTexture(uint32_t n, CResource* owner, const S_TEXTURE_DATA* record) {
    if (n >= 4)
        return;
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot destroy it in between.
    if (owner != nullptr)
        owner->addRef();
    if (m_textures[n] != nullptr)
        m_textures[n]->release();
    m_textures[n] = owner;
    m_records[n] = record;
}

CShaderParamBlock* CToneMapParameter::getSharedTable(IMemoryAllocator* allocator) {
    SystemLockScope lock;
    // The first caller's allocator serves the block's whole life. The pointer is returned without
    // adding a reference.
    if (g_toneMapTable == nullptr)
        g_toneMapTable = CShaderParamBlock::create(allocator, &kToneMapDescription, 0);
    return g_toneMapTable;
}

int32_t CToneMapParameter::getLiveCount() {
    return g_toneMapLiveCount;
}

void CToneMapParameter::update(int32_t type, int32_t exposureMode) {
    if (type < 0 || m_dirty == 0)
        return;
    CShaderParamBlock* table = g_toneMapTable;
    const float x = m_exposure;
    float c = x;
    float b = x;
    // For x = 3, type 2 gives c = 4 and b = 0.30103 / log10(4) = 0.5, that is 1 / log2(x + 1);
    // type 3 gives c = 4.5 and b = 1/9.
    if (type == 2)
        c = x + 1.0f;
    else if (type == 3)
        c = x * x * 0.5f;
    if (type == 1 || type == 4)
        b = 1.0f / x;
    else if (type == 2)
        b = 0.30103f / std::log10(x + 1.0f);
    else if (type == 3)
        b = 1.0f / (x * x);
    // The small constant keeps a luminance of 0 from dividing by zero. A key of 0.18 over a
    // luminance of 0.36 gives about 0.5, which is then clamped.
    const float f = exposureMode == 1 ? m_manualExposure : m_keyValue / (m_averageLuminance + 0.00001f);
    const float g = f >= m_maximumExposure ? m_maximumExposure : f <= m_minimumExposure ? m_minimumExposure : f;
    if (table != nullptr) {
        const float toneMap[2] = {b, c};
        if (toneMapFloatsDiffer(*table, 0, toneMap, 2))
            table->setFloat2(0, b, c);
        const float exposure[4] = {m_keyValue, g, 1.0f / m_keyValue, 1.0f / g};
        if (toneMapFloatsDiffer(*table, 1, exposure, 4))
            table->setVector4(1, exposure);
        const float range[4] = {m_minimumExposure, m_maximumExposure, 1.0f / m_minimumExposure,
                                1.0f / m_maximumExposure};
        if (toneMapFloatsDiffer(*table, 2, range, 4))
            table->setVector4(2, range);
    }
    m_dirty = 0;
}

int32_t getToneMapType() {
    return g_toneMapType;
}
int32_t getToneMapExposureMode() {
    return g_toneMapExposureMode;
}
void setToneMapType(int32_t type) {
    g_toneMapType = type;
}
void setToneMapExposureMode(int32_t mode) {
    g_toneMapExposureMode = mode;
}

void setToneMapParameter(CToneMapParameter* parameter) {
    if (parameter != nullptr) {
        parameter->update(g_toneMapType, g_toneMapExposureMode);
        parameter->addRef();
    }
    CToneMapParameter* previous = g_installedToneMap;
    g_installedToneMap = parameter;
    if (previous != nullptr) {
        // The new object's values replaced its rows in the shared block, so it has to write them
        // again when it is next installed.
        previous->setDirty();
        previous->release();
    }
}

CToneMapParameter* getToneMapParameter() {
    return g_installedToneMap;
}

} // namespace vxgl
