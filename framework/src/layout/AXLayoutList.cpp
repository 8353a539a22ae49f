// The layout list.
#include "ambrix/layout/AXLayoutList.h"

#include <algorithm>
#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutControls.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureSources.h"
#include "screenlayout/VSLTFileReader.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {

// Sheets of list textures sit in this folder under the layout system's root folder.
constexpr const char* kListSheetFolder = "External\\";

vxgl::scl::CPaneBase* rootPane(const AXLayout* handle) { return handle != nullptr ? handle->getPane(0) : nullptr; }

// A float height as a pane size: truncated, kept within the 16-bit range.
int16_t toPaneSize(float value) {
    if (!(value > -32768.0f))
        return -32768;
    if (!(value < 32767.0f))
        return 32767;
    return int16_t(value);
}

} // namespace

AXLayoutList::AXLayoutList(AXLayout* listLayout, AXLayout* itemLayout)
    : m_listLayout(listLayout), m_itemLayout(itemLayout), m_layoutSystem(AXLayoutSystem::getInstance()) {
    if (listLayout == nullptr || itemLayout == nullptr)
        return;
    m_listView = itemLayout->createListView(*listLayout);
    if (m_listView == nullptr)
        return;
    const uint32_t slots = m_listView->getSlotCount();
    m_rowLayouts.reserve(slots);
    for (uint32_t slot = 0; slot < slots; ++slot) {
        vxgl::scl::CLayout* layout = m_listView->getSlotLayout(slot);
        if (layout == nullptr)
            break;
        // A row the heap cannot take ends the rows: rows past it answer -1 and null.
        AXLayout* row = AXLayout::create();
        if (row == nullptr)
            break;
        layout->addRef();
        row->setLayout(layout);
        m_rowLayouts.push_back(row);
    }
}

AXLayoutList::~AXLayoutList() {
    for (AXLayout*& row : m_rowLayouts)
        deleteLayout(row);
    m_rowLayouts.clear();
    for (KeptTexture& kept : m_textures)
        kept.texture->release();
    m_textures.clear();
}

AXLayoutList* AXLayoutList::create(AXLayout* listLayout, AXLayout* itemLayout) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    if (heap == nullptr)
        return nullptr;
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
    return createObject<AXLayoutList>(heap, tag, listLayout, itemLayout);
}

void deleteLayoutList(AXLayoutList*& list) {
    if (list == nullptr)
        return;
    destroyObject(list, getHeapByKind(HEAP_KIND_USER));
    list = nullptr;
}

// ---- rows and items ----

int32_t AXLayoutList::getItemCount() const {
    return m_listView != nullptr ? int32_t(m_listView->getItemCount()) : 0;
}

uint32_t AXLayoutList::getTopIndex() const { return m_listView != nullptr ? m_listView->getTopIndex() : 0u; }

int32_t AXLayoutList::getItemIndex(int32_t row) const {
    // The control answers -1 while it is not bound; rows are not bounded by the item count.
    return m_listView != nullptr ? m_listView->getItemIndexOfSlot(uint32_t(row)) : -1;
}

int32_t AXLayoutList::findSlotOfItem(int32_t row) const {
    if (row < 0 || row >= getSlotCount() || m_listView == nullptr)
        return -1;
    const vxgl::scl::CLayout* shown = m_listView->getSlotLayout(uint32_t(row));
    if (shown == nullptr)
        return -1;
    for (size_t slot = 0; slot < m_rowLayouts.size(); ++slot)
        if (m_rowLayouts[slot]->getLayout() == shown)
            return int32_t(slot);
    return -1;
}

AXLayout* AXLayoutList::getItemLayout(int32_t row) const {
    const int32_t slot = findSlotOfItem(row);
    return slot >= 0 ? m_rowLayouts[size_t(slot)] : nullptr;
}

int32_t AXLayoutList::getItemHeight() const { return m_listView != nullptr ? m_listView->getItemHeight() : 0; }

int32_t AXLayoutList::getViewHeight() const {
    const vxgl::scl::CPaneBase* root = rootPane(m_listLayout);
    return root != nullptr ? root->getSize()[1] : 0;
}

int32_t AXLayoutList::getVisibleRowCount() const {
    const int32_t itemHeight = getItemHeight();
    const int32_t viewHeight = getViewHeight();
    // An empty item layout has no height: it fills no row.
    if (itemHeight <= 0 || viewHeight <= 0)
        return 0;
    return std::min(int32_t(uint32_t(viewHeight) / uint32_t(itemHeight)), getItemCount());
}

int32_t AXLayoutList::popChangedRow() { return m_listView != nullptr ? m_listView->popRefreshSlot() : -1; }

// ---- scrolling and counts ----

void AXLayoutList::setItemCount(int32_t count) {
    if (m_listView != nullptr)
        m_listView->setItemCount(uint32_t(std::max(count, 0)));
    if (m_knob == nullptr)
        return;
    const int32_t n = getItemCount();
    const bool shown = isScrollBarShown();
    m_track->setVisible(shown);
    m_knob->setVisible(shown);
    // No items: nothing to size the knob by; the step stays as it was.
    if (n <= 0)
        return;
    const float s = m_track->getScale()[1] * (float(m_visibleRows) / float(n));
    m_knob->setSize(m_knob->getSize()[0], toPaneSize(m_knobHeight * s));
    m_step = float(m_track->getSize()[1]) * 1.0f / float(n);
}

