// Scroll views, list views and the corner-alpha fade for windowed drawing.
#include "screenlayout/LayoutControls.h"

#include <cmath>
#include <cstdlib>

#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/ViewMask.h"

namespace vxgl::scl::ctrl {

namespace {

// Room set aside up front in both lists of a CListView. It is no limit on the number of slots:
// addSlotLayouts looks at the count after an add instead of comparing with this value.
constexpr uint32_t kControlReserve = 64;

CPaneBase* controlRoot(const CLayout* layout) { return layout != nullptr ? layout->getPane(0) : nullptr; }

// Both roots exist with origin 0, and the window's root is a null pane.
bool controlLayoutsFit(const CLayout* frame, const CLayout* content) {
    CPaneBase* frameRoot = controlRoot(frame);
    CPaneBase* contentRoot = controlRoot(content);
    return frameRoot != nullptr && contentRoot != nullptr && frameRoot->getKind() == CPaneBase::KIND_NULL &&
           frameRoot->getOrigin() == 0 && contentRoot->getOrigin() == 0;
}

// The mask follows the window's root: its size, origin and world matrix. The world matrix already
// holds the root's own position, so the mask sits at the matrix's origin.
void followFrameRoot(CViewMask* mask, CPaneBase* frameRoot) {
    // The frame's world matrix is taken as it stands, with no updateWorldMatrix call like the one
    // in controlRootTranslation, so the frame layout has to be brought up to date before the mask
    // is refreshed from it.
    if (mask == nullptr || frameRoot == nullptr)
        return;
    mask->position = S_FLOAT_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
    mask->size[0] = frameRoot->getSize()[0];
    mask->size[1] = frameRoot->getSize()[1];
    mask->pivot = frameRoot->getOrigin();
    mask->setParentMatrix(*frameRoot->getWorldMatrix());
}

// A root's translation: from its world matrix under a parent (brought up to date first), else its
// local one.
Vector3 controlRootTranslation(CPaneBase* root) {
    // For a content root without a parent the local matrix holds just the scroll offset that
    // applyScroll wrote. Its world matrix is built on the frame's, so it would mix the frame's
    // place into the offset.
    if (root->getParent() != nullptr) {
        root->updateWorldMatrix(nullptr);
        return root->getWorldMatrix()->translation();
    }
    return root->getLocalMatrix()->translation();
}

void setControlRootTranslation(CPaneBase* root, float x, float y, float z) {
    // setPosition leaves a translation within the tolerance alone and flags a change.
    root->setPosition(S_FLOAT_VECTOR4{x, y, z, 1.0f});
}

// Tags every pane of the layout with the mask just recorded.
void tagLayoutWithMask(CLayout* layout, int32_t maskIndex) {
    // This has to be repeated on every draw, because the index belongs to one recording: the
    // master starts numbering its masks anew in beginRecording.
    for (uint32_t i = 0; i < layout->getPaneCount(); ++i)
        if (CPaneBase* pane = layout->getPane(i)) {
            // The value 2 is OR-ed in so that the other bits of the pane's mask word survive.
            pane->setMaskWord(pane->getMaskWord() | 2u);
            pane->setMaskIndex(maskIndex);
        }
}

// Records the mask; on success answers the index it was recorded under, else -1.
int32_t recordControlMask(CViewMask* mask, CLayoutDisplayListMaster* master) {
    if (mask == nullptr || master == nullptr || !mask->draw(master))
        return -1;
    // The mask just recorded is the newest one, so a count of 3 gives index 2. Later masks are put
    // behind it in the master, which keeps this index valid for the rest of the recording.
    return master->getViewMaskCount() - 1;
}

// A range of 0 means the content fits its view, so there is nothing to scroll. With a range of
// 200, a distance of 250 answers 200.
float clampScrollDistance(float distance, uint32_t range) {
    if (range == 0 || int64_t(distance) < 0)
        return 0.0f;
    return distance > float(range) ? float(range) : distance;
}

// The pointer is taken by reference so that the owner's field is cleared together with the
// release; dropping it a second time then does nothing.
void dropControlLayout(CLayout*& layout) {
    if (layout != nullptr)
        layout->release();
    layout = nullptr;
}

} // namespace

// ---- scroll view ----

CScrollView::CScrollView(IMemoryAllocator* allocator, CViewMask* viewMask) : m_allocator(allocator) {
    // The view's panes are drawn only inside its mask.
    if (viewMask != nullptr) {
        // This reference is given back in reset, which the destructor runs as well.
        viewMask->addRef();
        viewMask->setInverted(true);
    }
    m_viewMask = viewMask;
}

CScrollView::~CScrollView() { reset(); }

void CScrollView::destroySelf() {
    // The allocator is copied first because the destructor ends the life of the member, yet the
    // memory still has to go back to it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CScrollView();
    if (allocator != nullptr)
        allocator->free(this);
}

// Gives up the mask reference and, when bound, both layout references, then returns the view to
// its unbound state so that bind accepts new layouts.
void CScrollView::reset() {
    if (m_viewMask != nullptr)
        m_viewMask->release();
    m_viewMask = nullptr;
    if (m_bound != 0) {
        dropControlLayout(m_frameLayout);
        dropControlLayout(m_contentLayout);
    }
    m_frameLayout = m_contentLayout = nullptr;
    m_contentWidth = m_contentHeight = 0;
    m_maxScrollX = m_maxScrollY = 0;
    m_scrollX = m_scrollY = 0.0f;
    m_bound = 0;
}

// Holds a reference on both layouts until reset. Nothing is changed when the view is already bound
// or the roots do not fit, so a rebind needs a reset first.
bool CScrollView::bind(CLayout* frameLayout, CLayout* contentLayout) {
    if (m_bound != 0 || !controlLayoutsFit(frameLayout, contentLayout))
        return false;
    frameLayout->addRef();
    contentLayout->addRef();
    m_frameLayout = frameLayout;
    m_contentLayout = contentLayout;
    // Set before the calls below, since getFrameRootPane and getContentRootPane answer null while
    // the view is unbound, and updateMask and applyScroll would then do nothing.
    m_bound = 1;
    CPaneBase* content = controlRoot(contentLayout);
    m_contentWidth = content->getSize()[0];
    m_contentHeight = content->getSize()[1];
    if (m_viewMask != nullptr)
        m_viewMask->setEnabled(1);
    // The view size is read from the mask, so the mask must take over the frame's size before the
    // scroll ranges are worked out.
    updateMask();
    int16_t view[2] = {};
    getViewSize(view);
    // The range is the part of the content that does not fit: content 300 wide in a view 100 wide
    // can scroll by 200. The comparison keeps smaller content from wrapping to a huge unsigned
    // value.
    m_maxScrollX = m_contentWidth > view[0] ? uint32_t(m_contentWidth - view[0]) : 0u;
    m_maxScrollY = m_contentHeight > view[1] ? uint32_t(m_contentHeight - view[1]) : 0u;
    updateMask();
    applyScroll();
    return true;
}

void CScrollView::updateMask() { followFrameRoot(m_viewMask, getFrameRootPane()); }

// Scrolling right moves the content left and scrolling down moves it up, as y grows upwards:
// offsets 40 and 25 put the root at (-40, 25). Its z is read first and written back unchanged. The
// frame's world matrix is passed down so that the content follows the frame without being its
// child.
void CScrollView::applyScroll() {
    CPaneBase* frame = getFrameRootPane();
    CPaneBase* content = getContentRootPane();
    if (frame == nullptr || content == nullptr)
        return;
    const float z = controlRootTranslation(content).z();
    setControlRootTranslation(content, -m_scrollX, m_scrollY, z);
    content->updateTree(frame->getWorldMatrix());
}

void CScrollView::update() {
    if (m_bound == 0)
        return;
    updateMask();
    applyScroll();
}

// Without a recorded mask nothing is drawn, because the content would then not be limited to the
// view. The mask goes first, since its index is needed to tag the panes before they are recorded.
bool CScrollView::draw(CLayoutDisplayListMaster* master) {
    if (m_bound == 0)
        return false;
    const int32_t mask = recordControlMask(m_viewMask, master);
    if (mask < 0)
        return false;
    tagLayoutWithMask(m_contentLayout, mask);
    return master->recordLayout(m_contentLayout);
}

float CScrollView::getScrollX() {
    if (m_bound == 0 || m_maxScrollX == 0)
        return 0.0f;
    // Reads the offset back from the panes instead of m_scrollX, with the sign that undoes
    // applyScroll: frame at 0 and content at -40 give 40.
    return clampScrollDistance(controlRootTranslation(getFrameRootPane()).x() -
                                   controlRootTranslation(getContentRootPane()).x(),
                               m_maxScrollX);
}

float CScrollView::getScrollY() {
    if (m_bound == 0 || m_maxScrollY == 0)
        return 0.0f;
    // The operands are swapped against getScrollX because applyScroll moves the content towards
    // larger y.
    return clampScrollDistance(controlRootTranslation(getContentRootPane()).y() -
                                   controlRootTranslation(getFrameRootPane()).y(),
                               m_maxScrollY);
}

CPaneBase* CScrollView::getFrameRootPane() const { return m_bound != 0 ? controlRoot(m_frameLayout) : nullptr; }

CPaneBase* CScrollView::getContentRootPane() const { return m_bound != 0 ? controlRoot(m_contentLayout) : nullptr; }

void CScrollView::getViewSize(int16_t out[2]) const {
    out[0] = m_viewMask != nullptr ? m_viewMask->size[0] : int16_t(0);
    out[1] = m_viewMask != nullptr ? m_viewMask->size[1] : int16_t(0);
}

// ---- list view ----

CListView::CListView(IMemoryAllocator* allocator, CLayoutSystem* system, CViewMask* viewMask)
    : m_allocator(allocator), m_system(system) {
    // The view's panes are drawn only inside its mask.
    if (viewMask != nullptr) {
        viewMask->addRef();
        viewMask->setInverted(true);
    }
    m_viewMask = viewMask;
    prvt::CMemoryAllocatorRes* shared = prvt::sclGetSharedLayoutAllocatorRes();
    m_slots.setAllocator(shared);
    m_refreshSlots.setAllocator(shared);
    m_slots.reserve(kControlReserve);
    m_refreshSlots.reserve(kControlReserve);
}

// reset walks the slot list to release the layouts, so it has to run before the lists give up
// their storage.
CListView::~CListView() {
    reset();
    m_slots.release();
    m_refreshSlots.release();
}

void CListView::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CListView();
    if (allocator != nullptr)
        allocator->free(this);
}

