// The library lists' rows.
#include "menu/library/LibraryRowList.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"

// Builds a scrolling list from a row layout and an area layout and keeps one animator for each
// pair of animation and slot. load fills everything, release empties it, and in between the owner
// calls update and draw. Animations are addressed by their position in the list given to load.
// Queries answer null, 0, false or -1 while no list exists.
void LibraryRowList::load(const char* rowLayout, const char* areaLayout, std::initializer_list<const char*> animations) {
    // Makes load repeatable: the new animators would otherwise be appended after the old ones and
    // shift the animation numbers.
    release();
    m_itemLayout = menu_steps::loadLayout(rowLayout);
    m_listLayout = menu_steps::loadLayout(areaLayout);
    if (m_itemLayout != nullptr)
        vxgl::scl::steps::setVisible(m_itemLayout->getPane(0), false);
    if (m_itemLayout != nullptr && m_listLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    // 0 without a list, so the inner loop below never touches a null m_list. Each animation still
    // gets an empty vector.
    const int32_t slots = slotCount();
    for (const char* name : animations) {
        std::vector<vxgl::scl::CAnimatorBase*>& perSlot = m_animators.emplace_back(size_t(slots), nullptr);
        for (int32_t s = 0; s < slots; ++s)
            perSlot[size_t(s)] = menu_steps::createAnimator(m_list->getItemLayout(s), name);
    }
}

// The list is built from both layouts, so it goes before them. The animator pointers are dropped
// first, so none outlives the row layouts it was made for.
void LibraryRowList::release() {
    m_animators.clear();
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_listLayout);
    ambrix::deleteLayout(m_itemLayout);
}

int32_t LibraryRowList::slotCount() const {
    return m_list != nullptr ? m_list->getSlotCount() : 0;
}

ambrix::AXLayout* LibraryRowList::rowLayout(int32_t row) const {
    return m_list != nullptr ? m_list->getItemLayout(row) : nullptr;
}

// The arguments are slot, then animation, while the table is indexed by animation first. Either
// index out of range gives null.
vxgl::scl::CAnimatorBase* LibraryRowList::animator(int32_t slot, int32_t animation) const {
    if (animation < 0 || size_t(animation) >= m_animators.size())
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& perSlot = m_animators[size_t(animation)];
    return slot >= 0 && size_t(slot) < perSlot.size() ? perSlot[size_t(slot)] : nullptr;
}

bool LibraryRowList::anyPlaying(int32_t slot, std::initializer_list<int32_t> animations) const {
    for (int32_t animation : animations)
        if (vxgl::scl::steps::isPlaying(animator(slot, animation)))
            return true;
    return false;
}

// Looks at no more than the first rows rows, then turns the matching row into its slot. With 8
// slots and rows 5, rows 0 to 4 are searched; an item not among them gives -1.
int32_t LibraryRowList::findSlotShowing(int32_t item, int32_t rows) const {
    for (int32_t row = 0; row < slotCount() && row < rows; ++row)
        if (m_list->getItemIndex(row) == item)
            return m_list->findSlotOfItem(row);
    return -1;
}

// With a count of 3 and 8 slots, slots 0 to 2 are shown and 3 to 7 hidden; 0 hides them all.
void LibraryRowList::showSlots(int32_t count) {
    for (int32_t s = 0; s < slotCount(); ++s) {
        ambrix::AXLayout* row = m_list->getItemLayout(s);
        vxgl::scl::steps::setVisible(row != nullptr ? row->getPane(0) : nullptr, s < count);
    }
}

void LibraryRowList::update(float dt) {
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    if (m_list != nullptr)
        m_list->updateItems(dt);
}

void LibraryRowList::draw() {
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    if (m_list != nullptr)
        m_list->drawItems();
}
