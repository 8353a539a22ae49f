// The check after every action.
#include "battle/flow/state/BtlStateCheckPower.h"

#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// Variable 36 of a character: its turn is still open.
constexpr int32_t kTurnPendingVar = 36;

} // namespace

// Chooses the way on after an action. While the battle is undecided, queued targets go first, each
// sending the flow back to the exec state, and a ready link comes next. Both return early and
// leave the actor's turn open; only the last path closes it.
void BtlStateCheckPower::enter() {
    GameModeBattle* battle = getBattle();
    BtlPartyList* plan = battle->getPartyList();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (battle->checkResult() == -1 && plan != nullptr) {
        if (!plan->isQueueEmpty()) {
            plan->takeNextTarget();
            plan->advanceStep(1);
            setTransition(BTL_TRANSITION_RESET, kExecState);
            return;
        }
        // The link needs at least three party characters, the number the link state shares its
        // roles among.
        if (plan->isLinkReady() && charas != nullptr && charas->countKind(BTL_SIDE_PARTY) > 2) {
            setTransition(BTL_TRANSITION_RESET, kLinkState);
            return;
        }
    }
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    // With variable 36 at zero the turn is not closed here, and battle variables 13 to 15 keep
    // their values.
    if (actor != nullptr && actor->getVar(kTurnPendingVar) != 0) {
        if (plan != nullptr)
            plan->resetStep();
        if (BtlTimeline* timeline = battle->getTimeline())
            timeline->settlePendingCosts();
        actor->playIdlePose();
        // The turn is closed and counted.
        actor->endTurn();
        for (int32_t var : {13, 14, 15})
            battle->setBattleVar(var, -1);
    }
    setTransition(BTL_TRANSITION_RESET, kReactionState);
}