void CListView::reset() {
    if (m_viewMask != nullptr)
        m_viewMask->release();
    m_viewMask = nullptr;
    // The slots own their cloned layouts, so these are released while the nodes can still be
    // reached; clearing the list first would lose them.
    for (auto* node = m_slots.firstNode(); node != m_slots.tailNode(); node = node->next)
        dropControlLayout(node->value.layout);
    m_slots.clear();
    m_refreshSlots.clear();
    dropControlLayout(m_frameLayout);
    dropControlLayout(m_itemLayout);
    m_maxScroll = 0;
    m_scrollPosition = m_previousScrollPosition = 0.0f;
    m_itemCount = m_slotCount = 0;
    m_topIndex = m_previousTopIndex = 0;
    m_itemWidth = m_itemHeight = 0;
    m_bound = 0;
}

// Takes references on both layouts, clones enough slots to cover the frame and sets up the mask.
// The slots stay hidden until setItemCount is called.
bool CListView::bind(CLayout* frameLayout, CLayout* itemLayout) {
    if (m_bound != 0 || !controlLayoutsFit(frameLayout, itemLayout))
        return false;
    // The slot count and every scroll step divide by the item height.
    if (controlRoot(itemLayout)->getSize()[1] <= 0)
        return false;
    frameLayout->addRef();
    itemLayout->addRef();
    m_frameLayout = frameLayout;
    m_itemLayout = itemLayout;
    m_itemWidth = controlRoot(itemLayout)->getSize()[0];
    m_itemHeight = controlRoot(itemLayout)->getSize()[1];
    m_bound = 1;
    if (!addSlotLayouts(getNeededSlotCount())) {
        // A view with too few slots would leave part of its window empty: give everything back.
        CViewMask* mask = m_viewMask;
        // reset would release the mask too. Setting it aside leaves the view as it was before the
        // call, so that bind can be tried again.
        m_viewMask = nullptr;
        reset();
        m_viewMask = mask;
        return false;
    }
    if (m_viewMask != nullptr)
        m_viewMask->setEnabled(1);
    updateMask();
    return true;
}

