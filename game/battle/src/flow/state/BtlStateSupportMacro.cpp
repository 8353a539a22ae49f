// The support member's macro.
#include "battle/flow/state/BtlStateSupportMacro.h"

#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/flow/state/BtlState.h"

BtlChara* showSupportMacro(BtlState& state, const BtlSupportChara& member, int32_t macro) {
    GameModeBattle* battle = state.getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas == nullptr)
        return nullptr;
    BtlChara* chara = charas->findByCharaId(member.getCharaId());
    if (chara == nullptr)
        chara = charas->findByBattleId(charas->createSupportChara(member.getCharaId(), Vector3(0.0f, 0.0f, 0.0f), false));
    // A full manager makes no character: the member leaves or returns without its scene.
    if (chara == nullptr)
        return nullptr;
    chara->setModelVisible(true);
    chara->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    // The member plays its macro alone: a partner model that mirrors it stays out of the scene,
    // while its own model stays shown.
    if (chara->getPartnerModel() != nullptr)
        chara->hideModel();
    battle->setRepeat(true);
    btlskill::playMacro(contextOf(battle), macro, chara, true, true);
    state.setWaitingEvent(true);
    return chara;
}
