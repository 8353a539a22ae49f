// The packed argument block of the shader table's per-type loaders: a 64-bit header and up to
// seven pointer slots (slot k at byte 8k). The header says how many bytes are used, carries the
// flag argument and names the slot of each item; absent items take no slot.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

struct S_SHADER_ARGUMENTS {
    static constexpr uint32_t kSlots = 8;
    // Header fields.
    static constexpr uint64_t kSizeMask = 0xFF;
    static constexpr uint64_t kFlagBit = uint64_t(1) << 8;
    static constexpr uint64_t kDeviceBit = uint64_t(1) << 9;
    static constexpr uint32_t kAllocatorShift = 12;
    static constexpr uint32_t kListShift = 18;
    static constexpr uint32_t kFirstOptionShift = 21;
    static constexpr uint32_t kSecondOptionShift = 24;

    uint64_t header = 0;
    void* slots[kSlots - 1] = {};
};
static_assert(sizeof(S_SHADER_ARGUMENTS) == 64);

// Packs in order: the device (slot 1) when given, the first option, the allocator, the second
// option, then the list's entries. False, with an empty block, when the items do not fit the
// seven slots or the list is missing its entries.
bool packShaderArguments(S_SHADER_ARGUMENTS* destination, void* device, void* firstOption, uint32_t listCount,
                         void* const* list, vxgl::IMemoryAllocator* allocator, bool flag, void* secondOption);
bool shaderArgumentsFlag(const S_SHADER_ARGUMENTS& block);
uint32_t shaderArgumentsSize(const S_SHADER_ARGUMENTS& block);

} // namespace ambrix
