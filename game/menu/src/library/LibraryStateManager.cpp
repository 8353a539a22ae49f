// The library's state stack.
#include "menu/library/LibraryStateManager.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/StateStackSteps.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/library/LibraryStates.h"

// Keeps the library's states on a stack and passes animate, update and render to the top one only,
// so covered states stand still. States are created by id, go on through push and come off through
// pop, and a pop resumes the state it uncovers. When the last one leaves, the manager marks itself
// finished and tells its owner. States reach the manager and the windows through that same owner.
LibraryStateManager* LibraryStateBase::getStateManager() const {
    return m_owner != nullptr ? m_owner->getStateManager() : nullptr;
}

LibraryWinManager* LibraryStateBase::getWindowManager() const {
    return m_owner != nullptr ? m_owner->getWindowManager() : nullptr;
}

// If states are left, the last pop calls setFinished on the owner, so a non-null m_owner must
// still be alive here.
LibraryStateManager::~LibraryStateManager() {
    popAll();
}

// An id without a case gives null. A new state needs both its case here and an id below
// LIBRARY_STATE_COUNT, or push(int32_t) refuses it.
LibraryStateBase* LibraryStateManager::createState(int32_t id) {
    switch (id) {
    case LIBRARY_STATE_FRAG_EPI:
        return createGameObject<LibraryStateFragEpi>(m_owner);
    case LIBRARY_STATE_FRAG_EFF:
        return createGameObject<LibraryStateFragEff>(m_owner);
    case LIBRARY_STATE_MONSTER:
        return createGameObject<LibraryStateMonster>(m_owner);
    case LIBRARY_STATE_ITEM:
        return createGameObject<LibraryStateItem>(m_owner);
    case LIBRARY_STATE_WORD:
        return createGameObject<LibraryStateWord>(m_owner);
    case LIBRARY_STATE_HELP:
        return createGameObject<LibraryStateHelp>(m_owner);
    case LIBRARY_STATE_COMMON:
        return createGameObject<LibraryStateCommon>(m_owner);
    case LIBRARY_STATE_TOP_MENU:
        return createGameObject<LibraryStateTopMenu>(m_owner);
    default:
        return nullptr;
    }
}

// Handed to the stack helpers as the callback for both pushing and popping.
void LibraryStateManager::requestRepeat() {
    if (m_owner != nullptr)
        m_owner->setRepeat(true);
}

void LibraryStateManager::push(int32_t id) {
    if (id < 0 || id >= LIBRARY_STATE_COUNT)
        return;
    push(createState(id));
}

void LibraryStateManager::push(LibraryStateBase* state) {
    menu_state_stack::pushEntered(m_stack, state, [this] { requestRepeat(); });
}

void LibraryStateManager::pop() {
    // An empty stack returns early, so the owner is not told a second time that the library has
    // finished.
    if (m_stack.empty())
        return;
    // A state below is resumed and the library goes on; only a null result, with nothing left
    // below, reaches the finishing part.
    if (LibraryStateBase* below = menu_state_stack::popTop(m_stack, [this] { requestRepeat(); })) {
        below->resume();
        return;
    }
    m_finished = true;
    if (m_owner != nullptr)
        m_owner->setFinished();
}

// Goes through pop, so each state uncovered on the way down gets resume before it is popped in
// turn.
void LibraryStateManager::popAll() {
    while (!m_stack.empty())
        pop();
}

// The pop comes first, so a state below is resumed before the new one covers it, and the new state
// is not created until the pop is done.
void LibraryStateManager::replaceTop(int32_t id) {
    pop();
    push(id);
}

// Here the caller has already built the new state, so its constructor ran before the old top was
// popped.
void LibraryStateManager::replaceTop(LibraryStateBase* state) {
    pop();
    push(state);
}

bool LibraryStateManager::animate(float dt) {
    if (!m_stack.empty())
        m_stack.back()->animate(dt);
    return true;
}

bool LibraryStateManager::update(float dt) {
    // The top state may pop itself inside this call, so nothing may use it afterwards. Its return
    // value is ignored.
    if (!m_stack.empty())
        m_stack.back()->update(dt);
    return true;
}

bool LibraryStateManager::render() {
    if (!m_stack.empty())
        m_stack.back()->render();
    return true;
}
