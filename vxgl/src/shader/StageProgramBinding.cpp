// Stage program bindings: the constant locations a stage program answers for a shader's rows, and
// the register bitmap helpers of register assignment.
#include "vxgl/shader/StageProgramBinding.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

#include <cstring>

namespace vxgl {

namespace {

constexpr int16_t kAllocCategoryBinding = 6;

} // namespace

CStageProgramBinding* createStageProgramBinding(uint32_t capacity, CDX11ShaderConstTable* program,
                                                IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    const uint64_t room = capacity != 0 ? capacity : 1;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategoryBinding;
    const uint64_t bytes = sizeof(CStageProgramBinding) + room * sizeof(S_STAGE_BINDING_ENTRY);
    auto* binding = static_cast<CStageProgramBinding*>(allocator->allocateZero(bytes, tag));
    if (binding == nullptr)
        return nullptr;
    binding->program = program;
    binding->capacity = capacity;
    binding->allocator = allocator;
    if (program != nullptr)
        program->addRef();
    return binding;
}

void destroyStageProgramBinding(CStageProgramBinding* binding) {
    if (binding == nullptr)
        return;
    if (binding->program != nullptr)
        binding->program->release();
    binding->allocator->free(binding);
}

bool CStageProgramBinding::bindRows(int stage, const CShaderParamBlock* block, uint32_t first, uint64_t mask) {
    uint64_t p = first;
    for (uint32_t n = 0; n < block->rowCount; ++n, mask >>= 1) {
        if (block->row(n).stageIndex[stage] < 0 || (mask & 1) == 0)
            continue;
        if (p >= capacity)
            return false;
        const S_PARAM_ROW_DESC* desc = block->getRowDesc(n);
        const uint32_t location =
            program != nullptr && desc != nullptr ? program->getConstantHandle(desc->name) : 0;
        S_STAGE_BINDING_ENTRY& entry = entries()[p++];
        entry.location = location;
        entry.baseLocation = location != 0 ? (location & 0xF000FFFFu) | 1u << 16 : 0;
        entry.elementCount = getConstantHandleCount(location);
    }
    return true;
}

bool testRegisterRange(const uint64_t* bitmap, uint32_t location, uint32_t count) {
    const uint32_t first = (location & 0xFFFF) / 16;
    const uint32_t word = first / 64;
    const uint32_t bit = first % 64;
    const uint64_t ones = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    if ((bitmap[word] & ones << bit) != 0)
        return true;
    if (bit + count > 64 && (bitmap[word + 1] & ones >> (64 - bit)) != 0)
        return true;
    return false;
}

void markRegisterRange(uint64_t* bitmap, uint32_t location, uint32_t count) {
    const uint32_t first = (location & 0xFFFF) / 16;
    const uint32_t word = first / 64;
    const uint32_t bit = first % 64;
    const uint64_t ones = count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    bitmap[word] |= ones << bit;
    if (bit + count > 64)
        bitmap[word + 1] |= ones >> (64 - bit);
}

} // namespace vxgl
