// The library mode's window slots.
#include "menu/library/LibraryWinManager.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/library/LibraryWinBG.h"
#include "menu/library/LibraryWinFragEff.h"
#include "menu/library/LibraryWinFragEpi.h"
#include "menu/library/LibraryWinHelp.h"
#include "menu/library/LibraryWinItem.h"
#include "menu/library/LibraryWinMonster.h"
#include "menu/library/LibraryWinSubMenu.h"
#include "menu/library/LibraryWinTopMenu.h"

// Makes the library's windows the first time they are asked for and keeps each in its slot of
// m_slots, so later calls return the same window until the slot is emptied. The content windows
// are handed the background's layout, so their getters bring the background up first. update steps
// the windows and frees those that report being closed, draw goes through them in slot order, and
// the destructor frees whatever is left.
LibraryWinManager::LibraryWinManager(GameModeLibrary* owner) : m_owner(owner) {
    onStart();
}

LibraryWinManager::~LibraryWinManager() {
    releaseAll();
}

// T must be the type that belongs to the slot, as the cast at the end is unchecked. The arguments
// are used only when the slot is empty.
template <class T, class... Args>
T* LibraryWinManager::obtain(int32_t slot, Args... args) {
    LibraryWinBase*& window = m_slots[size_t(slot)];
    if (window == nullptr) {
        T* made = createGameObject<T>(args...);
        // On failure the slot stays null, so the next call tries again.
        if (made == nullptr)
            return nullptr;
        // Stored before initialize runs, so a getter reached from there finds this window instead
        // of making a second one.
        window = made;
        made->initialize();
    }
    return static_cast<T*>(window);
}

namespace {

// Without a background the layout is null, and the content window is still made with that null.
ambrix::AXLayout* layoutOf(LibraryWinBG* background) {
    return background != nullptr ? background->getLayout() : nullptr;
}

} // namespace

LibraryWinBG* LibraryWinManager::getBG() {
    return obtain<LibraryWinBG>(kSlotBG);
}

LibraryWinTopMenu* LibraryWinManager::getTopMenu() {
    return obtain<LibraryWinTopMenu>(kSlotTopMenu);
}

// The content windows need the background's layout, so the background is made first when missing.
LibraryWinSubMenu* LibraryWinManager::getSubMenu() {
    // Tested here as well as in obtain because arguments are evaluated before the call: otherwise
    // getBG would run, and could create a background, although the window already exists.
    if (m_slots[kSlotSubMenu] == nullptr)
        return obtain<LibraryWinSubMenu>(kSlotSubMenu, layoutOf(getBG()));
    return static_cast<LibraryWinSubMenu*>(m_slots[kSlotSubMenu]);
}

LibraryWinFragEpi* LibraryWinManager::getFragEpi() {
    if (m_slots[kSlotFragEpi] == nullptr)
        return obtain<LibraryWinFragEpi>(kSlotFragEpi, layoutOf(getBG()));
    return static_cast<LibraryWinFragEpi*>(m_slots[kSlotFragEpi]);
}

LibraryWinFragEff* LibraryWinManager::getFragEff() {
    if (m_slots[kSlotFragEff] == nullptr)
        return obtain<LibraryWinFragEff>(kSlotFragEff, layoutOf(getBG()));
    return static_cast<LibraryWinFragEff*>(m_slots[kSlotFragEff]);
}

LibraryWinMonster* LibraryWinManager::getMonster() {
    if (m_slots[kSlotMonster] == nullptr)
        return obtain<LibraryWinMonster>(kSlotMonster, layoutOf(getBG()));
    return static_cast<LibraryWinMonster*>(m_slots[kSlotMonster]);
}

LibraryWinItem* LibraryWinManager::getItem() {
    if (m_slots[kSlotItem] == nullptr)
        return obtain<LibraryWinItem>(kSlotItem, layoutOf(getBG()));
    return static_cast<LibraryWinItem*>(m_slots[kSlotItem]);
}

LibraryWinWord* LibraryWinManager::getWord() {
    if (m_slots[kSlotWord] == nullptr)
        return obtain<LibraryWinWord>(kSlotWord, layoutOf(getBG()),
                                      m_owner != nullptr ? m_owner->getPictureExecutor() : nullptr);
    return static_cast<LibraryWinWord*>(m_slots[kSlotWord]);
}

LibraryWinHelp* LibraryWinManager::getHelp() {
    if (m_slots[kSlotHelp] == nullptr)
        return obtain<LibraryWinHelp>(kSlotHelp, layoutOf(getBG()),
                                      m_owner != nullptr ? m_owner->getPictureExecutor() : nullptr);
    return static_cast<LibraryWinHelp*>(m_slots[kSlotHelp]);
}

bool LibraryWinManager::othersPresent() const {
    for (int32_t slot = kSlotBG + 1; slot < kSlotCount; ++slot)
        if (m_slots[size_t(slot)] != nullptr)
            return true;
    return false;
}

bool LibraryWinManager::hasWindow(int32_t slot) const {
    return getWindow(slot) != nullptr;
}

// Only looks and creates nothing, unlike the getters above: an empty slot gives null, and so does
// an index such as -1 or kSlotCount.
LibraryWinBase* LibraryWinManager::getWindow(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? m_slots[size_t(slot)] : nullptr;
}

bool LibraryWinManager::update(float dt) {
    int32_t count = 0;
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        LibraryWinBase*& window = m_slots[slot];
        if (window == nullptr)
            continue;
        // A window freed further down has already been counted, so when the last one goes in this
        // call, m_allClosed is set by the next update, which finds no window at all.
        ++count;
        window->update(dt);
        // Every other window works in the background's layout: a closed background stays until
        // it is the last window, so none of them is left animating a deleted layout.
        if (slot == kSlotBG && othersPresent())
            continue;
        if (window->isClosed()) {
            // The entry list and the top menu call finalize again from their destructors, so
            // finalize has to bear a second run.
            window->finalize();
            destroyGameObject(window);
            window = nullptr;
        }
    }
    if (count == 0)
        m_allClosed = true;
    return true;
}

bool LibraryWinManager::draw() {
    for (LibraryWinBase* window : m_slots)
        if (window != nullptr)
            window->draw();
    return true;
}

// Frees the windows whether or not they report being closed. The emptied slots make a second call
// do nothing.
void LibraryWinManager::releaseAll() {
    for (LibraryWinBase*& window : m_slots) {
        if (window == nullptr)
            continue;
        window->finalize();
        destroyGameObject(window);
        window = nullptr;
    }
}
