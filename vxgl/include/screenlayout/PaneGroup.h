// A named set of panes of one layout. Groups are the targets of group animators and let the game
// show, hide or move several panes at once; a group holds each of its panes once (counted) and a
// back reference on its layout.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"
#include "screenlayout/PaneBase.h"

namespace vxgl::scl {

class CLayout;

class alignas(16) CPaneGroup : public CResource {
public:
    static constexpr uint32_t kFixedNameBytes = 32;

    CPaneGroup(const prvt::S_OBJECT_MEMORY_OWNER& owner, CLayout* layout, bool growable);
    ~CPaneGroup() override;
    void destroySelf() override;

    // Sizes the name and pane arrays once.
    bool setupContainers(prvt::CMemoryAllocatorRes* resource, uint32_t paneCapacity);
    // In fixed storage a name that does not fit with its terminating 0 is refused.
    void setName(const char* name);
    const char* getName() const { return m_name.isEmpty() ? "" : m_name.data(); }
    // Counts the pane unless the group holds it already or its fixed array is full.
    void addPane(CPaneBase* pane);
    CPaneBase* findPane(const char* name) const;
    uint32_t getPaneCount() const { return m_panes.getCount(); }
    CPaneBase* getPane(uint32_t index) const { return m_panes[index]; }
    void setVisible(bool visible, bool includeChildPanes);
    // Moves the panes by the difference to the last position set.
    void setPosition(const S_FLOAT_VECTOR4& position, bool includeChildPanes);
    const S_FLOAT_VECTOR4& getPosition() const { return m_position; }
    // True when both groups have the same pane count and at least one binding was copied.
    bool copyAnimationBindings(CPaneGroup* other, bool overwrite, bool shareCurves);
    CLayout* getLayout() const { return m_layout; }
    int16_t getIndex() const { return m_index; }
    void setIndex(int16_t index) { m_index = index; }
    bool isInSharedMemory() const { return m_owner.shared != nullptr; }
    static uint64_t getObjectSize();

private:
    void releaseContents();

    prvt::S_SCL_ARRAY_EX<char> m_name;
    prvt::S_SCL_ARRAY_EX<CPaneBase*> m_panes;
    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    CLayout* m_layout = nullptr;
    S_FLOAT_VECTOR4 m_position{0.0f, 0.0f, 0.0f, 0.0f};
    int16_t m_index = -1;
    uint8_t m_growableContainers = 0;
    void* m_fixedBlock = nullptr;
};

// A group in the layout's object memory with a back reference on the layout; count 1, or null.
CPaneGroup* allocatePaneGroup(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CLayout* layout, bool growable);

namespace prvt {

// Makes pane groups in a layout's object memory for one operation.
struct S_PANE_GROUP_MAKER {
    S_SHARED_MEMORY_ALLOCATOR* objectAllocator = nullptr;

    void init(S_SHARED_MEMORY_ALLOCATOR* allocator) { objectAllocator = allocator; }
    void clear() { objectAllocator = nullptr; }
    CPaneGroup* createPaneGroup(CLayout* layout, bool growable) {
        return allocatePaneGroup(objectAllocator, layout, growable);
    }
};

} // namespace prvt

} // namespace vxgl::scl