void AXLayoutList::placeKnob(float itemsDown) {
    vxgl::scl::S_FLOAT_VECTOR4 position = m_track->getPosition();
    // y grows upwards: the knob moves down the track.
    position.y -= m_step * itemsDown;
    m_knob->setPosition(position);
}

void AXLayoutList::setTopIndex(int32_t index) {
    if (m_listView == nullptr || index < 0 || uint32_t(index) >= m_listView->getItemCount())
        return;
    m_listView->setTopIndex(uint32_t(index));
    if (m_knob != nullptr)
        placeKnob(float(m_listView->getTopIndex()));
}

void AXLayoutList::setScroll(float offset) {
    if (m_listView == nullptr)
        return;
    m_listView->setScrollPosition(offset);
    const int32_t itemHeight = getItemHeight();
    if (m_knob != nullptr && itemHeight > 0)
        placeKnob(m_listView->getScrollPosition() / float(itemHeight));
}

float AXLayoutList::getScroll() const { return m_listView != nullptr ? m_listView->getScrollPosition() : 0.0f; }

uint32_t AXLayoutList::getScrollMax() const { return m_listView != nullptr ? m_listView->getMaxScroll() : 0u; }

void AXLayoutList::setScrollBar(vxgl::scl::CPaneBase* track, vxgl::scl::CPaneBase* knob, int32_t visibleRows) {
    // Every knob operation moves or sizes it against the track.
    if (track == nullptr)
        knob = nullptr;
    m_track = track;
    m_knob = knob;
    m_visibleRows = visibleRows;
    m_knobHeight = knob != nullptr ? float(knob->getSize()[1]) : 0.0f;
}

bool AXLayoutList::isScrollBarShown() const { return m_visible && getItemCount() > m_visibleRows; }

// ---- showing, updating, drawing ----

void AXLayoutList::setVisible(bool visible) {
    m_visible = visible;
    if (vxgl::scl::CPaneBase* root = rootPane(m_listLayout))
        root->setVisible(visible);
    for (int32_t row = 0; row < getSlotCount(); ++row)
        if (vxgl::scl::CPaneBase* root = rootPane(getItemLayout(row)))
            root->setVisible(visible);
    // A scroll bar over items that fit stays hidden.
    const bool bar = isScrollBarShown();
    if (m_track != nullptr)
        m_track->setVisible(bar);
    if (m_knob != nullptr)
        m_knob->setVisible(bar);
}

void AXLayoutList::updateItems(float dt) {
    for (AXLayout* row : m_rowLayouts)
        row->update(dt);
}

void AXLayoutList::drawItems() {
    for (AXLayout* row : m_rowLayouts)
        row->draw();
}

// ---- textures ----

void AXLayoutList::loadTextureList(const char* name) {
    if (name == nullptr || m_layoutSystem == nullptr)
        return;
    const std::string path = m_layoutSystem->getRootFolder() + kListSheetFolder + name + ".vslt";
    AXBufferedFileInputStreamMemory file;
    if (!file.open(path.c_str()))
        return;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.getData(), 0, file.getSize());
    vxgl::scl::CVSLTFileReader<vxgl::CByteArrayInputStream> reader(vxgl::getGraphicsDevice(),
                                                                    getHeapByKind(HEAP_KIND_SCREEN_LAYOUT));
    vxgl::takeRefusal();
    if (reader.open(&stream, 0, nullptr, nullptr, false)) {
        for (int32_t i = 0; i < reader.getTextureCount(); ++i) {
            vxgl::scl::CTextureObject* texture = reader.createTexture(uint32_t(i));
            if (texture == nullptr)
                continue;
            const char* entry = reader.getTextureName(i);
            m_textures.push_back(KeptTexture{texture, int32_t(calcNameHash(entry != nullptr ? entry : ""))});
        }
        reader.close();
    } else if (const std::string reason = vxgl::takeRefusal(); !reason.empty()) {
        debugPrintf("layout: %s is refused: %s\n", path.c_str(), reason.c_str());
    }
    file.close();
}

bool AXLayoutList::loadSlotTextures(const char* name) {
    if (name == nullptr || m_layoutSystem == nullptr)
        return false;
    return m_layoutSystem->loadListViewTextures(m_listView, (std::string(kListSheetFolder) + name).c_str());
}

vxgl::scl::prvt::S_LAYOUT_TEXELEM* AXLayoutList::setItemTexture(int32_t row, const char* textureName,
                                                                const char* registerName, bool replace) {
    if (row < 0 || row >= getSlotCount() || textureName == nullptr || registerName == nullptr)
        return nullptr;
    AXLayout* handle = getItemLayout(row);
    vxgl::scl::CLayout* layout = handle != nullptr ? handle->getLayout() : nullptr;
    if (layout == nullptr)
        return nullptr;
    // A new register name gets one more registration; names of twins hashing alike give the
    // texture read first.
    if (layout->findTexture(registerName) == nullptr)
        (void)layout->growTextureRegistry(1);
    const int32_t hash = int32_t(calcNameHash(textureName));
    for (const KeptTexture& kept : m_textures)
        if (kept.nameHash == hash)
            return layout->registerTextureObject(registerName, kept.texture, replace);
    return nullptr;
}

} // namespace ambrix