uint32_t CListView::getNeededSlotCount() const {
    if (m_bound == 0)
        return 0;
    const int32_t frameHeight = controlRoot(m_frameLayout)->getSize()[1];
    // Rounds up, then adds one slot for the row that comes into sight while the top one is partly
    // scrolled out. A frame 100 high with items 30 high gives (100 + 29) / 30 = 4, plus 1, so 5
    // slots. The answer is at least 1 once bound.
    const int32_t covered = (frameHeight + m_itemHeight - 1) / m_itemHeight;
    return uint32_t(covered > 0 ? covered : 0) + 1;
}

void CListView::placeSlot(CLayout* slot, float y) {
    if (CPaneBase* root = controlRoot(slot))
        setControlRootTranslation(root, 0.0f, y, 0.0f);
}

// Clones one layout per slot and stops at the first failure, leaving the slots made so far in the
// list; bind then clears them with reset.
bool CListView::addSlotLayouts(uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) {
        if (m_bound == 0 || m_system == nullptr)
            return false;
        const uint32_t k = m_slotCount;
        CLayout* slot = m_system->cloneLayout(m_itemLayout);
        if (slot == nullptr)
            return false;
        const uint32_t before = m_slots.getCount();
        m_slots.add(S_ITEM_SLOT_INFO{slot, 1});
        // A count that did not grow means the add failed. The clone has no owner then and is
        // released here.
        if (m_slots.getCount() == before) {
            slot->release();
            return false;
        }
        ++m_slotCount;
        // Slots are stacked downwards from 0: with items 30 high, slot 2 sits at -60.
        placeSlot(slot, -float(int32_t(m_itemHeight) * int32_t(k)));
        // setItemCount shows the slots in use.
        controlRoot(slot)->setVisible(false);
        // A new slot has no item shown in it yet, so it is reported to the caller through
        // popRefreshSlot.
        m_refreshSlots.add(m_slots.getCount() - 1);
    }
    return true;
}

