// The two controls that show one layout through the window of another, clipped by a view mask
// that follows the window layout's root pane. A scroll view shows one content layout moved by a
// scroll offset. A list view shows a long list of equally tall items with a few slot layouts,
// each a copy of an item layout, recycled as the list scrolls: the owner refills the slots the
// view reports with the items whose indices it answers.
//
// Both require a null pane as the window layout's root and roots whose origin byte is 0 (the
// top-left corner), so that the window's height is measured down from its root's place.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/List.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl::scl {

class CLayout;
class CLayoutDisplayListMaster;
class CLayoutSystem;
class CPaneBase;
class CViewMask;

namespace ctrl {

class alignas(16) CScrollView final : public CResource {
public:
    // Takes a reference on the mask.
    CScrollView(IMemoryAllocator* allocator, CViewMask* viewMask);
    ~CScrollView() override;
    void destroySelf() override;

    // False, changing nothing, when already bound or when a layout does not fit the control.
    bool bind(CLayout* frameLayout, CLayout* contentLayout);
    void update();
    // Records the mask, then the content with every pane tagged with the mask's index.
    bool draw(CLayoutDisplayListMaster* master);
    float getScrollX();
    float getScrollY();
    CPaneBase* getFrameRootPane() const;
    CPaneBase* getContentRootPane() const;
    void getViewSize(int16_t out[2]) const;
    uint32_t getMaxScrollX() const { return m_maxScrollX; }
    uint32_t getMaxScrollY() const { return m_maxScrollY; }
    bool isBound() const { return m_bound != 0; }

private:
    void reset();
    void updateMask();
    void applyScroll();

    IMemoryAllocator* m_allocator;
    CLayout* m_frameLayout = nullptr;
    CLayout* m_contentLayout = nullptr;
    CViewMask* m_viewMask = nullptr;
    int16_t m_contentWidth = 0;
    int16_t m_contentHeight = 0;
    uint32_t m_maxScrollY = 0;
    uint32_t m_maxScrollX = 0;
    float m_scrollY = 0.0f;
    float m_scrollX = 0.0f;
    uint8_t m_bound = 0;
};

class alignas(16) CListView final : public CResource {
public:
    struct S_ITEM_SLOT_INFO {
        CLayout* layout;  // one reference
        uint8_t needsRefresh;
    };

    // Takes a reference on the mask; the system's loader makes the slot layouts.
    CListView(IMemoryAllocator* allocator, CLayoutSystem* system, CViewMask* viewMask);
    ~CListView() override;
    void destroySelf() override;

    // False, changing nothing, when already bound, when a layout does not fit the control or when
    // the item layout's root is not at least one pixel high; false, left unbound, when a slot
    // layout cannot be made.
    bool bind(CLayout* frameLayout, CLayout* itemLayout);
    // Slots that cover the window plus one; 0 while unbound.
    uint32_t getNeededSlotCount() const;
    bool addSlotLayouts(uint32_t count);
    void setItemCount(uint32_t count);
    void setScrollPosition(float y);
    void setTopIndex(uint32_t index);
    uint32_t getMaxScroll() const;
    // -1 while unbound.
    int32_t getItemIndexOfSlot(uint32_t slot) const;
    CLayout* getSlotLayout(uint32_t slot) const;
    int16_t getItemHeight() const;
    // A slot position whose item changed since the last update; -1 when there is none left.
    int32_t popRefreshSlot();
    void update();
    // Records the mask, then each slot layout with its panes tagged with the mask's index.
    bool draw(CLayoutDisplayListMaster* master);
    CPaneBase* getFrameRootPane() const;
    void getViewSize(int16_t out[2]) const;

    uint32_t getSlotCount() const { return m_slotCount; }
    uint32_t getItemCount() const { return m_itemCount; }
    uint32_t getTopIndex() const { return m_topIndex; }
    float getScrollPosition() const { return m_scrollPosition; }
    bool isBound() const { return m_bound != 0; }

private:
    void reset();
    void updateMask();
    void placeSlot(CLayout* slot, float y);

    IMemoryAllocator* m_allocator;
    CLayoutSystem* m_system;
    CViewMask* m_viewMask = nullptr;
    CLayout* m_frameLayout = nullptr;
    CLayout* m_itemLayout = nullptr;
    uint32_t m_maxScroll = 0;
    float m_scrollPosition = 0.0f;
    float m_previousScrollPosition = 0.0f;
    uint32_t m_itemCount = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_topIndex = 0;
    uint32_t m_previousTopIndex = 0;
    int16_t m_itemWidth = 0;
    int16_t m_itemHeight = 0;
    prvt::S_SCL_LIST<S_ITEM_SLOT_INFO> m_slots;
    prvt::S_SCL_ARRAY_EX<uint32_t> m_refreshSlots;
    uint8_t m_bound = 0;
};

// Fades the alpha bytes of four packed corner colours (top-left, top-right, bottom-left,
// bottom-right) towards the edges of clipRect: within fade pixels of an edge the alpha falls
// linearly to 0 at the edge; a width of 0 does not fade that edge. corners holds the top-left,
// top-right and bottom-left corner positions.
void fadeCornerAlphas(uint32_t colours[4], const S_INT_POINT corners[3], const S_INT_RECT& clipRect,
                      uint16_t fadeLeft, uint16_t fadeTop, uint16_t fadeRight, uint16_t fadeBottom);

} // namespace ctrl
} // namespace vxgl::scl
