// A revived boss part's repair macro at its turn start.
#include "battle/flow/state/BtlStateReviveBoss.h"

#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

// Plays the repair macro of a boss part that was revived, at the start of its turn. enter() looks
// the macro up and, when there is none, goes on to the support members' return; otherwise it makes
// the part its own target and slides the HUD out. update() then works in two phases: phase 0 waits
// for the HUD and starts the macro, phase 1 waits for its end and moves to the command's
// execution.
void BtlStateReviveBoss::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* chara = charas != nullptr ? charas->getActor() : nullptr;
    const BtlBoss* boss = battle->getBoss();
    const int32_t macro =
        chara != nullptr && boss != nullptr && chara->getFlag(BTL_FLAG_REVIVED) ? boss->getRepairMacro(chara) : -1;
    if (macro == -1) {
        setTransition(BTL_TRANSITION_RESET, kReturnSupportState);
        return;
    }
    m_repairMacro = macro;
    charas->setChosenTarget(chara);
    charas->setTarget(chara);
    chara->pushAction(kWaitActionKind, 0, 0, nullptr, 0);
    chara->retargetCurrentAction(chara->getBattleId());
    if (BtlCmdSelect* select = battle->getCmdSelect())
        select->clearTargets();
    // The HUD frame slides out before the repair plays.
    if (BtlHudMgr* hud = battle->getHudMgr())
        hud->playBasicOut();
    m_phase = 0;
}

bool BtlStateReviveBoss::update(float) {
    // When enter() found no macro, m_repairMacro and m_phase may still hold values of an earlier
    // entry, so nothing may be played.
    if (hasTransition())
        return true;
    GameModeBattle* battle = getBattle();
    if (m_phase == 0) {
        if (const BtlHudMgr* hud = battle->getHudMgr(); hud != nullptr && hud->isBasicOutPlaying())
            return true;
        if (BtlCameraMgr* camera = battle->getCameraMgr())
            camera->reset();
        btlskill::playMacro(contextOf(battle), m_repairMacro, nullptr, true, false);
        // Set together with the phase, so the next update holds below until the wait is cleared.
        setWaitingEvent(true);
        m_phase = 1;
        return true;
    }
    if (isWaitingEvent())
        return true;
    // Applied after the macro has ended and before the state is left.
    if (BtlBoss* boss = battle->getBoss(); boss != nullptr && battle->getCharaMgr() != nullptr)
        boss->applyPartEmissive(battle->getCharaMgr()->getActor());
    setTransition(BTL_TRANSITION_RESET, kExecCommandState);
    return true;
}