uint32_t CListView::getMaxScroll() const {
    if (m_bound == 0)
        return 0;
    int16_t view[2] = {};
    getViewSize(view);
    // Worked out in 64 bits, since the item count times the height may exceed 32 bits. Ten items
    // of 30 in a view of 100 give 200; a list shorter than the view gives 0.
    const int64_t range = int64_t(m_itemCount) * m_itemHeight - view[1];
    return range > 0 ? uint32_t(range > int64_t(UINT32_MAX) ? UINT32_MAX : range) : 0u;
}

void CListView::setItemCount(uint32_t count) {
    if (m_bound == 0)
        return;
    m_itemCount = count;
    m_maxScroll = getMaxScroll();
    // A list that can scroll needs all its slots. One that fits shows a slot per item: 3 items of
    // 30 in a view of 100 leave the last 2 of 5 slots hidden.
    const uint32_t visible = m_maxScroll != 0 ? m_slotCount : count;
    uint32_t h = 0;
    for (auto* node = m_slots.firstNode(); node != m_slots.tailNode(); node = node->next, ++h)
        if (CPaneBase* root = controlRoot(node->value.layout))
            root->setVisible(h < visible);
    // Applied again because a smaller item count may have pulled the range below the current
    // position.
    setScrollPosition(m_scrollPosition);
}

