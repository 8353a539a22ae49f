// The shader load requests' argument block.
#include "ambrix/shader/ShaderCreateArgs.h"

#include <cstring>

#include "ambrix/resource/ShaderArguments.h"

namespace ambrix {

namespace {

template <class T> T* pointerAt(uint64_t value) { return reinterpret_cast<T*>(uintptr_t(value)); }

} // namespace

// The low byte of the header is the block's size in bytes, as read() takes it. 8 is the header
// word alone, so a default object has no slot to read.
ShaderCreateArgs::ShaderCreateArgs() { m_words[0] = 8u; }

// The object is reset first and filled only after packing succeeds, so a refused build leaves the
// empty block and nothing from an earlier build.
bool ShaderCreateArgs::build(vxgl::CDX11SynergisticGraphicsContext* device, void* attached,
                             vxgl::IMemoryAllocator* allocator, void* setupExtra, uint32_t tableCount,
                             vxgl::CShaderParamBlock* const* tables, bool createResources) {
    *this = ShaderCreateArgs();
    // A null table would be read back as a table: refused before packing.
    void* list[kSlotCount] = {};
    // The header takes one word, so at most kSlotCount - 1 tables could fit. The same test keeps
    // the loop below inside list.
    if (tableCount >= kSlotCount || (tableCount != 0 && tables == nullptr))
        return false;
    for (uint32_t i = 0; i < tableCount; ++i) {
        if (tables[i] == nullptr)
            return false;
        list[i] = tables[i];
    }
    S_SHADER_ARGUMENTS block;
    if (!packShaderArguments(&block, device, attached, tableCount, list, allocator, createResources, setupExtra))
        return false;
    static_assert(sizeof block == sizeof m_words);
    std::memcpy(m_words, &block, sizeof block);
    return true;
}

// Slot 0 is the header, so an index of 0 stands for an item that was not packed and gives 0, which
// the getters turn into null. With a size of 24, slots 1 and 2 can be read; slot 3 fails because
// 24 < 24 is false.
uint64_t ShaderCreateArgs::getSlot(uint32_t k) const {
    return k != 0 && k < kSlotCount && 8u * k < getSize() ? m_words[k] : 0;
}

vxgl::CDX11SynergisticGraphicsContext* ShaderCreateArgs::getDevice() const {
    return (getHeader() & S_SHADER_ARGUMENTS::kDeviceBit) != 0
               ? pointerAt<vxgl::CDX11SynergisticGraphicsContext>(getSlot(1))
               : nullptr;
}

vxgl::IMemoryAllocator* ShaderCreateArgs::getAllocator() const {
    return pointerAt<vxgl::IMemoryAllocator>(getSlot(field(S_SHADER_ARGUMENTS::kAllocatorShift)));
}

void* ShaderCreateArgs::getAttached() const { return pointerAt<void>(getSlot(field(S_SHADER_ARGUMENTS::kFirstOptionShift))); }

// The tables are the last items packed: from the first table's slot to the end of the block.
uint32_t ShaderCreateArgs::getTableCount() const {
    // With a size of 40 and the first table in slot 3, there are 5 slots and 5 - 3 = 2 tables.
    const uint32_t first = field(S_SHADER_ARGUMENTS::kListShift);
    const uint32_t slots = getSize() / 8;
    return first != 0 && first < slots ? slots - first : 0;
}

vxgl::CShaderParamBlock* ShaderCreateArgs::getTable(uint32_t i) const {
    const uint32_t first = field(S_SHADER_ARGUMENTS::kListShift);
    return i < getTableCount() && first != 0 ? pointerAt<vxgl::CShaderParamBlock>(getSlot(first + i)) : nullptr;
}

// A refused block leaves out untouched. Bytes beyond the size given in the header are ignored, so
// length may be larger than the block.
bool ShaderCreateArgs::read(const void* bytes, uint32_t length, ShaderCreateArgs& out) {
    if (bytes == nullptr || length < sizeof(uint32_t))
        return false;
    uint32_t header = 0;
    // Copied rather than read through a cast pointer, since bytes may have no particular
    // alignment.
    std::memcpy(&header, bytes, sizeof header);
    const uint32_t size = header & 0xFF;
    if (size < 8 || size % 8 != 0 || size > sizeof out.m_words || length < size)
        return false;
    out = ShaderCreateArgs();
    // The copy below may be shorter than m_words; the words after it must be zero and not left
    // from before.
    std::memset(out.m_words, 0, sizeof out.m_words);
    std::memcpy(out.m_words, bytes, size);
    // Only the low 32 bits of the first word are the header; this clears the upper four bytes that
    // the copy brought in.
    out.m_words[0] = header;
    return true;
}

} // namespace ambrix
