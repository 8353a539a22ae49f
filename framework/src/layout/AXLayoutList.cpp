// The layout list.
#include "ambrix/layout/AXLayoutList.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/memory/AllocCategory.h"

namespace ambrix {

namespace {
// Rows a list layout can mark.
constexpr int32_t kMaxListRows = 100;
} // namespace

AXLayoutList::AXLayoutList(AXLayout* itemLayout, AXLayout* listLayout) : m_listLayout(listLayout) {
    if (itemLayout == nullptr || listLayout == nullptr || listLayout->getLayout() == nullptr ||
        itemLayout->getName()[0] == '\0')
        return;
    for (int32_t row = 0; row < kMaxListRows; ++row) {
        char name[32];
        std::snprintf(name, sizeof(name), "Null_slot_%02d", row);
        if (listLayout->findPane(name) == nullptr)
            break;
        AXLayout* item = AXLayout::create();
        if (item == nullptr)
            break;
        item->load(itemLayout->getName());
        m_items.push_back(item);
    }
}

AXLayoutList::~AXLayoutList() {
    for (AXLayout*& item : m_items)
        deleteLayout(item);
}

AXLayoutList* AXLayoutList::create(AXLayout* itemLayout, AXLayout* listLayout) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return createObject<AXLayoutList>(heap, tag, itemLayout, listLayout);
}

void deleteLayoutList(AXLayoutList*& list) {
    if (list == nullptr)
        return;
    destroyObject(list, getHeapByKind(HEAP_KIND_USER));
    list = nullptr;
}

AXLayout* AXLayoutList::getItemLayout(int32_t slot) const {
    return slot >= 0 && slot < getSlotCount() ? m_items[size_t(slot)] : nullptr;
}

int32_t AXLayoutList::getItemIndex(int32_t slot) const {
    if (slot < 0 || slot >= getSlotCount())
        return -1;
    const int32_t item = m_topIndex + slot;
    return item < m_itemCount ? item : -1;
}

int32_t AXLayoutList::findSlotOfItem(int32_t slot) const {
    return slot >= 0 && slot < getSlotCount() ? slot : -1;
}

void AXLayoutList::setItemCount(int32_t count) {
    m_itemCount = std::max(count, 0);
    m_topIndex = std::clamp(m_topIndex, 0, std::max(m_itemCount - 1, 0));
    refreshScrollBar();
}

void AXLayoutList::setTopIndex(int32_t top) {
    m_topIndex = std::clamp(top, 0, std::max(m_itemCount - 1, 0));
    refreshScrollBar();
}

void AXLayoutList::setScrollBar(vxgl::scl::CPaneBase* track, vxgl::scl::CPaneBase* knob,
                                int32_t visibleRows) {
    m_track = track;
    m_knob = knob;
    m_visibleRows = visibleRows;
    refreshScrollBar();
}

bool AXLayoutList::isScrollBarShown() const {
    return m_visible && m_itemCount > m_visibleRows;
}

void AXLayoutList::refreshScrollBar() {
    const bool shown = isScrollBarShown();
    if (m_track != nullptr)
        m_track->setVisible(shown);
    if (m_knob != nullptr)
        m_knob->setVisible(shown);
}

void AXLayoutList::setVisible(bool visible) {
    m_visible = visible;
    for (AXLayout* item : m_items)
        if (vxgl::scl::CPaneBase* root = item->getPane(0))
            root->setVisible(visible);
    refreshScrollBar();
}

void AXLayoutList::updateItems(float dt) {
    for (AXLayout* item : m_items)
        item->update(dt);
}

void AXLayoutList::drawItems() {
    for (AXLayout* item : m_items)
        item->draw();
}

bool AXLayoutList::loadItemTextures(const char* name) {
    return name != nullptr && !m_kept.empty();
}

void AXLayoutList::keepItemTexture(const char* path, vxgl::scl::S_TEXTURE_HANDLE* handle) {
    if (path == nullptr || handle == nullptr)
        return;
    for (KeptTexture& kept : m_kept)
        if (kept.path == path) {
            kept.handle = handle;
            return;
        }
    m_kept.push_back(KeptTexture{path, handle});
}

vxgl::scl::prvt::S_LAYOUT_TEXELEM* AXLayoutList::registerItemTexture(int32_t slot, const char* path,
                                                                     const char* name, bool replace) {
    AXLayout* item = getItemLayout(slot);
    if (item == nullptr || item->getLayout() == nullptr || path == nullptr || name == nullptr)
        return nullptr;
    for (const KeptTexture& kept : m_kept)
        if (kept.path == path)
            return item->getLayout()->registerTextureHandle(name, kept.handle, replace);
    return nullptr;
}

} // namespace ambrix
