// The target choice state.
#include "battle/state/BtlStateSelectTarget.h"

#include "battle/BtlCamera.h"
#include "battle/BtlCameraMgr.h"
#include "battle/BtlCmdSelect.h"
#include "battle/BtlPartyList.h"
#include "battle/BtlTimeline.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "core/GameHost.h"

// Lets the player choose a target for the actor's last action. setupCursor builds the cursor from
// that action, both on entry and on return; animate moves it along and update reads the input. A
// confirmed choice is queued in the party list and leads to another command or to the action
// itself, while a cancel takes the action back and pops the state. m_decided remembers confirmed
// battle ids so that resume can put the cursor back.
void BtlStateSelectTarget::setupCursor() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlCmdSelect* select = battle->getCmdSelect();
    if (actor == nullptr || select == nullptr)
        return;
    select->setupFromAction(actor->getLastAction());
    select->showCursor(true);
}

void BtlStateSelectTarget::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas == nullptr)
        return;
    charas->showAll();
    setupCursor();
    BtlCmdSelect* select = battle->getCmdSelect();
    BtlChara* target = select != nullptr ? select->cursorTarget() : nullptr;
    // With nothing under the cursor the actor becomes the target, so the camera scene started
    // below uses the actor.
    charas->setTarget(target != nullptr ? target : charas->getActor());
    if (BtlCameraMgr* camera = battle->getCameraMgr()) {
        camera->reset();
        camera->startTargetScene(charas->getTarget());
    }
}

void BtlStateSelectTarget::exit() {
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->showCursor(false);
}

void BtlStateSelectTarget::resume() {
    setupCursor();
    if (m_decided.empty())
        return;
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->moveCursorTo(m_decided.back());
    // The choice is open again, so its id is dropped; confirming pushes a new one. Left in, it
    // would be stale when the state is next resumed.
    m_decided.pop_back();
}

bool BtlStateSelectTarget::animate(float dt) {
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->update(dt);
    return true;
}

bool BtlStateSelectTarget::update(float dt) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlCmdSelect* select = battle->getCmdSelect();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (select == nullptr || actor == nullptr)
        return true;
    int32_t id = -1;
    const int32_t result = select->updateInput(dt, id);
    // Done before the target is read below, so a confirm in the same update uses the newly pointed
    // character. An id that stays at -1 keeps the earlier target.
    if (id >= 0)
        charas->setTarget(charas->findByBattleId(id));
    BtlChara* target = charas->getTarget();
    BtlPartyList* plan = battle->getPartyList();
    BtlTimeline* timeline = battle->getTimeline();
    // A confirm without a target does nothing and the state goes on waiting.
    if (result == 0 && target != nullptr) {
        m_decided.push_back(target->getBattleId());
        const BtlCharaAction* last = actor->getLastAction();
        if (plan != nullptr) {
            plan->queueTarget(target->getBattleId());
            // A cost is queued with every target, 0 when there is no last action, so the two
            // queues grow together.
            plan->queueCost(last != nullptr ? actor->getSkillCost(last->getSkillIndex()) : 0);
        }
        select->showCursor(false);
        // Another command is asked for only while the party list has room and the current action
        // is a skill. A full queue, another kind of action or no party list starts the action now.
        if (plan == nullptr || plan->isQueueFull() || actor->getCurrentActionKind() != BTL_ACTION_SKILL) {
            getGameHost().flushInput();
            setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
        } else {
            plan->advanceStep(1);
            if (BtlCameraMgr* camera = battle->getCameraMgr()) {
                camera->reset();
                camera->focusChara(actor);
            }
            setTransition(BTL_TRANSITION_RESET, kCommandState);
        }
    } else if (result == 1) {
        // Cancelling undoes both halves of the command: the action on the actor and its pending
        // cost on the timeline. Removing just one would leave them out of step.
        actor->popLastAction();
        if (timeline != nullptr)
            timeline->popPendingCost(actor);
        if (BtlCameraMgr* cameraMgr = battle->getCameraMgr()) {
            cameraMgr->reset();
            cameraMgr->focusChara(actor);
        }
        if (BtlCamera* camera = battle->getCamera())
            camera->updateController(0.01f);
        setTransition(BTL_TRANSITION_POP, -1);
    }
    return true;
}
