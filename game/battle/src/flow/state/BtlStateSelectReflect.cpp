// The reflect counter after a won boss battle.
#include "battle/flow/state/BtlStateSelectReflect.h"

#include "ambrix/input/Input.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "data/sound/SeRequest.h"

namespace {

constexpr int32_t kReflectDirectionDecide = 4;
constexpr int32_t kReflectNewlyPressed = 1;

// The command menu's reflect prompt: its intro and its strike play between the macros.
BtlHudCommand* reflectPrompt(const GameModeBattle* battle) {
    const BtlHudMgr* hud = battle->getHudMgr();
    return hud != nullptr ? hud->getPartAs<BtlHudCommand>(BTL_HUD_COMMAND) : nullptr;
}

} // namespace

void BtlStateSelectReflect::enter() {
    GameModeBattle* battle = getBattle();
    const BtlBoss* boss = battle->getBoss();
    // The null test has to stand before the calls on boss. If any of these conditions holds, the
    // counter is skipped and the battle goes straight to the dead boss state.
    if (battle->checkResult() != 0 || boss == nullptr || !boss->isBossBattle() ||
        boss->getBossType() == kNoReflectBossType || boss->isMob13cBody()) {
        setTransition(BTL_TRANSITION_RESET, kDeadBossState);
        return;
    }
    if (BtlCharaMgr* charas = battle->getCharaMgr()) {
        // Actor and partners are set before the macro starts, so it begins with this line-up
        // whoever took the last turn.
        charas->setActor(charas->findByCharaId(0));
        charas->setPartner1(charas->findByCharaId(1));
        charas->setPartner2(charas->findByCharaId(2));
    }
    btlskill::playMacro(contextOf(battle), kIntroMacro, nullptr, true, true);
    m_phase = 0;
    setWaitingEvent(true);
}

// Phase 0 waits for the intro, phase 1 for the decide press, and the last phase for the strike to
// finish. A press during the intro is not read. A missing prompt counts as finished, so the state
// then depends on the macro alone.
bool BtlStateSelectReflect::update(float) {
    BtlHudCommand* prompt = reflectPrompt(getBattle());
    switch (m_phase) {
    case 0:
        if (!isWaitingEvent() && (prompt == nullptr || !prompt->isReflectionInPlaying()))
            m_phase = 1;
        break;
    case 1:
        if (ambrix::isDirectionInput(kReflectDirectionDecide, kReflectNewlyPressed)) {
            SoundUtil::playSe(kStrikeSe);
            if (prompt != nullptr)
                prompt->playReflectionEnter();
            btlskill::playMacro(contextOf(getBattle()), kOutroMacro, nullptr, true, false);
            // The wait is set together with the phase change; otherwise the last phase could find
            // no event pending and leave before the outro has played.
            setWaitingEvent(true);
            m_phase = 2;
        }
        break;
    default:
        if (!isWaitingEvent() && (prompt == nullptr || !prompt->isReflectionEnterPlaying()))
            setTransition(BTL_TRANSITION_RESET, kDeadBossState);
        break;
    }
    return true;
}
