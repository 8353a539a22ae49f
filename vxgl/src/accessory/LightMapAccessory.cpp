// The light-map parameter, its shared table and the light-map accessory.
#include "vxgl/accessory/LightMapAccessory.h"

#include <algorithm>
#include <new>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Maintains one shared parameter block for light-mapped shaders and switches it between real and
// neutral light-map values. The first request creates the block; it is let go when the last
// counted parameter object dies. Setters and presets change only the parameter object, and
// writeShared copies that state into the block. The accessory calls writeShared from
// applyTextures, with flags for whether a light map is present and whether shadows are provided.
// Unlike a value captured at construction, the current parameter is looked up on each such call,
// so replacing it takes effect at the next one.
const S_PARAM_ROW_DESC kSharedRows[] = {
    {"bIgnoreAlbedo", kRowPixel, PARAM_TYPE_BOOL, 0, 0},
    {"lmDiffuseScaler0", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler1", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler2", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler3", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler4", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler5", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmDiffuseScaler6", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmSpecularScaler0", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmSpecularScaler1", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmSpecularScaler2", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmShadowScaler", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"lmStageSize", kRowVertex, PARAM_TYPE_FLOAT2, 0, 0},
    {"lmOwnAmbient", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"bSwapLMR2A", kRowPixel, PARAM_TYPE_BOOL, 0, 0},
    {"fMaxOcclusion", kRowBoth, PARAM_TYPE_FLOAT, 0, 0},
    {"fDOFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
};
// The count of 17 must match the rows above. The eleven scaler rows have to stay adjacent, since
// writeShared fills them in one loop.
const S_PARAM_SET_DESC kSharedDescription = {nullptr, 0, 17, kSharedRows};

CShaderParamBlock* g_sharedTable = nullptr;
// Counts adopted parameter objects, not users of the table. It is changed and read under the
// system lock.
int32_t g_liveCount = 0;
CLightMapParameter* g_current = nullptr;

// Scaler rows as on (1) or off (0); w stays 1.
void fillScalers(float (*out)[4], const int (&on)[7], uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const float v = on[i] != 0 ? 1.0f : 0.0f;
        out[i][0] = out[i][1] = out[i][2] = v;
        out[i][3] = 1.0f;
    }
}

} // namespace

// Starts with diffuse scalers 0 and 3 and specular scaler 0 on, a combination that none of the
// presets gives.
CLightMapParameter::CLightMapParameter() {
    fillScalers(m_diffuse, {1, 0, 0, 1, 0, 0, 0}, kDiffuseScalers);
    fillScalers(m_specular, {1, 0, 0, 0, 0, 0, 0}, kSpecularScalers);
}

// Undoes the count that adopt added.
CLightMapParameter::~CLightMapParameter() { releaseSharedLightMapTable(); }

// The memory must be non-null and large enough; create checks this before calling. The caller
// receives the first reference.
CLightMapParameter* CLightMapParameter::constructIn(void* memory, IMemoryAllocator* allocator) {
    auto* p = new (memory) CLightMapParameter();
    p->m_refCount.store(1, std::memory_order_relaxed);
    p->adopt(allocator);
    return p;
}

CLightMapParameter* CLightMapParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CLightMapParameter));
    return memory != nullptr ? constructIn(memory, allocator) : nullptr;
}

// Call once per object: the destructor takes one off the live count, and the shared table's
// lifetime depends on the two balancing.
bool CLightMapParameter::adopt(IMemoryAllocator* allocator) {
    {
        SystemLockScope lock;
        ++g_liveCount;
    }
    m_allocator = allocator;
    return true;
}

