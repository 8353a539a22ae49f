// The fragment reinforcement screen's state stack and the install of its parts.
#include "menu/reinforce/state/ReinforceFragmentStates.h"

#include "core/smallmode/GameModeReinforceFragment.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/VoiceRequest.h"
#include "menu/StateStackSteps.h"
#include "menu/reinforce/state/ReinforceFragmentStateConfirm.h"
#include "menu/reinforce/state/ReinforceFragmentStateList.h"
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"

// Runs the screen as a stack of states in which only the top one is animated, updated and drawn.
// After updating it, the manager reads the requests of whichever state is then on top: a confirm
// request pushes the confirmation, an end request pops. When a pop leaves no state below, the
// screen is marked finished and the mode is told it is done. The install function at the end
// supplies the functions that create this stack and its windows.
ReinforceFragmentStateManager* ReinforceFragmentStateBase::getStateManager() const {
    return dynamic_cast<ReinforceFragmentStateManager*>(m_owner.getStates());
}

ReinforceFragmentWinSet* ReinforceFragmentStateBase::getWindows() const {
    return ReinforceFragmentWinSet::of(m_owner);
}

ReinforceFragmentStateManager::~ReinforceFragmentStateManager() { clear(); }

void ReinforceFragmentStateManager::initialize() {
    m_finished = false;
    SoundUtil::playVoice(kGreetingVoice, 0);
    clear();
}

void ReinforceFragmentStateManager::requestRepeat() { getMode().setRepeat(true); }

void ReinforceFragmentStateManager::push(int32_t id) {
    switch (id) {
    case kStateList:
        push(createGameObject<ReinforceFragmentStateList>(getMode()));
        break;
    case kStateConfirm:
        push(createGameObject<ReinforceFragmentStateConfirm>(getMode()));
        break;
    default:
        break;
    }
}

void ReinforceFragmentStateManager::push(ReinforceFragmentStateBase* state) {
    menu_state_stack::pushEntered(m_stack, state, [this] { requestRepeat(); });
}

// Returns what the uncovered state's resume returns, or 1 when there is none. A pop on an already
// empty stack sets neither the finished flag nor the mode's done.
int32_t ReinforceFragmentStateManager::pop() {
    if (m_stack.empty())
        return 1;
    if (ReinforceFragmentStateBase* below = menu_state_stack::popTop(m_stack, [this] { requestRepeat(); }))
        return below->resume();
    m_finished = true;
    getMode().setDone();
    return 1;
}

void ReinforceFragmentStateManager::clear() {
    while (!m_stack.empty()) {
        ReinforceFragmentStateBase* top = m_stack.back();
        // Each state leaves the stack before it is destroyed, so the stack never holds a destroyed
        // state.
        m_stack.pop_back();
        destroyGameObject(top);
    }
}

void ReinforceFragmentStateManager::animate(float dt) {
    if (!m_stack.empty())
        m_stack.back()->animate(dt);
}

void ReinforceFragmentStateManager::update(float dt) {
    if (m_stack.empty())
        return;
    m_stack.back()->update(dt);
    // The update may have popped the state it ran (the confirmation leaves by itself): only the
    // stack as it is now is read.
    if (m_stack.empty())
        return;
    ReinforceFragmentStateBase* top = m_stack.back();
    if (top->isConfirmRequested() && top->getEndCode() == kStateList) {
        // Reset before the push, or the request would still be set when the list is back on top
        // and would open the confirmation again.
        top->resetConfirmRequest();
        push(kStateConfirm);
        // The end request below is then asked of the state now on top, not of the one that was
        // updated.
        top = m_stack.back();
    }
    if (!top->isEndRequested())
        return;
    const int32_t code = top->getEndCode();
    if (code == kStateList || code == kStateConfirm)
        pop();
}

void ReinforceFragmentStateManager::render() {
    if (!m_stack.empty())
        m_stack.back()->draw();
}

void installReinforceFragmentScreens(bool install) {
    ReinforceFragmentFactory factory;
    if (install) {
        factory.createStates = [](GameModeReinforceFragment& mode) -> ReinforceFragmentStateStack* {
            return createGameObject<ReinforceFragmentStateManager>(mode);
        };
        factory.createWindows = &ReinforceFragmentWinSet::create;
    }
    setReinforceFragmentFactory(factory);
}
