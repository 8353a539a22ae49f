// One named animation section of a layout and the animation record the animators are built from:
// the frame range, which attribute groups and texture stages the animation drives, and the pane
// groups it animates.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"

namespace vxgl::scl {

class CLayout;
class CPaneGroup;

// One animation as the animators read it.
struct S_ANIMATION_RECORD {
    // Group word bits: attribute groups the animation drives.
    enum : uint32_t {
        kGroupTransform = 1u << 0,
        kGroupColours = 1u << 2,
        kGroupVertexColours = 1u << 3,
        kGroupTextureTransforms = 1u << 4,
        kGroupTexturePatterns = 1u << 5,
        kGroupVisibility = 1u << 6,
    };

    uint16_t startFrame = 0;
    uint16_t endFrame = 0;
    uint32_t groupWord = 0;
    // Bits 0 to 2 stage transforms, 3 the indirect texture scale, 4 to 6 stage patterns.
    uint32_t stageWord = 0;
    CPaneGroup* const* groups = nullptr;
    uint32_t groupCount = 0;
    CLayout* layout = nullptr;
};

class alignas(16) CAnimationSectionInfo : public CResource {
public:
    static constexpr uint32_t kFixedNameBytes = 40;

    CAnimationSectionInfo(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout, bool growable);
    ~CAnimationSectionInfo() override;
    void destroySelf() override;

    bool setupContainers(prvt::CMemoryAllocatorRes* resource, uint32_t groupCapacity);
    void setName(const char* name);
    const char* getName() const { return m_name.isEmpty() ? "" : m_name.data(); }
    // Counts the group; a full fixed array drops it.
    void addGroup(CPaneGroup* group);
    // Drops every group reference the section holds.
    void releaseGroups();
    prvt::S_SCL_ARRAY_EX<CPaneGroup*>& getGroups() { return m_groups; }
    CLayout* getLayout() const { return m_layout; }
    // The animation the section plays: its frame range and the group and stage words.
    void setAnimation(uint16_t startFrame, uint16_t endFrame, uint32_t groupWord, uint32_t stageWord);
    // The section's animation over its own groups.
    S_ANIMATION_RECORD makeRecord() const;

private:
    prvt::S_SCL_ARRAY_EX<CPaneGroup*> m_groups;
    prvt::S_SCL_ARRAY_EX<char> m_name;
    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    CLayout* m_layout;
    uint16_t m_startFrame = 0;
    uint16_t m_endFrame = 0;
    uint32_t m_groupWord = 0;
    uint32_t m_stageWord = 0;
    uint8_t m_growable;
    void* m_fixedBlock = nullptr;
};

// A section in the layout's object memory; count 1, or null.
CAnimationSectionInfo* createAnimationSection(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CLayout* layout,
                                              bool growable);

} // namespace vxgl::scl
