// The least form of the turn steps not built yet.
#include "battle/state/BtlStateTurnStandIn.h"

#include "battle/BtlPartyList.h"
#include "battle/BtlTimeline.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"

namespace {

// The successor of each passing step.
int32_t standInSuccessor(int32_t id) {
    switch (id) {
    case 6:
        return 7;
    case 7:
        return 8;
    case 12:
        return 15;
    case 15:
        return 16;
    case 22:
        return 23;
    case 23:
        return 24;
    case 24:
        return 25;
    default:
        return 2;
    }
}

} // namespace

bool BtlStateTurnStandIn::coversId(int32_t id) {
    switch (id) {
    case 6: case 7: case 12: case 15: case 22: case 23: case 24:
        return true;
    default:
        return false;
    }
}

void BtlStateTurnStandIn::aimAction() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (actor == nullptr)
        return;
    BtlChara* target = charas->getTarget();
    BtlTimeline* timeline = battle->getTimeline();
    if (timeline != nullptr)
        timeline->clearPendingCosts(actor);
    BtlPartyList* plan = battle->getPartyList();
    if (plan != nullptr) {
        plan->resetStep();
        plan->takeSnapshot();
        plan->setLinkDone(false);
    }
    const bool actionEntry = timeline != nullptr && timeline->isCurrentActionEntry();
    if (actor->getSide() != BTL_SIDE_PARTY || actionEntry || plan == nullptr) {
        if (target != nullptr)
            actor->retargetCurrentAction(target->getBattleId());
        charas->setChosenTarget(target);
    } else {
        plan->takeNextTarget();
    }
}

void BtlStateTurnStandIn::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (m_id == 15) {
        aimAction();
    } else if (m_id == 22 && charas != nullptr) {
        charas->playGroupIdle(BtlCharaMgr::kSelectEveryone);
        charas->removeAllEffectCharas();
        battle->undimScene();
    }
    setTransition(BTL_TRANSITION_RESET, standInSuccessor(m_id));
}

