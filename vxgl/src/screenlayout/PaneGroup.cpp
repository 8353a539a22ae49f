// Pane groups.
#include "screenlayout/PaneGroup.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/LayoutUtils.h"

namespace vxgl::scl {

CPaneGroup::CPaneGroup(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout, bool growable)
    : m_owner(owner), m_layout(layout), m_growableContainers(growable ? 1 : 0) {
    if (m_layout != nullptr)
        m_layout->addCircularRef();
}

CPaneGroup::~CPaneGroup() { releaseContents(); }

void CPaneGroup::releaseContents() {
    if (m_owner.isSet()) {
        for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
            CPaneBase* pane = m_panes[i];
            m_panes[i] = nullptr;
            if (pane != nullptr)
                pane->release();
        }
        releaseNamedPointerList(m_panes, m_name, m_fixedBlock);
        if (CLayout* layout = m_layout) {
            m_layout = nullptr;
            layout->releaseCircularRef();
        }
    }
    m_layout = nullptr;
    m_index = -1;
}

void CPaneGroup::destroySelf() {
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CPaneGroup();
    owner.giveBack(this);
}

// This build's own object size (in the loader's 16-byte blocks) rather than a fixed byte count:
// the loader's plan of a layout's shared memory then never falls short when the class changes.
uint64_t CPaneGroup::getObjectSize() { return (sizeof(CPaneGroup) + 15u) & ~uint64_t(15); }

bool CPaneGroup::setupContainers(prvt::CMemoryAllocatorRes* resource, uint32_t paneCapacity) {
    return setupNamedPointerList(resource, paneCapacity, m_growableContainers != 0, m_panes, m_name, kFixedNameBytes,
                                 m_fixedBlock);
}

void CPaneGroup::setName(const char* name) {
    if (name == nullptr)
        return;
    assignCharString(&m_name, name, 0, m_growableContainers == 0);
}

void CPaneGroup::addPane(CPaneBase* pane) {
    if (pane == nullptr)
        return;
    for (uint32_t i = 0; i < m_panes.getCount(); ++i)
        if (m_panes[i] == pane)
            return;
    const uint32_t before = m_panes.getCount();
    m_panes.add(pane);
    if (m_panes.getCount() != before)
        pane->addRef();
}

CPaneBase* CPaneGroup::findPane(const char* name) const {
    if (name == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < m_panes.getCount(); ++i)
        if (m_panes[i] != nullptr && std::strcmp(m_panes[i]->getName(), name) == 0)
            return m_panes[i];
    return nullptr;
}

void CPaneGroup::setVisible(bool visible, bool includeChildPanes) {
    for (uint32_t i = 0; i < m_panes.getCount(); ++i)
        if (m_panes[i]->getParent() == nullptr || includeChildPanes)
            m_panes[i]->setVisible(visible);
}

void CPaneGroup::setPosition(const S_FLOAT_VECTOR4& position, bool includeChildPanes) {
    const float dx = position.x - m_position.x;
    const float dy = position.y - m_position.y;
    const float dz = position.z - m_position.z;
    m_position = position;
    for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
        CPaneBase* pane = m_panes[i];
        if (pane->getParent() != nullptr && !includeChildPanes)
            continue;
        S_FLOAT_VECTOR4 moved = pane->getPosition();
        moved.x += dx;
        moved.y += dy;
        moved.z += dz;
        pane->setPosition(moved);
    }
}

bool CPaneGroup::copyAnimationBindings(CPaneGroup* other, bool overwrite, bool shareCurves) {
    if (other == nullptr)
        return false;
    bool copied = false;
    for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
        if (i >= other->m_panes.getCount())
            return false;
        if (m_panes[i]->copyBindings(other->m_panes[i], overwrite, shareCurves, 0))
            copied = true;
    }
    return copied && m_panes.getCount() == other->m_panes.getCount();
}

CPaneGroup* allocatePaneGroup(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CLayout* layout, bool growable) {
    return objectMemory != nullptr ? objectMemory->constructObject<CPaneGroup>(layout, growable) : nullptr;
}

} // namespace vxgl::scl
