// The reflect counter after a won boss battle.
#include "battle/state/BtlStateSelectReflect.h"

#include "ambrix/input/Input.h"
#include "battle/BtlBoss.h"
#include "battle/BtlSkillEffect.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlCharaMgr.h"
#include "data/SeRequest.h"

namespace {

// Runs a short prompt after a won boss battle: an intro macro, a wait for the player's direction
// input, then a sound and an outro macro. m_phase is 0 during the intro, 1 while input is read and
// 2 during the outro, and the waiting-event flag tells when a macro has ended. Battles that do not
// qualify go straight to kDeadBossState, as the finished prompt does.
constexpr int32_t kReflectDirectionDecide = 4;
constexpr int32_t kReflectNewlyPressed = 1;

} // namespace

void BtlStateSelectReflect::enter() {
    GameModeBattle* battle = getBattle();
    const BtlBoss* boss = battle->getBoss();
    // The null check on the boss must stay ahead of the calls made through it.
    if (battle->checkResult() != 0 || boss == nullptr || !boss->isBossBattle() ||
        boss->getBossType() == kNoReflectBossType || boss->isMob13cBody()) {
        setTransition(BTL_TRANSITION_RESET, kDeadBossState);
        return;
    }
    if (BtlCharaMgr* charas = battle->getCharaMgr()) {
        // Characters 0, 1 and 2 take the actor and partner places before the intro macro starts,
        // whoever acted last.
        charas->setActor(charas->findByCharaId(0));
        charas->setPartner1(charas->findByCharaId(1));
        charas->setPartner2(charas->findByCharaId(2));
    }
    btlskill::playMacro(battle, kIntroMacro, nullptr, true, true);
    m_phase = 0;
    setWaitingEvent(true);
}

bool BtlStateSelectReflect::update(float) {
    // The command HUD's reflect prompt animations are not drawn yet, so only the macros are waited
    // on.
    switch (m_phase) {
    case 0:
        // Only the phase changes here, so input is first read on the following update and a press
        // during the intro does not count.
        if (!isWaitingEvent())
            m_phase = 1;
        break;
    case 1:
        if (ambrix::isDirectionInput(kReflectDirectionDecide, kReflectNewlyPressed)) {
            SoundUtil::playSe(kStrikeSe);
            btlskill::playMacro(getBattle(), kOutroMacro, nullptr, true, false);
            setWaitingEvent(true);
            m_phase = 2;
        }
        break;
    default:
        if (!isWaitingEvent())
            setTransition(BTL_TRANSITION_RESET, kDeadBossState);
        break;
    }
    return true;
}
