// Animation sections of layouts.
#include "screenlayout/AnimationSectionInfo.h"

#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/PaneGroup.h"

namespace vxgl::scl {

// Holds one animation section of a layout, with its frame range, option bits, name and pane
// groups, and turns it into the record and flag word from which animators are built. The section
// references its groups, and it counts as a circular reference on its layout until reset. clear
// empties the contents, reset also gives up the list storage and the layout, and destruction goes
// through reset.
CAnimationSectionInfo::CAnimationSectionInfo(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout,
                                             bool growable)
    : m_owner(owner), m_layout(layout) {
    if (owner.isArena())
        m_flags |= kFlagInArena;
    if (growable)
        m_flags |= kFlagGrowable;
    if (m_layout != nullptr)
        m_layout->addCircularRef();
}

CAnimationSectionInfo* CAnimationSectionInfo::create(prvt::S_SHARED_MEMORY_ALLOCATOR* objectAllocator,
                                                     CLayout* layout, bool growable) {
    return objectAllocator != nullptr
               ? objectAllocator->constructObject<CAnimationSectionInfo>(layout, growable)
               : nullptr;
}

uint64_t CAnimationSectionInfo::getObjectSize() {
    return sizeof(CAnimationSectionInfo);
}

CAnimationSectionInfo::~CAnimationSectionInfo() {
    reset();
    m_flags |= kOptionMask;
}

void CAnimationSectionInfo::destroySelf() {
    // A copy is needed because m_owner is destroyed with the object before its memory is given
    // back.
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CAnimationSectionInfo();
    owner.giveBack(this);
}

bool CAnimationSectionInfo::reserve(prvt::CMemoryAllocatorRes* resource, uint32_t groupCount) {
    return setupNamedPointerList(resource, groupCount, (m_flags & kFlagGrowable) != 0, m_groups, m_name,
                                 kFixedNameBytes, m_fixedBlock);
}

void CAnimationSectionInfo::setName(const char* name) {
    if (name != nullptr)
        assignCharString(&m_name, name, 0, (m_flags & kFlagGrowable) == 0);
}

void CAnimationSectionInfo::addGroup(CPaneGroup* group) {
    if (group == nullptr)
        return;
    // The group is referenced only if the count shows that the list took it; otherwise a later
    // clear would have no entry through which to release it.
    const uint32_t before = m_groups.getCount();
    m_groups.add(group);
    if (m_groups.getCount() != before)
        group->addRef();
}

void CAnimationSectionInfo::clear() {
    m_flags |= kOptionMask;
    m_startFrame = 0;
    m_endFrame = 0;
    m_sectionValue = 1;
    if (!m_owner.isSet())
        return;
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        CPaneGroup* group = m_groups[i];
        // The slot is emptied before the release, so the list does not point to a group that may
        // be gone.
        m_groups[i] = nullptr;
        if (group != nullptr)
            group->release();
    }
    m_groups.clear();
    m_name.clear();
}

void CAnimationSectionInfo::reset() {
    clear();
    releaseNamedPointerList(m_groups, m_name, m_fixedBlock);
    // m_layout is nulled before the call, so a second reset does not release the circular
    // reference twice.
    if (CLayout* layout = m_layout) {
        m_layout = nullptr;
        layout->releaseCircularRef();
    }
    m_flags |= kFlagGrowable;
}

// The record borrows the group array and the layout without adding references, so it is valid only
// while the section lives and its list is unchanged.
S_ANIMATION_RECORD CAnimationSectionInfo::makeRecord() const {
    S_ANIMATION_RECORD record;
    record.startFrame = m_startFrame;
    record.endFrame = m_endFrame;
    record.optionBits = getOptionBits();
    record.targetBits = m_targetBits & kTargetMask;
    record.groups = m_groups.data();
    record.groupCount = m_groups.getCount();
    record.layout = m_layout;
    return record;
}

// Moves option bits 0, 2, 3 and 6 to flag bits 5, 7, 8 and 16. Option bits 0x4D with no targets
// give 0x101E0, which includes the constant bit 6.
uint32_t animatorFlagsOfSection(uint32_t optionBits, uint32_t targetBits) {
    uint32_t flags = 0;
    auto set = [&flags](int bit, bool on) {
        if (on)
            flags |= 1u << bit;
    };
    set(5, (optionBits & 1u) != 0);
    // Size curves always play: the option word has no size bit (its bit 1 is not read).
    set(6, true);
    set(7, (optionBits >> 2 & 1u) != 0);
    set(8, (optionBits >> 3 & 1u) != 0);
    // Targets 0 to 3 land on flag bits 9 to 12 and need the transform option; targets 4 to 6 below
    // land on bits 13 to 15 and need the pattern option. With both options set, target bits 0x12
    // set flag bits 10 and 13.
    for (int target = 0; target < 4; ++target)
        set(9 + target, (optionBits & CAnimationSectionInfo::kOptionTextureTransforms) != 0 &&
                            (targetBits >> target & 1u) != 0);
    for (int target = 4; target < 7; ++target)
        set(9 + target, (optionBits & CAnimationSectionInfo::kOptionTexturePatterns) != 0 &&
                            (targetBits >> target & 1u) != 0);
    set(16, (optionBits >> 6 & 1u) != 0);
    return flags;
}

} // namespace vxgl::scl
