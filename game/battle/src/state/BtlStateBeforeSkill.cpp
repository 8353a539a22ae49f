// The preparation of a decided action.
#include "battle/state/BtlStateBeforeSkill.h"

#include "battle/BtlCameraMgr.h"
#include "battle/BtlLiveMgr.h"
#include "battle/BtlPartyList.h"
#include "battle/BtlTimeline.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"

// Prepares a decided action in enter and leaves for kHelpSkillState at the first update. The
// timeline's pending costs for the actor are cleared, the party list is reset and snapshotted, and
// the target is settled. That target comes either from the character manager or from the queue
// that BtlStateSelectTarget fills.
void BtlStateBeforeSkill::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr;
    BtlTimeline* timeline = battle->getTimeline();
    // This precedes the actor check, so the support for the predicted party actor is called even
    // when nobody is acting.
    if (timeline != nullptr && charas != nullptr)
        if (BtlChara* next = charas->findByBattleId(timeline->predictNextPartyActor()))
            charas->callBestSupport(next);
    if (actor == nullptr)
        return;
    if (timeline != nullptr)
        timeline->clearPendingCosts(actor);
    BtlPartyList* plan = battle->getPartyList();
    if (plan != nullptr) {
        plan->resetStep();
        plan->takeSnapshot();
        plan->setLinkDone(false);
    }
    const bool actionEntry = timeline != nullptr && timeline->isCurrentActionEntry();
    // The queue serves only a party actor whose timeline entry is not an action entry. Monsters,
    // action entries and battles without a party list keep the manager's current target.
    if (actor->getSide() != BTL_SIDE_PARTY || actionEntry || plan == nullptr) {
        if (target != nullptr)
            actor->retargetCurrentAction(target->getBattleId());
        // A null target is passed on too. The manager itself cannot be null here, since the actor
        // came from it.
        charas->setChosenTarget(target);
    } else {
        plan->takeNextTarget();
    }
    if (BtlLiveMgr* live = battle->getLiveMgr())
        live->reset();
}

bool BtlStateBeforeSkill::update(float) {
    // The HUD frame hides at once while the HUD draws nothing.
    if (BtlCameraMgr* camera = getBattle()->getCameraMgr())
        camera->reset();
    setTransition(BTL_TRANSITION_RESET, kHelpSkillState);
    return true;
}
