// Packing and reading the shader loaders' argument block.
#include "ambrix/resource/ShaderArguments.h"

namespace ambrix {

namespace {

using Block = S_SHADER_ARGUMENTS;

} // namespace

// Items go in a fixed order: device, first option, allocator, second option, list. next is a
// one-based position, so zero in a header field means absent. Device, allocator and two list items
// put the allocator at 2, the list at 3 and the size at 8 * 5 = 40.
bool packShaderArguments(Block* destination, void* device, void* firstOption, uint32_t listCount, void* const* list,
                         vxgl::IMemoryAllocator* allocator, bool flag, void* secondOption) {
    if (destination == nullptr)
        return false;
    *destination = Block{};
    const uint32_t items = (device != nullptr ? 1 : 0) + (firstOption != nullptr ? 1 : 0) +
                           (allocator != nullptr ? 1 : 0) + (secondOption != nullptr ? 1 : 0);
    // The sum is 64-bit so that a huge listCount cannot wrap past the limit.
    if ((listCount != 0 && list == nullptr) || uint64_t(items) + listCount > Block::kSlots - 1) {
        // A refused block reads as empty: the size of the header alone.
        destination->header = 8;
        return false;
    }
    uint32_t next = 1;
    uint64_t header = flag ? Block::kFlagBit : 0;
    auto place = [&](void* item, uint32_t shift) {
        destination->slots[next - 1] = item;
        // The device is marked by its own bit and list items follow the recorded first position,
        // so neither passes a shift.
        if (shift != 0)
            header |= uint64_t(next) << shift;
        ++next;
    };
    if (device != nullptr) {
        place(device, 0);
        header |= Block::kDeviceBit;
    }
    if (firstOption != nullptr)
        place(firstOption, Block::kFirstOptionShift);
    if (allocator != nullptr)
        place(allocator, Block::kAllocatorShift);
    if (secondOption != nullptr)
        place(secondOption, Block::kSecondOptionShift);
    if (listCount != 0) {
        header |= uint64_t(next) << Block::kListShift;
        for (uint32_t i = 0; i < listCount; ++i)
            place(list[i], 0);
    }
    destination->header = header | uint64_t(8 * next);
    return true;
}

bool shaderArgumentsFlag(const Block& block) {
    return (block.header & Block::kFlagBit) != 0;
}

uint32_t shaderArgumentsSize(const Block& block) {
    return uint32_t(block.header & Block::kSizeMask);
}

} // namespace ambrix
