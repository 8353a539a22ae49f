// The end check after every action.
#include "battle/flow/state/BtlStateEndCheck.h"

#include "battle/model/BtlBoss.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/setup/BtlReturn.h"

void BtlStateEndCheck::enter() {
    GameModeBattle* battle = getBattle();
    if (BtlCharaMgr* charas = battle->getCharaMgr())
        charas->resetAfterTurn();
    battle->setBattleVar(33, 0);
    if (BtlCharaMgr* charas = battle->getCharaMgr())
        charas->removeSupportsExceptCurrent();
    const int32_t result = battle->checkResult();
    if (BtlReturn* record = battle->getReturnRecord())
        record->setResult(result);
    const BtlEtherMgr* ether = battle->getEtherMgr();
    const bool phaseChange = ether != nullptr && ether->getChainFlag();
    // A negative key names no next encounter, as the chain encounter and the table's rows have it
    // (0 is encounter 0's key). A boss battle goes on by its phases (its restart leaves the
    // variable at its default).
    const bool bossBattle = battle->getBoss() != nullptr && battle->getBoss()->isBossBattle();
    if (result == 0 && !phaseChange && !bossBattle && battle->getBattleVar(6) >= 0) {
        setTransition(BTL_TRANSITION_RESET, kChainEncountState);
        return;
    }
    if (result != -1 || phaseChange) {
        if (BtlHudMgr* hud = battle->getHudMgr())
            hud->resetForEnd();
        if (BtlField* field = battle->getField())
            field->stopFieldEffect();
        setTransition(BTL_TRANSITION_RESET, kIntervalState);
        return;
    }
    setTransition(BTL_TRANSITION_RESET, kNextTurnState);
}
