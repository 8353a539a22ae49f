// The confirmation of a guard or an escape.
#include "battle/flow/state/BtlStateSelectCharge.h"

#include "ambrix/input/Input.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "data/sound/SeRequest.h"

namespace {

// Asks the player to confirm a guard or an escape already queued as the actor's action. enter()
// shows the matching caption in the skill panel, and animate() reads the pad. Deciding records
// target and cost in the plan, closes the panels and resets the stack to the next state;
// cancelling takes the queued action and its timeline cost back and pops to the state below.
constexpr int32_t kChargeDirectionDecide = 4;
constexpr int32_t kChargeDirectionCancel = 5;
constexpr int32_t kChargeNewlyPressed = 1;

// Null without a HUD or without the part, so callers test the result.
BtlHudSkill* chargePanel(const GameModeBattle* battle) {
    const BtlHudMgr* hud = battle->getHudMgr();
    return hud != nullptr ? hud->getPartAs<BtlHudSkill>(BTL_HUD_SKILL) : nullptr;
}

} // namespace

void BtlStateSelectCharge::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    // The kind the action was queued as: a guard is built as a wait action, whose own kind is
    // that of a plain wait.
    const BtlCharaAction* action = actor != nullptr ? actor->getCurrentAction() : nullptr;
    // Without a current action the kind is -1, which, like any kind other than a guard, takes the
    // second caption, kGuardCaption + 1.
    const int32_t kind = action != nullptr ? action->getRequestedKind() : -1;
    m_caption = kind == BTL_ACTION_GUARD ? kGuardCaption : kGuardCaption + 1;
    // The skill panel opens without its list, with the command's caption, over the background
    // effect's second level.
    if (BtlHudMgr* hud = battle->getHudMgr()) {
        if (auto* panel = static_cast<BtlHudSkill*>(hud->openPart(BTL_HUD_SKILL))) {
            panel->setListVisible(false);
            panel->showDetailText(m_caption);
        }
        if (BtlHudBgEff* background = hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF))
            background->playTransition(1, false);
    }
    if (charas != nullptr)
        charas->showAll();
    if (BtlCmdSelect* select = battle->getCmdSelect(); select != nullptr && actor != nullptr)
        select->setupFromAction(actor->getLastAction());
}

// Decide is tested first, so it wins if both buttons are pressed in the same frame. Without an
// actor the pad isn't read.
bool BtlStateSelectCharge::animate(float) {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (actor == nullptr)
        return true;
    if (ambrix::isDirectionInput(kChargeDirectionDecide, kChargeNewlyPressed)) {
        if (BtlPartyList* plan = battle->getPartyList()) {
            // The actor is queued as its own target, by battle id. The cost comes from the last
            // action's skill, or is 0 when there is no such action.
            plan->queueTarget(actor->getBattleId());
            const BtlCharaAction* last = actor->getLastAction();
            plan->queueCost(last != nullptr ? actor->getSkillCost(last->getSkillIndex()) : 0);
        }
        if (BtlTimeline* timeline = battle->getTimeline())
            timeline->placeCharaIcon(actor, true);
        if (BtlHudSkill* panel = chargePanel(battle))
            panel->closeSkillList();
        if (BtlHudMgr* hud = battle->getHudMgr())
            hud->closePart(BTL_HUD_BG_EFF);
        // Drops the press, so that a state entered in this frame doesn't take it as its own input.
        ambrix::flushInput();
        SoundUtil::playSe(kDecideSe);
        // A reset exits the states below as well, since the choice is final; the cancel below pops
        // this state alone, and the one beneath gets resume().
        setTransition(BTL_TRANSITION_RESET, kBeforeSkillState);
    } else if (ambrix::isDirectionInput(kChargeDirectionCancel, kChargeNewlyPressed)) {
        // Undoes what was queued before this state opened: the action on the actor, then its
        // pending cost and the target marks on the timeline.
        actor->popLastAction();
        if (BtlTimeline* timeline = battle->getTimeline()) {
            timeline->popPendingCost(actor);
            timeline->clearTargetMarks();
        }
        // The background effect stays: the command menu takes it over again.
        if (BtlHudSkill* panel = chargePanel(battle))
            panel->cancelMenu();
        SoundUtil::playSe(kCancelSe);
        setTransition(BTL_TRANSITION_POP, -1);
    }
    return true;
}
