// The battle state stack.
#include "battle/flow/state/BtlStateMgr.h"

#include "BtlStateMgrRecords.h"

#include "battle/flow/state/BtlStateAfterBattle.h"
#include "battle/flow/state/BtlStateAfterSkill.h"
#include "battle/flow/state/BtlStateBeforeSkill.h"
#include "battle/flow/state/BtlStateBreakDownBoss.h"
#include "battle/flow/state/BtlStateChainEncount.h"
#include "battle/flow/state/BtlStateChangeActiveChara.h"
#include "battle/flow/state/BtlStateCheckPower.h"
#include "battle/flow/state/BtlStateDeadBoss.h"
#include "battle/flow/state/BtlStateEndCheck.h"
#include "battle/flow/state/BtlStateEndWait.h"
#include "battle/flow/state/BtlStateEnter.h"
#include "battle/flow/state/BtlStateEscapeSupport.h"
#include "battle/flow/state/BtlStateExecCommand.h"
#include "battle/flow/state/BtlStateExecLink.h"
#include "battle/flow/state/BtlStateHelpSkillBefore.h"
#include "battle/flow/state/BtlStateReactionSkillAfter.h"
#include "battle/flow/state/BtlStateReactionSkillBefore.h"
#include "battle/flow/state/BtlStateResultDropItem.h"
#include "battle/flow/state/BtlStateResultStart.h"
#include "battle/flow/state/BtlStateReturnSupport.h"
#include "battle/flow/state/BtlStateReviveBoss.h"
#include "battle/flow/state/BtlStateSelectCharge.h"
#include "battle/flow/state/BtlStateSelectCommand.h"
#include "battle/flow/state/BtlStateSelectItem.h"
#include "battle/flow/state/BtlStateSelectOverDrive.h"
#include "battle/flow/state/BtlStateSelectReflect.h"
#include "battle/flow/state/BtlStateSelectSkill.h"
#include "battle/flow/state/BtlStateSelectTarget.h"
#include "battle/flow/state/BtlStateStartInterval.h"
#include "battle/flow/state/BtlStateInfo.h"
#include "battle/flow/state/BtlStateReStart.h"
#include "battle/flow/state/BtlStateStartWait.h"
#include "battle/flow/state/BtlStateWaitAction.h"
#include "battle/flow/state/BtlStateWaitTurn.h"
#include "vxgl/system/Log.h"

namespace battlestaterecords {

// Builds one state object per id up front and runs the battle as a stack of pointers to them, so
// entering a state again reuses the same object and whatever its fields still hold. The top state
// gets animate, update and render. States don't switch directly: they leave a request with
// setTransition, and processTransitions applies it as a push, a pop or a reset of the stack. A
// creator registered in this table replaces the built-in class for its id, but it must be there
// before the manager is constructed, as the table is read only then.
BtlStateMgr::StateCreator g_creators[BtlStateMgr::kStateIdCount] = {};

} // namespace battlestaterecords

namespace {

using battlestaterecords::g_creators;
using battlestaterecords::isStatelessId;

// The state classes built so far; the other ids get the base state.
BtlState* createBuiltInState(int32_t id, GameModeBattle* battle) {
    // The caller takes ownership of the new object. Ids 3, 4 and 21 have no case and would fall to
    // the base state, but the constructor skips them before it gets here.
    switch (id) {
    case 0:
        return new BtlStateEnter(battle);
    case 1:
        return new BtlStateStartWait(battle);
    case 2:
        return new BtlStateChangeActiveChara(battle);
    case 5:
        return new BtlStateWaitTurn(battle);
    case 6:
        return new BtlStateReviveBoss(battle);
    case 7:
        return new BtlStateReturnSupport(battle);
    case 8:
        return new BtlStateSelectCommand(battle);
    case 9:
        return new BtlStateSelectSkill(battle);
    case 10:
        return new BtlStateSelectItem(battle);
    case 11:
        return new BtlStateSelectTarget(battle);
    case 12:
        return new BtlStateSelectCharge(battle);
    case 13:
        return new BtlStateSelectOverDrive(battle);
    case 15:
        return new BtlStateBeforeSkill(battle);
    case 16:
        return new BtlStateHelpSkillBefore(battle);
    case 17:
        return new BtlStateReactionSkillBefore(battle);
    case 18:
        return new BtlStateExecCommand(battle);
    case 19:
        return new BtlStateWaitAction(battle);
    case 20:
        return new BtlStateReactionSkillAfter(battle);
    case 22:
        return new BtlStateAfterSkill(battle);
    case 23:
        return new BtlStateBreakDownBoss(battle);
    case 24:
        return new BtlStateEscapeSupport(battle);
    case 25:
        return new BtlStateCheckPower(battle);
    case 26:
        return new BtlStateExecLink(battle);
    case 27:
        return new BtlStateEndCheck(battle);
    case 28:
        return new BtlStateChainEncount(battle);
    case 29:
        return new BtlStateSelectReflect(battle);
    case 30:
        return new BtlStateDeadBoss(battle);
    case 31:
        return new BtlStateEndWait(battle);
    case 32:
        return new BtlStateResultStart(battle);
    case 33:
        return new BtlStateResultDropItem(battle);
    case 34:
        return new BtlStateAfterBattle(battle);
    case 14:
        return new BtlStateInfo(battle);
    case 35:
        return new BtlStateStartInterval(battle);
    case 36:
        return new BtlStateReStart(battle);
    default:
        return new BtlState(battle);
    }
}

} // namespace

