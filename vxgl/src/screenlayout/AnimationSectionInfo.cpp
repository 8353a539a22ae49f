// Animation sections of layouts.
#include "screenlayout/AnimationSectionInfo.h"

#include <new>

#include "screenlayout/LayoutUtils.h"
#include "screenlayout/PaneGroup.h"

namespace vxgl::scl {

CAnimationSectionInfo::CAnimationSectionInfo(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout,
                                             bool growable)
    : m_owner(owner), m_layout(layout), m_growable(growable ? 1 : 0) {}

CAnimationSectionInfo::~CAnimationSectionInfo() {
    releaseGroups();
    prvt::CMemoryAllocatorRes* holder = m_groups.getPreferredRes();
    m_groups.release();
    m_name.release();
    if (m_fixedBlock != nullptr && holder != nullptr)
        holder->getAllocator()->free(m_fixedBlock);
    m_fixedBlock = nullptr;
}

void CAnimationSectionInfo::destroySelf() {
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CAnimationSectionInfo();
    owner.giveBack(this);
}

bool CAnimationSectionInfo::setupContainers(prvt::CMemoryAllocatorRes* resource, uint32_t groupCapacity) {
    return setupNamedPointerList(resource, groupCapacity, m_growable != 0, m_groups, m_name, kFixedNameBytes,
                                 m_fixedBlock);
}

void CAnimationSectionInfo::setName(const char* name) {
    if (name != nullptr)
        assignCharString(&m_name, name, 0, m_growable == 0);
}

void CAnimationSectionInfo::addGroup(CPaneGroup* group) {
    if (group == nullptr)
        return;
    const uint32_t before = m_groups.getCount();
    m_groups.add(group);
    if (m_groups.getCount() != before)
        group->addRef();
}

void CAnimationSectionInfo::releaseGroups() {
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        CPaneGroup* group = m_groups[i];
        m_groups[i] = nullptr;
        if (group != nullptr)
            group->release();
    }
    m_groups.clear();
}

void CAnimationSectionInfo::setAnimation(uint16_t startFrame, uint16_t endFrame, uint32_t groupWord,
                                         uint32_t stageWord) {
    m_startFrame = startFrame;
    m_endFrame = endFrame;
    m_groupWord = groupWord;
    m_stageWord = stageWord;
}

S_ANIMATION_RECORD CAnimationSectionInfo::makeRecord() const {
    S_ANIMATION_RECORD record;
    record.startFrame = m_startFrame;
    record.endFrame = m_endFrame;
    record.groupWord = m_groupWord;
    record.stageWord = m_stageWord;
    record.groups = m_groups.data();
    record.groupCount = m_groups.getCount();
    record.layout = m_layout;
    return record;
}

CAnimationSectionInfo* createAnimationSection(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CLayout* layout,
                                              bool growable) {
    if (objectMemory == nullptr)
        return nullptr;
    prvt::S_OBJECT_MEMORY_OWNER owner;
    void* memory = objectMemory->allocateAligned(sizeof(CAnimationSectionInfo), 16, &owner);
    if (memory == nullptr)
        return nullptr;
    auto* section = new (memory) CAnimationSectionInfo(owner, layout, growable);
    section->addRef();
    return section;
}

} // namespace vxgl::scl
