// A scrolling list of rows built from two layouts: a list layout (the frame, with a scroll bar)
// and an item layout that every row is a copy of. The list layout marks its rows with the panes
// "Null_slot_00", "Null_slot_01", ...; the list loads one item layout per row by the item
// layout's name. Row r of the view shows item (top index + r) while that is below the item count.
// Rows keep their item layout: row r is shown by item layout r.
//
// Item textures (icons) come from an external sprite sheet kept by path; there is no reader of
// sprite-sheet files yet, so loadItemTextures keeps only what keepItemTexture was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxgl::scl {
class CPaneBase;
struct S_TEXTURE_HANDLE;
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl

namespace ambrix {

class AXLayout;

class AXLayoutList {
public:
    AXLayoutList(AXLayout* itemLayout, AXLayout* listLayout);
    ~AXLayoutList();
    AXLayoutList(const AXLayoutList&) = delete;
    AXLayoutList& operator=(const AXLayoutList&) = delete;

    // A new list in the User heap; null when the allocation fails.
    static AXLayoutList* create(AXLayout* itemLayout, AXLayout* listLayout);

    int32_t getSlotCount() const { return int32_t(m_items.size()); }
    AXLayout* getItemLayout(int32_t slot) const;
    AXLayout* getListLayout() const { return m_listLayout; }
    // The item shown in the row; -1 when the row shows none.
    int32_t getItemIndex(int32_t slot) const;
    // The item layout that shows the row; -1 outside the rows.
    int32_t findSlotOfItem(int32_t slot) const;
    int32_t getItemCount() const { return m_itemCount; }
    int32_t getTopIndex() const { return m_topIndex; }

    // Sets the number of items (negative counts as 0) and sizes the scroll bar.
    void setItemCount(int32_t count);
    // Scrolls so that the first row shows item top (kept within the items).
    void setTopIndex(int32_t top);
    void setScrollBar(vxgl::scl::CPaneBase* track, vxgl::scl::CPaneBase* knob, int32_t visibleRows);
    bool isScrollBarShown() const;
    // Shows or hides every row's root pane and the scroll bar.
    void setVisible(bool visible);

    void updateItems(float dt);
    void drawItems();

    // Reads the named sprite sheet; false when it cannot (no sheet reader yet).
    bool loadItemTextures(const char* name);
    // Keeps a texture under a path, as a sheet read would.
    void keepItemTexture(const char* path, vxgl::scl::S_TEXTURE_HANDLE* handle);
    // Registers the kept texture of the path in the row's item layout under the name and answers
    // the registered element; null when the row or the texture is missing.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* registerItemTexture(int32_t slot, const char* path, const char* name,
                                                           bool replace);

private:
    struct KeptTexture {
        std::string path;
        vxgl::scl::S_TEXTURE_HANDLE* handle;
    };

    void refreshScrollBar();

    AXLayout* m_listLayout;
    std::vector<AXLayout*> m_items;
    std::vector<KeptTexture> m_kept;
    vxgl::scl::CPaneBase* m_track = nullptr;
    vxgl::scl::CPaneBase* m_knob = nullptr;
    int32_t m_visibleRows = 0;
    int32_t m_itemCount = 0;
    int32_t m_topIndex = 0;
    bool m_visible = true;
};

// Destroys a list made by AXLayoutList::create (with its item layouts) and nulls the pointer.
void deleteLayoutList(AXLayoutList*& list);

} // namespace ambrix
