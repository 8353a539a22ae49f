// A scrolling list of layouts over a list view. The screen gives two loaded handles: the list
// layout, whose root pane is the visible list area, and the item layout, the template of one row.
// The item layout's handle makes and keeps the list view, which copies the item layout once per
// slot and moves the copies as the list scrolls; the list wraps every copy in a handle of its own
// so that screens fill, animate, update and draw rows like any other layout. A row is a display
// position (row 0 the topmost); the list maps rows to items and slots, drives an optional scroll
// bar (a track pane and a knob pane of the screen) and keeps textures read from sprite sheets
// that screens put into single rows.
//
// The list must go before the two handles it was made from (the item handle owns the view).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxgl::scl {
class CPaneBase;
class CTextureObject;
namespace ctrl {
class CListView;
}
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl

namespace ambrix {

class AXLayout;
class AXLayoutSystem;

class AXLayoutList {
public:
    // Makes the list view on the item handle and one row handle per slot. A row handle that
    // cannot be allocated ends the rows there. Null handles make a list without a view.
    AXLayoutList(AXLayout* listLayout, AXLayout* itemLayout);
    ~AXLayoutList();
    AXLayoutList(const AXLayoutList&) = delete;
    AXLayoutList& operator=(const AXLayoutList&) = delete;

    // A new list in the User heap; null when the allocation fails.
    static AXLayoutList* create(AXLayout* listLayout, AXLayout* itemLayout);

    vxgl::scl::ctrl::CListView* getListView() const { return m_listView; }
    AXLayout* getListLayout() const { return m_listLayout; }

    // The number of row handles (the view's slots).
    int32_t getSlotCount() const { return int32_t(m_rowLayouts.size()); }
    int32_t getItemCount() const;
    uint32_t getTopIndex() const;
    // The item a row shows: top index + row, with no upper bound (rows past the last item give
    // indices at or above the item count); -1 while the view is not bound.
    int32_t getItemIndex(int32_t row) const;
    // The index among the row handles of the one shown at the row; -1 outside the rows.
    int32_t findSlotOfItem(int32_t row) const;
    // The handle shown at the row; null outside the rows.
    AXLayout* getItemLayout(int32_t row) const;
    int32_t getItemHeight() const;
    // The list area's height, read at each call.
    int32_t getViewHeight() const;
    // Rows the list area holds whole, at most the item count; 0 without an item height.
    int32_t getVisibleRowCount() const;
    // The latest row whose slot the view moved and which wants refilling; -1 when none is left.
    int32_t popChangedRow();

    // Negative counts are taken as 0. With a knob attached, sizes the knob and shows the scroll
    // bar only when the items overflow the visible rows.
    void setItemCount(int32_t count);
    // Makes the item the top row and moves the knob; an index outside the items changes nothing.
    void setTopIndex(int32_t index);
    // Scrolls to an offset in layout units; an attached knob follows by whole items.
    void setScroll(float offset);
    float getScroll() const;
    uint32_t getScrollMax() const;
    // Keeps the panes and the visible row count; the knob height becomes the knob's current
    // height. A knob without a track is not attached.
    void setScrollBar(vxgl::scl::CPaneBase* track, vxgl::scl::CPaneBase* knob, int32_t visibleRows);
    bool isScrollBarShown() const;

    // Shows or hides the list area, every row and the scroll bar (shown only while the items
    // overflow).
    void setVisible(bool visible);
    void updateItems(float dt);
    void drawItems();

    // Appends the textures of the sprite sheet "External\" + name under the layout system's
    // folder; a sheet that cannot be read changes nothing.
    void loadTextureList(const char* name);
    // Registers every texture of the sheet "External\" + name in every slot layout of the view.
    bool loadSlotTextures(const char* name);
    // Registers the first kept texture whose name hashes like textureName under registerName in
    // the row's layout; null for a row outside the rows, a texture not kept, or a name already
    // bound when replace is false (the binding stays).
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* setItemTexture(int32_t row, const char* textureName, const char* registerName,
                                                     bool replace);
    size_t getTextureCount() const { return m_textures.size(); }

private:
    struct KeptTexture {
        vxgl::scl::CTextureObject* texture;  // one reference
        int32_t nameHash;
    };

    void placeKnob(float itemsDown);

    // The view is the first member: the layout system takes the list as the view's holder.
    vxgl::scl::ctrl::CListView* m_listView = nullptr;
    AXLayout* m_listLayout;
    AXLayout* m_itemLayout;
    std::vector<AXLayout*> m_rowLayouts;  // owned, in the view's first slot order
    std::vector<KeptTexture> m_textures;
    vxgl::scl::CPaneBase* m_knob = nullptr;
    vxgl::scl::CPaneBase* m_track = nullptr;
    float m_step = 0.0f;
    int32_t m_visibleRows = 0;
    float m_knobHeight = 0.0f;
    AXLayoutSystem* m_layoutSystem;
    bool m_visible = true;
};

// Destroys a list made by AXLayoutList::create (with its row handles) and nulls the pointer.
void deleteLayoutList(AXLayoutList*& list);

} // namespace ambrix
