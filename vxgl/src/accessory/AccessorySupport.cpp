// The helpers the material accessories share.
#include "vxgl/accessory/AccessorySupport.h"

#include <cmath>

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Null-tolerant lookups and small calculations that accessories call while they attach and apply.
// A missing shader, state manager, table or texture list yields null, -1 or zero, so callers test
// the result instead of each link on the way.
CShaderParamBlock* accessoryTable(CShader* shader) {
    return shader != nullptr ? shader->getParamTable() : nullptr;
}

const S_CAMERA* accessoryCamera(const CShader* shader) {
    const CShaderStateManager* manager = shader != nullptr ? shader->getStateManager() : nullptr;
    const S_SHADER_STATE_TABLE* table = manager != nullptr ? manager->getStateTable() : nullptr;
    return table != nullptr ? table->camera : nullptr;
}

float timerFraction(float rate, float seconds, uint32_t periods, float period) {
    // periods x fract(rate x period) equals fract(rate x period x periods) modulo 1, without the
    // large product that would cost the float its fraction.
    float whole;
    const float perPeriod = std::modf(rate * period, &whole);
    return std::modf(rate * seconds + float(periods) * perPeriod, &whole);
}

float timerFraction(const CShader* shader, float rate) {
    const CShaderStateManager* manager = shader != nullptr ? shader->getStateManager() : nullptr;
    if (manager == nullptr)
        return 0.0f;
    return timerFraction(rate, manager->getTime(), manager->getTimerWraps(), manager->getTimerPeriod());
}

int32_t usageEntry(const CShader* shader, uint32_t kind) {
    return shader != nullptr ? shader->getRegisterEntry(kind) : -1;
}

const S_TEXTURE_DATA* materialTexture(CDX11TexContext* textures, int32_t index) {
    return textures != nullptr ? textures->getEntry(index) : nullptr;
}

// The allocator is passed by reference so that the system allocator, when it stands in for null,
// reaches the caller, who needs it to free the block later.
void* allocateParameterObject(IMemoryAllocator*& allocator, uint64_t size) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    return allocator->allocateZero(size, tag);
}

int32_t accessoryOption(const S_SHADER_ACCESSORY_RECORD* record, const char* key, int32_t fallback) {
    const int32_t* entry = findShaderParameter(record, key);
    // The value is the word after the one findShaderParameter points to.
    return entry != nullptr ? entry[1] : fallback;
}

bool hasAccessoryOption(const S_SHADER_ACCESSORY_RECORD* record, const char* key) {
    return findShaderParameter(record, key) != nullptr;
}

const float* rowFloats(const CShaderParamBlock* table, uint32_t row) {
    return reinterpret_cast<const float*>(table->row(row).elements());
}

} // namespace vxgl
