// The target choice state.
#include "battle/flow/state/BtlStateSelectTarget.h"

#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudTargetBase.h"
#include "core/gamemode/GameHost.h"

// The candidates come from the actor's last action, so that action must already have been added
// when this state is entered; the skill list state does this before its push.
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

BtlHudTargetBase* BtlStateSelectTarget::panel() const {
    BtlHudMgr* hud = getBattle()->getHudMgr();
    return hud != nullptr ? hud->getPartAs<BtlHudTargetBase>(m_panelPart) : nullptr;
}

// Callers pass 2 for a monster target, 3 for a party target and 4 after a decision. Cancelling
// plays the opening index in reverse.
void BtlStateSelectTarget::playBackground(int32_t index, bool reverse) const {
    BtlHudMgr* hud = getBattle()->getHudMgr();
    if (BtlHudBgEff* background = hud != nullptr ? hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF) : nullptr)
        background->playTransition(index, reverse);
}

// Shared by enter() and resume(). It relies on m_panelPart, which enter() sets from the first
// target and resume() uses again unchanged.
void BtlStateSelectTarget::openPanel() {
    BtlHudMgr* hud = getBattle()->getHudMgr();
    BtlCharaMgr* charas = getBattle()->getCharaMgr();
    if (hud == nullptr || charas == nullptr)
        return;
    BtlHudTargetBase* targetPanel = panel();
    hud->setCurrentTargetPanel(targetPanel);
    hud->openPart(m_panelPart);
    const BtlChara* actor = charas->getActor();
    if (targetPanel != nullptr && actor != nullptr)
        targetPanel->showEvaluation(actor, actor->getLastAction());
}

// The order matters: the cursor gives the target, the target's side picks the panel, and the panel
// can then be opened. The camera scene comes last, as it is aimed at the target settled here.
void BtlStateSelectTarget::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas == nullptr)
        return;
    charas->showAll();
    setupCursor();
    BtlCmdSelect* select = battle->getCmdSelect();
    if (select != nullptr)
        BtlRunStats::noteTargetList(int32_t(select->getCandidates().size()));
    // Without a candidate under the cursor the actor becomes the target, so a party actor then
    // gets the party panel.
    BtlChara* target = select != nullptr ? select->cursorTarget() : nullptr;
    charas->setTarget(target != nullptr ? target : charas->getActor());
    // The party panel for a party target, the monster panel for any other.
    const BtlChara* chosen = charas->getTarget();
    m_partyTarget = chosen != nullptr && chosen->getSide() == BTL_SIDE_PARTY;
    m_panelPart = m_partyTarget ? BTL_HUD_TARGET_PARTY : BTL_HUD_TARGET_MONSTER;
    openPanel();
    playBackground(m_partyTarget ? 3 : 2, false);
    if (BtlCameraMgr* camera = battle->getCameraMgr()) {
        camera->reset();
        camera->startTargetScene(charas->getTarget());
    }
}

void BtlStateSelectTarget::exit() {
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->showCursor(false);
}

// Runs when a later state pops back here. The last decided target is taken off m_decided and put
// under the cursor again.
void BtlStateSelectTarget::resume() {
    if (BtlHudMgr* hud = getBattle()->getHudMgr())
        if (BtlHud* commands = hud->getPart(BTL_HUD_COMMAND))
            commands->hide(kMenuFadeSeconds);
    openPanel();
    // Setting up the cursor builds it anew from the action, so this has to come before
    // moveCursorTo().
    setupCursor();
    if (m_decided.empty())
        return;
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->moveCursorTo(m_decided.back());
    m_decided.pop_back();
}

bool BtlStateSelectTarget::animate(float dt) {
    if (BtlCmdSelect* select = getBattle()->getCmdSelect())
        select->update(dt);
    return true;
}

// updateInput() reports 0 for a decision, 1 for cancel and 2 for a cursor move. A target id of 0
// or more is applied before the result is handled, so a decision uses the target picked in the
// same call.
bool BtlStateSelectTarget::update(float dt) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlCmdSelect* select = battle->getCmdSelect();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (select == nullptr || actor == nullptr)
        return true;
    int32_t id = -1;
    const int32_t result = select->updateInput(dt, id);
    if (result == 2)
        BtlRunStats::countTargetCursorMove();
    if (id >= 0)
        charas->setTarget(charas->findByBattleId(id));
    // charas needs no test here: a non-null actor could only have come from it.
    BtlChara* target = charas->getTarget();
    BtlPartyList* plan = battle->getPartyList();
    BtlTimeline* timeline = battle->getTimeline();
    BtlHudTargetBase* targetPanel = panel();
    if (result == 0 && target != nullptr) {
        m_decided.push_back(target->getBattleId());
        if (timeline != nullptr)
            timeline->placeCharaIcon(actor);
        const BtlCharaAction* last = actor->getLastAction();
        if (plan != nullptr) {
            plan->queueTarget(target->getBattleId());
            // A cost is queued with every target, 0 if there is no last action, so that the queued
            // targets and costs stay in step.
            plan->queueCost(last != nullptr ? actor->getSkillCost(last->getSkillIndex()) : 0);
        }
        playBackground(4, false);
        // The choice is over when the queue is full or when the action is not a skill. A missing
        // plan also takes this branch, which lets the other one use plan without a test.
        if (plan == nullptr || plan->isQueueFull() || actor->getCurrentActionKind() != BTL_ACTION_SKILL) {
            if (targetPanel != nullptr)
                targetPanel->decide(0);
            select->showCursor(false);
            getGameHost().flushInput();
            setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
        } else {
            if (targetPanel != nullptr)
                targetPanel->decide(1);
            select->showCursor(false);
            if (BtlHudMgr* hud = battle->getHudMgr())
                if (BtlHud* commands = hud->getPart(BTL_HUD_COMMAND))
                    commands->show(0.0f);
            // Moves the plan on before the command menu returns, so its count of actions left
            // drops by one.
            plan->advanceStep(1);
            if (BtlCameraMgr* camera = battle->getCameraMgr()) {
                camera->reset();
                camera->focusChara(actor);
            }
            // A pop would lead back to the skill list, as it does on cancel. The reset enters the
            // command state anew for the next action, and the queued targets make it keep its
            // earlier decisions.
            setTransition(BTL_TRANSITION_RESET, kCommandState);
        }
    } else if (result == 1) {
        // Undoes what the skill list added, the action and its pending cost. The plan is left
        // alone, since its target and cost are queued only on a decision.
        actor->popLastAction();
        if (timeline != nullptr) {
            timeline->popPendingCost(actor);
            timeline->clearTargetMarks();
        }
        if (targetPanel != nullptr)
            targetPanel->cancel();
        playBackground(m_partyTarget ? 3 : 2, true);
        if (BtlCameraMgr* cameraMgr = battle->getCameraMgr()) {
            cameraMgr->reset();
            cameraMgr->focusChara(actor);
        }
        if (BtlCamera* camera = battle->getCamera())
            camera->updateController(0.01f);
        // Returns to the skill list, whose resume() selects the row chosen before.
        setTransition(BTL_TRANSITION_POP, -1);
    } else if (result == 2 && targetPanel != nullptr) {
        targetPanel->updateCursor();
    }
    return true;
}