void CLightMapParameter::destroySelf() {
    // Read before destruction, as the member cannot be used after the destructor.
    IMemoryAllocator* allocator = m_allocator;
    this->~CLightMapParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void releaseSharedLightMapTable() {
    CShaderParamBlock* released = nullptr;
    {
        SystemLockScope lock;
        // The check for a positive count keeps it from going below zero. Clearing the pointer lets
        // a later getSharedTable build a new block.
        if (g_liveCount > 0 && --g_liveCount == 0) {
            released = g_sharedTable;
            g_sharedTable = nullptr;
        }
        // Only the reference held by the global is dropped, so a block that others still count
        // survives.
        if (released != nullptr && --released->referenceCount == 0)
            CShaderParamBlock::destroy(released);
    }
}

CShaderParamBlock* CLightMapParameter::getSharedTable(IMemoryAllocator* allocator) {
    SystemLockScope lock;
    // Created on first use with the allocator of whoever asks first. If creation fails the pointer
    // stays null and the next call tries again. No reference is added for the caller.
    if (g_sharedTable == nullptr)
        g_sharedTable = CShaderParamBlock::create(allocator, &kSharedDescription, 0);
    return g_sharedTable;
}

// Stores the pointer as it is, without counting. The reference that releaseSharedLightMapTable
// later drops has to come with it.
void CLightMapParameter::setSharedTable(CShaderParamBlock* table) { g_sharedTable = table; }

int32_t CLightMapParameter::getLiveCount() {
    SystemLockScope lock;
    return g_liveCount;
}

// Scalers depend on the two flags, while the albedo, swap, stage size, ambient, occlusion and fade
// rows are written either way.
void CLightMapParameter::writeShared(bool enable, bool shadows) {
    CShaderParamBlock* table = g_sharedTable != nullptr ? g_sharedTable : getSharedTable(m_allocator);
    if (table == nullptr)
        return;
    // The member says to use the albedo and the shader row says to ignore it, hence the inversion.
    table->setBool(ROW_IGNORE_ALBEDO, m_useAlbedo == 0 ? 1u : 0u);
    table->setBool(ROW_SWAP_RED_TO_ALPHA, m_swapRedToAlpha);
    table->setFloat2(ROW_STAGE_SIZE, m_stageSize[0], m_stageSize[1]);

    // Slots 0 to 6 are diffuse, 7 to 9 specular and 10 shadow, in the same order as the rows.
    float slots[11][4];
    for (uint32_t i = 0; i < kDiffuseScalers; ++i)
        std::copy_n(m_diffuse[i], 4, slots[i]);
    for (uint32_t i = 0; i < kSpecularScalers; ++i)
        std::copy_n(m_specular[i], 4, slots[kDiffuseScalers + i]);
    std::copy_n(m_shadow, 4, slots[10]);
    if (!(enable && m_enabled != 0)) {
        // With the light map off, only diffuse scaler 2 and specular scaler 2 (slot 9) are one.
        // The parameter's own scalers stay as they were and return with the next enabled write.
        const int neutral[11] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
        for (uint32_t i = 0; i < 11; ++i)
            std::fill_n(slots[i], 3, neutral[i] != 0 ? 1.0f : 0.0f);
    }
    // Applied last so that it overrides a shadow scaler set by the user when there is no shadow
    // provider.
    if (!shadows)
        std::fill_n(slots[10], 3, 0.0f);
    // Only three components go to the table; the stored w is not sent.
    for (uint32_t i = 0; i < 11; ++i)
        table->setFloat3(ROW_DIFFUSE0 + i, slots[i][0], slots[i][1], slots[i][2]);

    table->setFloat3(ROW_OWN_AMBIENT, m_ownAmbient[0], m_ownAmbient[1], m_ownAmbient[2]);
    table->setFloat(ROW_MAX_OCCLUSION, m_maxOcclusion);
    table->setFloat(ROW_DOF_FADE, m_depthOfFieldFade);
}

// An index past the last scaler is ignored. As with the other setters, the table changes only at
// the next writeShared.
void CLightMapParameter::setDiffuseScaler(uint32_t index, const float value[4]) {
    if (index < kDiffuseScalers)
        std::copy_n(value, 4, m_diffuse[index]);
}

void CLightMapParameter::setSpecularScaler(uint32_t index, const float value[4]) {
    if (index < kSpecularScalers)
        std::copy_n(value, 4, m_specular[index]);
}

void CLightMapParameter::setSpecularScalers(const float values[kSpecularScalers][4]) {
    for (uint32_t i = 0; i < kSpecularScalers; ++i)
        setSpecularScaler(i, values[i]);
}

void CLightMapParameter::setDiffuseScalers(const float values[kDiffuseScalers][4]) {
    for (uint32_t i = 0; i < kDiffuseScalers; ++i)
        setDiffuseScaler(i, values[i]);
}

// Replaces scalers 0 to 3 and leaves 4 to 6 as they are.
void CLightMapParameter::setFirstDiffuseScalers(const float values[4][4]) {
    for (uint32_t i = 0; i < 4; ++i)
        setDiffuseScaler(i, values[i]);
}

void CLightMapParameter::setShadowScaler(const float value[4]) { std::copy_n(value, 4, m_shadow); }

void CLightMapParameter::setOwnAmbient(const float value[4]) { std::copy_n(value, 4, m_ownAmbient); }

void CLightMapParameter::setStageSize(float width, float height) {
    m_stageSize[0] = width;
    m_stageSize[1] = height;
}

// Presets count from 1, and values outside 1 to 4 change nothing. Preset 3 reads entry 2: diffuse
// scalers 1 and 3 and specular scaler 1 turn on, the rest off. The shadow scaler is not touched.
void CLightMapParameter::applyPreset(int32_t preset) {
    static const int kDiffuse[4][7] = {
        {0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 1, 1, 1}};
    static const int kSpecular[4][7] = {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    if (preset < 1 || preset > 4)
        return;
    fillScalers(m_diffuse, kDiffuse[preset - 1], kDiffuseScalers);
    fillScalers(m_specular, kSpecular[preset - 1], kSpecularScalers);
}

void setCurrentLightMapParameter(CLightMapParameter* parameter) {
    // Puts the table into its neutral state before the switch, so scalers from the former
    // parameter do not linger until the next applyTextures. Passing null leaves the table as it
    // was.
    if (parameter != nullptr)
        parameter->writeShared(false, false);
    replaceReference(g_current, parameter);
}

CLightMapParameter* getCurrentLightMapParameter() { return g_current; }

CShaderParamBlock* CLightMapAccessory::getSharedParameterTable(IMemoryAllocator* allocator) {
    return CLightMapParameter::getSharedTable(allocator);
}

// The accessory's own texture comes first; only without one is the material searched for a light
// map.
void CLightMapAccessory::applyTextures(CShader* shader) {
    if (shader == nullptr)
        return;
    bool hasLightMap = m_texture.binding != nullptr;
    bool materialBrings = false;
    const S_MATERIAL_TEXTURE_LIST& list = shader->getTextureList();
    const S_TEXTURE_SLOT_BLOCK* slots = shader->getTextureBlock();
    if (!hasLightMap && list.totalCount > 0 && slots != nullptr) {
        for (uint32_t i = 0; i < slots->entryCount; ++i) {
            const S_TEXTURE_SLOT_ENTRY& entry = slots->entries()[i];
            if (entry.firstCode != int16_t(kUsageLightMap))
                continue;
            // The first entry with the light-map code settles the matter. Its slot must lie inside
            // the material's list: with a totalCount of 3, slots 0 to 2 count and 3 does not.
            materialBrings = entry.slot >= 0 && entry.slot < int32_t(list.totalCount);
            break;
        }
        hasLightMap = materialBrings;
    }
    // When the material brings the light map, its binding must not be overwritten. Otherwise the
    // accessory's binding is set, even when it is null.
    if (!materialBrings) {
        const int32_t entry = shader->getRegisterEntry(kUsageLightMap);
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), m_texture.binding);
    }
    // Drawing a light-mapped shader with no parameter installed is a set-up fault: nothing to write.
    CLightMapParameter* parameter = getCurrentLightMapParameter();
    if (parameter == nullptr)
        return;
    const CShaderStateManager* manager = shader->getStateManager();
    const S_SHADER_STATE_TABLE* state = manager != nullptr ? manager->getStateTable() : nullptr;
    // The table is shared, so it is rewritten on each call to suit this shader. Shadows need both
    // a state table and a shadow provider in it.
    parameter->writeShared(hasLightMap, state != nullptr && state->shadowProvider != nullptr);
}

void CLightMapAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    if (kind == int32_t(kUsageLightMap))
        m_texture.take(texture, binding);
}

CShaderAccessory* CLightMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                       const CShaderFile*) {
    return memory != nullptr ? new (memory) CLightMapAccessory() : nullptr;
}

// The function-local static is constructed once, so calling this again has no further effect.
void registerLightMapAccessoryCreator() {
    static CLightMapAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