// Keeps a fixed set of slots and moves those that leave one end to the other. With 5 slots of
// height 30, going from 0 to 75 makes item 2 the top one, so 2 slots move from the top to places 4
// and 3 and are reported for new contents.
void CListView::setScrollPosition(float y) {
    if (m_bound == 0)
        return;
    float clamped = y < 0.0f ? 0.0f : y;
    if (clamped > float(m_maxScroll))
        clamped = float(m_maxScroll);
    m_scrollPosition = clamped;
    m_topIndex = uint32_t(m_scrollPosition) / uint32_t(m_itemHeight);
    const uint32_t moved = m_topIndex > m_previousTopIndex ? m_topIndex - m_previousTopIndex
                                                           : m_previousTopIndex - m_topIndex;
    // A jump further than the slot count replaces every slot's item, so moving each slot once is
    // enough.
    const uint32_t r = moved < m_slotCount ? moved : m_slotCount;
    const uint32_t last = m_slotCount - 1;
    if (!(y < m_previousScrollPosition)) {
        // Down the list: top slots go to the bottom. After r moves they hold the last r places,
        // each reported once.
        for (uint32_t i = 0; i < r; ++i) {
            auto* first = m_slots.firstNode();
            first->value.needsRefresh = 1;
            m_slots.moveNode(first, 0, last);
            m_refreshSlots.add(last - i);
        }
    } else {
        // Up the list: bottom slots go to the top, and after r moves they hold places 0 to r - 1.
        for (uint32_t i = 0; i < r; ++i) {
            auto* tail = m_slots.tailNode()->prev;
            tail->value.needsRefresh = 1;
            m_slots.moveNode(tail, last, 0);
            m_refreshSlots.add(i);
        }
    }
    // The part of the top item already scrolled away lifts all slots: at 75 with height 30 it is
    // 15, so the slots sit at 15, -15, -45 and so on.
    const int32_t within = int32_t(m_scrollPosition) % m_itemHeight;
    int32_t h = 0;
    for (auto* node = m_slots.firstNode(); node != m_slots.tailNode(); node = node->next, ++h)
        placeSlot(node->value.layout, float(within - int32_t(m_itemHeight) * h));
    m_previousTopIndex = m_topIndex;
    m_previousScrollPosition = m_scrollPosition;
}

void CListView::setTopIndex(uint32_t index) {
    if (m_bound == 0 || index >= m_itemCount)
        return;
    m_topIndex = index;
    // The position is clamped and the top index derived from it again, so an index near the end
    // may not become the top. With 10 items of 30 and a range of 200, index 9 asks for 270, gets
    // 200 and ends with item 6 on top.
    setScrollPosition(float(index) * float(m_itemHeight));
}

int32_t CListView::getItemIndexOfSlot(uint32_t slot) const {
    // The answer is not held against the item count. With 10 items and 5 slots scrolled to the
    // end, item 6 is on top and slot 4 answers 10, one past the last item, so the caller has to
    // compare.
    return m_bound != 0 ? int32_t(m_topIndex + slot) : -1;
}

CLayout* CListView::getSlotLayout(uint32_t slot) const {
    if (m_bound == 0 || slot >= m_slotCount)
        return nullptr;
    const S_ITEM_SLOT_INFO* info = m_slots.at(slot);
    return info != nullptr ? info->layout : nullptr;
}

int16_t CListView::getItemHeight() const { return m_bound != 0 ? m_itemHeight : int16_t(0); }

// Hands out the place reported last first, and -1 when none is left. update empties the list, so
// the places must be fetched between scrolling and update.
int32_t CListView::popRefreshSlot() {
    if (m_refreshSlots.isEmpty())
        return -1;
    return int32_t(m_refreshSlots.popBack());
}

void CListView::updateMask() { followFrameRoot(m_viewMask, getFrameRootPane()); }

