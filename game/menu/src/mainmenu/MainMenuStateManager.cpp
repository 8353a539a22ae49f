// The main menu's state stack and its state factory.
#include "menu/mainmenu/MainMenuStateManager.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/mainmenu/MainMenuSeen.h"
#include "menu/mainmenu/MainMenuStateBase.h"
#include "menu/mainmenu/MainMenuStateCommon.h"
#include "menu/mainmenu/MainMenuStateEmbedded.h"
#include "menu/mainmenu/MainMenuStateFragment.h"
#include "menu/mainmenu/MainMenuStateGrowth.h"
#include "menu/mainmenu/MainMenuStateItem.h"
#include "menu/mainmenu/MainMenuStateMenu.h"
#include "menu/mainmenu/MainMenuStateMission.h"
#include "menu/mainmenu/MainMenuStateStatus.h"

// Keeps the menu's states on a stack, whose top alone is animated, updated and drawn. changeState
// creates a state and pushes it, which suspends the old top and enters the new one. popState just
// moves the top to m_deleted and resumes the state below; suspend, leave and the deletion follow
// at the start of the next animate. A state can therefore pop itself and still finish the function
// it is in.
MainMenuStateManager::~MainMenuStateManager() {
    clearAll();
    for (MainMenuStateBase* state : m_deleted)
        destroyGameObject(state);
    m_deleted.clear();
}

// An index without a case gives null, which pushState ignores, so the stack stays as it was.
MainMenuStateBase* MainMenuStateManager::createState(int32_t index) {
    // The bottom state and the top menu play their openings in full only the first time the menu
    // opens after start-up or a load.
    const uint8_t seen = isMenuSeen() ? 1 : 0;
    switch (index) {
    case kStateCommon:
        return createGameObject<MainMenuStateCommon>(m_owner, index, seen);
    case kStateMenu:
        return createGameObject<MainMenuStateMenu>(m_owner, index, seen);
    case kStateItem:
        return createGameObject<MainMenuStateItem>(m_owner, index);
    case kStateMission:
        return createGameObject<MainMenuStateMission>(m_owner, index);
    case kStateStatus:
        return createGameObject<MainMenuStateStatus>(m_owner, index);
    case kStateFragment:
        return createGameObject<MainMenuStateFragment>(m_owner, index);
    case kStateGrowth:
        return createGameObject<MainMenuStateGrowth>(m_owner, index);
    case kStateSave:
        return createGameObject<MainMenuStateSave>(m_owner, index);
    case kStateDatabase:
        return createGameObject<MainMenuStateDatabase>(m_owner, index);
    case kStateOption:
        return createGameObject<MainMenuStateOption>(m_owner, index);
    default:
        return nullptr;
    }
}

void MainMenuStateManager::changeState(int32_t index) {
    pushState(createState(index));
}

void MainMenuStateManager::pushState(MainMenuStateBase* state) {
    if (state == nullptr)
        return;
    // The old top is suspended before the new state is entered, so its windows are told to close
    // first.
    if (MainMenuStateBase* top = getTop())
        top->suspend();
    // The state is on the stack before enter runs, so a popState made from enter takes off this
    // state and not the one below.
    m_stack.push_back(state);
    state->enter();
    state->afterEnter();
}

void MainMenuStateManager::popState() {
    if (m_stack.empty())
        return;
    m_deleted.push_back(m_stack.back());
    m_stack.pop_back();
    // The state below resumes at once, before the popped one has had its suspend and leave.
    if (MainMenuStateBase* top = getTop())
        top->resume();
}

// Takes the states down from the top and destroys them at once. The ones uncovered on the way are
// not resumed, as they go next.
void MainMenuStateManager::clearAll() {
    while (!m_stack.empty()) {
        MainMenuStateBase* top = m_stack.back();
        top->suspend();
        top->leave();
        m_stack.pop_back();
        destroyGameObject(top);
    }
}

void MainMenuStateManager::animate(float dt) {
    // A state popped during this loop's calls waits for the next pass.
    std::vector<MainMenuStateBase*> deleted;
    deleted.swap(m_deleted);
    for (MainMenuStateBase* state : deleted) {
        state->suspend();
        state->leave();
        destroyGameObject(state);
    }
    // Read after the loop, because a suspend or leave in it may have changed the stack.
    if (MainMenuStateBase* top = getTop())
        top->animate(dt);
}

void MainMenuStateManager::update(float dt) {
    // A popped state gets no further update or draw, though it exists until the next animate.
    if (MainMenuStateBase* top = getTop())
        top->update(dt);
}

void MainMenuStateManager::draw() {
    if (MainMenuStateBase* top = getTop())
        top->draw();
}