// Slots of stateless ids stay null, which getState passes on and push treats as nothing to enter.
// For the others a registered creator wins over the built-in class.
BtlStateMgr::BtlStateMgr(GameModeBattle* battle) : m_battle(battle) {
    for (int32_t id = 0; id < kStateIdCount; ++id) {
        if (isStatelessId(id))
            continue;
        m_states[id].reset(g_creators[id] != nullptr ? g_creators[id](battle) : createBuiltInState(id, battle));
    }
}

// The stack is unwound first because exit() runs on the state objects, which must still exist.
// They are then destroyed from the highest id down.
BtlStateMgr::~BtlStateMgr() {
    popAll();
    for (int32_t id = kStateIdCount - 1; id >= 0; --id)
        m_states[id].reset();
}

// Null stands both for an id out of range, such as the -1 that goes with a pop, and for a
// stateless id.
BtlState* BtlStateMgr::getState(int32_t id) const {
    return id >= 0 && id < kStateIdCount ? m_states[id].get() : nullptr;
}

// Returns whether processTransitions should look again at once: true if the state asked for a
// transition inside its own enter(), or if the id has no state, in which case stack and trace stay
// untouched.
bool BtlStateMgr::push(int32_t id) {
    BtlState* state = getState(id);
    if (state == nullptr)
        return true;
    // The trace keeps the latest kTraceLength ids, dropping the oldest. The id is noted before
    // enter(), so requests that follow from it come later in the trace.
    if (m_pushTrace.size() >= kTraceLength)
        m_pushTrace.pop_front();
    m_pushTrace.push_back(id);
    // enter() runs before the state is on the stack, so during it the top is still the previous
    // state, or nothing after a reset.
    state->enter();
    m_stack.push_back(state);
    return state->hasTransition();
}

// The leaving state is still on the stack during its exit(); the one uncovered then gets resume(),
// not enter(), so it keeps what it had set up.
void BtlStateMgr::pop() {
    if (m_stack.empty())
        return;
    BtlState* top = m_stack.back();
    top->exit();
    m_stack.pop_back();
    if (!m_stack.empty())
        m_stack.back()->resume();
}

bool BtlStateMgr::resetAndPush(int32_t id) {
    popAll();
    return push(id);
}

// Exits from the top down without resume(): with A below B, B exits, then A, and A is not woken in
// between.
void BtlStateMgr::popAll() {
    while (!m_stack.empty()) {
        BtlState* top = m_stack.back();
        top->exit();
        m_stack.pop_back();
    }
}

// Follows a chain of requests within one pass. For example, BtlStateReactionSkillBefore with no
// queued reaction requests kExecState in its enter(), push returns true, and the next round
// applies that reset in the same pass.
void BtlStateMgr::processTransitions() {
    if (m_stack.empty())
        return;
    bool more = true;
    for (int32_t applied = 0;; ++applied) {
        BtlState* state = m_stack.back();
        m_lastStateId = state->getStateId();
        int32_t action = BTL_TRANSITION_NONE;
        int32_t id = -1;
        state->getTransition(action, id);
        if (action == BTL_TRANSITION_NONE)
            return;
        // Checked before the request is cleared, so states that keep requesting each other cannot
        // hold the frame here and the request survives.
        if (applied >= kMaxTransitionsPerPass) {
            // The request stays pending and is applied in the next pass.
            vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "BtlStateMgr",
                           "transition chain cut after %d requests (next: action %d, state %d)", applied, action,
                           id);
            return;
        }
        // Cleared before it is applied. A state reset to its own id may set a new request in
        // enter(), which a later clear would wipe, and a state that pushed another would repeat
        // the push once resumed.
        state->setTransition(BTL_TRANSITION_NONE, -1);
        switch (action) {
        case BTL_TRANSITION_PUSH:
            more = push(id);
            break;
        case BTL_TRANSITION_POP:
            pop();
            break;
        case BTL_TRANSITION_RESET:
            more = resetAndPush(id);
            break;
        default:
            break;
        }
        // A pop, or a reset to an id without a state, can leave the stack empty, and the next
        // round would read back() of it. After a pop the loop goes on, so a request of the resumed
        // state is seen too.
        if (!more || m_stack.empty())
            return;
    }
}

bool BtlStateMgr::animate(float dt) { return m_stack.empty() ? true : m_stack.back()->animate(dt); }

bool BtlStateMgr::update(float dt) { return m_stack.empty() ? true : m_stack.back()->update(dt); }

bool BtlStateMgr::render() { return m_stack.empty() ? true : m_stack.back()->render(); }

// Releases the top state alone; states below keep their wait flag. Those that hold in update()
// while waiting move on at their next update.
void BtlStateMgr::clearWaiting() {
    if (!m_stack.empty())
        m_stack.back()->setWaitingEvent(false);
}