void CListView::update() {
    if (m_bound == 0)
        return;
    updateMask();
    const Matrix4* frameWorld = getFrameRootPane()->getWorldMatrix();
    for (auto* node = m_slots.firstNode(); node != m_slots.tailNode(); node = node->next) {
        // Slots are not children of the frame, so each tree gets the frame's world matrix handed
        // in.
        if (CPaneBase* root = controlRoot(node->value.layout))
            root->updateTree(frameWorld);
        node->value.needsRefresh = 0;
    }
    m_refreshSlots.clear();
}

bool CListView::draw(CLayoutDisplayListMaster* master) {
    if (m_bound == 0)
        return false;
    const int32_t mask = recordControlMask(m_viewMask, master);
    if (mask < 0)
        return false;
    for (auto* node = m_slots.firstNode(); node != m_slots.tailNode(); node = node->next) {
        tagLayoutWithMask(node->value.layout, mask);
        // Stops at the first slot that cannot be recorded; the slots before it stay in the
        // recording.
        if (!master->recordLayout(node->value.layout))
            return false;
    }
    return true;
}

CPaneBase* CListView::getFrameRootPane() const { return m_bound != 0 ? controlRoot(m_frameLayout) : nullptr; }

void CListView::getViewSize(int16_t out[2]) const {
    out[0] = m_viewMask != nullptr ? m_viewMask->size[0] : int16_t(0);
    out[1] = m_viewMask != nullptr ? m_viewMask->size[1] : int16_t(0);
}

// ---- corner fades ----

namespace {

// The factor of one edge for a coordinate: 1 at or beyond fade pixels inside, 0 at or beyond the
// edge, linear between. inside is +1 when the inside lies towards larger coordinates.
float edgeFadeFactor(int32_t value, int32_t edge, uint16_t fade, int32_t inside) {
    if (fade == 0)
        return 1.0f;
    // Multiplying by inside makes the depth positive within the rectangle for either edge. A left
    // edge at 10 with a fade of 8 gives x = 12 a depth of 2 and a factor of 1 - 6/8 = 0.25; a
    // right edge at 100 gives x = 96 a depth of 4 and 0.5.
    const int32_t depth = (value - edge) * inside;
    if (depth >= int32_t(fade))
        return 1.0f;
    if (depth <= 0)
        return 0.0f;
    return 1.0f - float(int32_t(fade) - depth) / float(fade);
}

} // namespace

// Colours are ordered top-left, top-right, bottom-left, bottom-right, while three corners are
// enough to describe the upright rectangle. The four edge factors are multiplied, so a corner
// within two fades is dimmed by both: 0.5 and 0.5 give 0.25.
void fadeCornerAlphas(uint32_t colours[4], const S_INT_POINT corners[3], const S_INT_RECT& clipRect,
                      uint16_t fadeLeft, uint16_t fadeTop, uint16_t fadeRight, uint16_t fadeBottom) {
    const int32_t leftX = corners[0].x;
    const int32_t rightX = corners[1].x;
    const int32_t topY = corners[0].y;
    const int32_t bottomY = corners[2].y;
    const auto factorAt = [&](int32_t x, int32_t y) {
        return edgeFadeFactor(x, clipRect.left, fadeLeft, 1) * edgeFadeFactor(x, clipRect.right, fadeRight, -1) *
               edgeFadeFactor(y, clipRect.top, fadeTop, 1) * edgeFadeFactor(y, clipRect.bottom, fadeBottom, -1);
    };
    const float factors[4] = {factorAt(leftX, topY), factorAt(rightX, topY), factorAt(leftX, bottomY),
                              factorAt(rightX, bottomY)};
    for (int i = 0; i < 4; ++i) {
        const uint32_t alpha = colours[i] >> 24;
        // The fraction is dropped: alpha 255 at 0.25 becomes 63. The factor never exceeds 1, so
        // the result fits the top byte again.
        const auto faded = uint32_t(float(alpha) * factors[i]);
        colours[i] = (colours[i] & 0x00FFFFFFu) | (faded << 24);
    }
}

} // namespace vxgl::scl::ctrl
