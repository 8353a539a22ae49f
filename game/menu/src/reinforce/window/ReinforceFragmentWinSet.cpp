// The fragment reinforcement mode's window set.
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/app/TernApp.h"
#include "menu/reinforce/window/ReinforceFragmentWinBG.h"
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"
#include "menu/reinforce/window/ReinforceFragmentWinList.h"

// Owns the screen's three windows, runs them in slot order and carries the list's selection over
// to the detail panel. When the selection changes, the panel shows the new fragment and its answer
// goes back to the list as whether that fragment can be decided on. The shared layout system is
// updated and rendered only after all windows have answered true.
ReinforceFragmentWinSet::ReinforceFragmentWinSet(MakingBackground* background)
    : ReinforceFragmentWinManager(int64_t(reinterpret_cast<intptr_t>(background))) {
    m_windows[kSlotBG] = createGameObject<ReinforceFragmentWinBG>(background);
    m_windows[kSlotInfo] = createGameObject<ReinforceFragmentWinInfo>();
    m_windows[kSlotList] = createGameObject<ReinforceFragmentWinList>();
}

ReinforceFragmentWinSet::~ReinforceFragmentWinSet() {
    // All windows are finalized while the others still exist, and only then destroyed, last slot
    // first.
    finalize();
    for (int32_t slot = kSlotCount - 1; slot >= 0; --slot) {
        destroyGameObject(m_windows[size_t(slot)]);
        m_windows[size_t(slot)] = nullptr;
    }
}

ReinforceFragmentWinManager* ReinforceFragmentWinSet::create(int64_t arg) {
    // The argument has to be a MakingBackground pointer stored as an integer, as the constructor
    // passes it to the base class.
    return createGameObject<ReinforceFragmentWinSet>(reinterpret_cast<MakingBackground*>(static_cast<intptr_t>(arg)));
}

ReinforceFragmentWinSet* ReinforceFragmentWinSet::of(GameModeReinforceFragment& mode) {
    // Gives null when the mode has no windows or has a set of another type.
    return dynamic_cast<ReinforceFragmentWinSet*>(mode.getWindows());
}

void ReinforceFragmentWinSet::initialize() {
    m_layoutSystem = TernApp::getLayoutSystem();
    for (ReinforceFragmentWinBase* window : m_windows)
        if (window != nullptr)
            window->initialize(*this);
    // The selection is read after the windows are initialized, since the list collects its
    // fragments there. The first fragment is shown here because updateWindows reacts only to a
    // change.
    ReinforceFragmentWinList* list = getList();
    m_selectedFragment = list != nullptr ? list->getSelectedFragment() : -1;
    ReinforceFragmentWinInfo* info = getInfo();
    if (list != nullptr && info != nullptr)
        list->setDecidable(info->showFragment(m_selectedFragment));
}

void ReinforceFragmentWinSet::finalize() {
    for (ReinforceFragmentWinBase* window : m_windows)
        if (window != nullptr)
            window->finalize(*this);
}

bool ReinforceFragmentWinSet::updateWindows(float dt) {
    // Reads the slot directly instead of calling getList, so a missing list is not created during
    // an update.
    if (auto* list = static_cast<ReinforceFragmentWinList*>(m_windows[kSlotList]); list != nullptr) {
        const int32_t selected = list->getSelectedFragment();
        if (selected != m_selectedFragment) {
            ReinforceFragmentWinInfo* info = getInfo();
            // Without a panel the fragment counts as not decidable.
            list->setDecidable(info != nullptr && info->showFragment(selected));
            m_selectedFragment = selected;
        }
    }
    bool answer = false;
    for (ReinforceFragmentWinBase* window : m_windows) {
        // An empty slot counts as a no, like a window that answers false. The windows after it and
        // the layout system are then skipped for this call.
        answer = window != nullptr && window->update(dt);
        if (!answer)
            return false;
    }
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    return answer;
}

bool ReinforceFragmentWinSet::draw() {
    bool answer = false;
    for (ReinforceFragmentWinBase* window : m_windows) {
        // The same rule holds for drawing: windows before the one that answered no have been drawn
        // already, and the layout system is not rendered.
        answer = window != nullptr && window->draw();
        if (!answer)
            return false;
    }
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    return answer;
}

ReinforceFragmentWinBG* ReinforceFragmentWinSet::getBG() const {
    return static_cast<ReinforceFragmentWinBG*>(m_windows[kSlotBG]);
}

ReinforceFragmentWinInfo* ReinforceFragmentWinSet::getInfo() {
    ReinforceFragmentWinBase*& window = m_windows[kSlotInfo];
    if (window == nullptr) {
        ReinforceFragmentWinInfo* made = createGameObject<ReinforceFragmentWinInfo>();
        if (made == nullptr)
            return nullptr;
        // Stored in its slot before initialize receives this set, so a getInfo call made from
        // there would find this window instead of creating another.
        window = made;
        made->initialize(*this);
    }
    return static_cast<ReinforceFragmentWinInfo*>(window);
}

ReinforceFragmentWinList* ReinforceFragmentWinSet::getList() {
    ReinforceFragmentWinBase*& window = m_windows[kSlotList];
    // A missing list is created on demand, and initialize fills it from the owned fragments before
    // the caller gets it.
    if (window == nullptr) {
        ReinforceFragmentWinList* made = createGameObject<ReinforceFragmentWinList>();
        if (made == nullptr)
            return nullptr;
        window = made;
        made->initialize(*this);
    }
    return static_cast<ReinforceFragmentWinList*>(window);
}

ReinforceFragmentWinBase* ReinforceFragmentWinSet::getWindow(int32_t slot) const {
    // Gives null both for a slot out of range and for a slot without a window.
    return slot >= 0 && slot < kSlotCount ? m_windows[size_t(slot)] : nullptr;
}
