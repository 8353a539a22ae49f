// One named animation of a layout (a "Tag_" section) with the pane groups it drives, and the
// record animators are made from. A section's option bits and target bits decide which
// attributes its animators touch; the section lives in its layout's object memory.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl::scl {

class CLayout;
class CPaneGroup;

// One animation as the animators read it.
struct S_ANIMATION_RECORD {
    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    // Bits 0-6 of the section's option bits and target bits.
    uint32_t optionBits = 0;
    uint32_t targetBits = 0;
    CPaneGroup* const* groups = nullptr;
    uint32_t groupCount = 0;
    CLayout* layout = nullptr;
};

class alignas(16) CAnimationSectionInfo : public CResource {
public:
    static constexpr uint32_t kFixedNameBytes = 40;
    // Option bits: 0 transform, 1 size, 2 colours, 3 vertex colours, 4 texture transforms (with
    // targets 0-3), 5 texture patterns (with targets 4-6), 6 visibility.
    enum : uint32_t {
        kOptionMask = 0x7Fu,
        kOptionTextureTransforms = 1u << 4,
        kOptionTexturePatterns = 1u << 5,
        kFlagInArena = 1u << 7,
        kFlagGrowable = 1u << 8,
    };
    static constexpr uint32_t kTargetMask = 0x7Fu;

    // A section from the object allocator, aligned 16: arena-owned (bit 7) while the allocator
    // still takes from its arena, else the general allocator's. Takes a back reference on layout;
    // count 1, or null.
    static CAnimationSectionInfo* create(prvt::S_SHARED_MEMORY_ALLOCATOR* objectAllocator, CLayout* layout,
                                         bool growable);
    static uint64_t getObjectSize();

    ~CAnimationSectionInfo() override;
    void destroySelf() override;

    // Growable: both arrays grow through resource. Fixed: one zeroed block holds groupCount group
    // references and the 40-byte name (from resource, or the shared layout resource when resource
    // has no room); false when neither has room.
    bool reserve(prvt::CMemoryAllocatorRes* resource, uint32_t groupCount);
    void setName(const char* name);
    const char* getName() const { return m_name.isEmpty() ? "" : m_name.data(); }
    // Counts the group; a full fixed array drops it.
    void addGroup(CPaneGroup* group);
    const prvt::S_SCL_ARRAY_EX<CPaneGroup*>& getGroups() const { return m_groups; }
    CLayout* getLayout() const { return m_layout; }

    uint16_t getStartFrame() const { return m_startFrame; }
    uint16_t getEndFrame() const { return m_endFrame; }
    void setFrames(uint16_t start, uint16_t end) {
        m_startFrame = start;
        m_endFrame = end;
    }
    int32_t getSectionValue() const { return m_sectionValue; }
    void setSectionValue(int32_t value) { m_sectionValue = value; }
    uint32_t getOptionBits() const { return m_flags & kOptionMask; }
    // Replaces option bits 0-6; bits 7 and 8 stay.
    void setOptionBits(uint32_t bits) { m_flags = (m_flags & ~kOptionMask) | (bits & kOptionMask); }
    uint32_t getFlags() const { return m_flags; }
    uint32_t getTargetBits() const { return m_targetBits; }
    void setTargetBits(uint32_t bits) { m_targetBits = bits; }

    // Options all on, frames 0, section value 1; drops one reference of every group and empties
    // both arrays.
    void clear();
    // clear, then frees the arrays' storage and drops the layout back reference.
    void reset();
    // The section's animation over its own groups.
    S_ANIMATION_RECORD makeRecord() const;

    // Sections are made through create.
    CAnimationSectionInfo(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout, bool growable);

private:
    prvt::S_SCL_ARRAY_EX<char> m_name;
    prvt::S_SCL_ARRAY_EX<CPaneGroup*> m_groups;
    uint32_t m_targetBits = kTargetMask;
    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    CLayout* m_layout;
    uint16_t m_startFrame = 0;
    uint16_t m_endFrame = 0;
    uint32_t m_flags = kOptionMask;
    int32_t m_sectionValue = 1;
    void* m_fixedBlock = nullptr;
};

// Animator flags 5 to 16 of an animation: 5 option 0, 6 option 1, 7 option 2, 8 option 3, 9-12
// targets 0-3 (while option 4), 13-15 targets 4-6 (while option 5), 16 option 6.
uint32_t animatorFlagsOfSection(uint32_t optionBits, uint32_t targetBits);

} // namespace vxgl::scl
