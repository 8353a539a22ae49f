// The argument block a shader load request carries to its creation callback, packed by
// packShaderArguments: a header word and up to seven 8-byte slots, slot k at byte 8 * k (slot 0 is
// the header's own place). The header says which slot holds what:
//   bits 0-7   size of the block in bytes, 8 * (slots used + 1)
//   bit 8      create the shader's device resources right after set-up
//   bit 9      slot 1 holds the graphics device (clear: none, the default device is used)
//   bits 12-14 slot of the allocator (0: none)
//   bits 18-20 slot of the first external parameter table (0: none); the tables take the
//              consecutive slots to the end of the block
//   bits 21-23 slot of the attached object (a shadow mapper; 0: none)
//   bits 24-26 slot of the set-up extra (0: none)
// The builder fills the slots in the order graphics device, attached object, allocator, set-up
// extra, then the tables, each only when it is given.
#pragma once

#include <cstdint>

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CShaderParamBlock;
class IMemoryAllocator;
} // namespace vxgl

namespace ambrix {

class ShaderCreateArgs {
public:
    static constexpr uint32_t kSlotCount = 8;
    static constexpr uint32_t kCreateResourcesBit = 1u << 8;

    // An empty block: a size of 8, the flag clear.
    ShaderCreateArgs();
    // False (the block left empty) when the values need more than seven slots or a table is null.
    bool build(vxgl::CDX11SynergisticGraphicsContext* device, void* attached, vxgl::IMemoryAllocator* allocator,
               void* setupExtra, uint32_t tableCount, vxgl::CShaderParamBlock* const* tables, bool createResources);

    uint32_t getHeader() const { return uint32_t(m_words[0]); }
    uint32_t getSize() const { return getHeader() & 0xFF; }
    bool createsResources() const { return (getHeader() & kCreateResourcesBit) != 0; }
    vxgl::CDX11SynergisticGraphicsContext* getDevice() const;
    vxgl::IMemoryAllocator* getAllocator() const;
    void* getAttached() const;
    uint32_t getTableCount() const;
    // Table i (below getTableCount), else null.
    vxgl::CShaderParamBlock* getTable(uint32_t i) const;
    // The value of slot k, or 0 for a slot outside the block's size.
    uint64_t getSlot(uint32_t k) const;
    // Copies a block received from a load request; false when length is shorter than its size
    // field says or the size is not a whole number of slots.
    static bool read(const void* bytes, uint32_t length, ShaderCreateArgs& out);

private:
    uint32_t field(uint32_t shift) const { return (getHeader() >> shift) & 7u; }
    uint64_t m_words[kSlotCount] = {};
};

} // namespace ambrix
