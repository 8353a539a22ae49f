// The preparation of a decided action.
#include "battle/flow/state/BtlStateBeforeSkill.h"

#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

// Prepares a decided action on entry, then update holds until the HUD frame has slid out before
// asking for the help state. Entering calls a support for the next predicted party actor, rewinds
// the plan and settles the target. Without an actor it stops after the support call, leaving the
// plan, live manager and timeline icon alone, yet update still moves on.
void BtlStateBeforeSkill::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr;
    // The HUD frame slides out while the action plays.
    if (BtlHudMgr* hud = battle->getHudMgr())
        hud->playBasicOut();
    BtlTimeline* timeline = battle->getTimeline();
    if (timeline != nullptr && charas != nullptr)
        if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
            charas->callBestSupport(next);
    if (actor == nullptr)
        return;
    if (timeline != nullptr)
        timeline->clearPendingCosts(actor);
    BtlPartyList* plan = battle->getPartyList();
    if (plan != nullptr) {
        // The plan is rewound before takeNextTarget draws from it further down.
        plan->resetStep();
        plan->takeSnapshot();
        plan->setLinkDone(false);
    }
    const bool actionEntry = timeline != nullptr && timeline->isCurrentActionEntry();
    // Only a party actor outside an action entry, with a plan present, takes its target from the
    // plan. Everyone else keeps the manager's current target.
    if (actor->getSide() != BTL_SIDE_PARTY || actionEntry || plan == nullptr) {
        if (target != nullptr)
            actor->retargetCurrentAction(target->getBattleId());
        // charas needs no null check, as a non-null actor can only have come from it. A null
        // target is passed on as the chosen one, and the action is then not retargeted.
        charas->setChosenTarget(target);
    } else {
        plan->takeNextTarget();
    }
    if (BtlLiveMgr* live = battle->getLiveMgr())
        live->reset();
    if (timeline != nullptr)
        timeline->dimCurrentIcon();
}

bool BtlStateBeforeSkill::update(float) {
    // The help check waits for the HUD frame to be out of the way.
    if (const BtlHudMgr* hud = getBattle()->getHudMgr(); hud != nullptr && hud->isBasicOutPlaying())
        return true;
    // Reached only once the frame is out, so the camera is not reset while it still slides;
    // without a HUD this happens on the first update.
    if (BtlCameraMgr* camera = getBattle()->getCameraMgr())
        camera->reset();
    setTransition(BTL_TRANSITION_RESET, kHelpSkillState);
    return true;
}
