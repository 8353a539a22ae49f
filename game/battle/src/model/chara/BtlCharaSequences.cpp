// The battle character's short sequences that run as queued events: pauses, the default
// character, and the victory, escape and revival files.
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlSkillEffectPlayer.h"
#include "event/EventCmdArgList.h"

namespace {

// Hands short word lists, skill effects and macros to the character's effect player, and drops the
// request when there is no player. A word list is a code, one argument and a closing ECT_END.
constexpr uint32_t kSequenceTimeWait = 0x70000001u;
constexpr int32_t kVictorySkill = 50;
constexpr int32_t kEscapeSkill = 51;
constexpr int32_t kWinMacro = 25;
constexpr int32_t kAutoReviveMacro = 183;

} // namespace

void BtlChara::queueWait1() {
    const uint32_t words[] = {kSequenceTimeWait, 1u, ECT_END};
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->runCommandEvent(words, false);
}

// Passes true where queueWait1 passes false, so the two differ in more than the count.
void BtlChara::queueWait100() {
    const uint32_t words[] = {kSequenceTimeWait, 100u, ECT_END};
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->runCommandEvent(words, true);
}

void BtlChara::makeDefaultChara(const BtlChara* chara) {
    if (chara == nullptr)
        return;
    // The character travels as its battle id, since the list holds only 32-bit words.
    const uint32_t words[] = {btlskill::kSetDefaultCharaCode, uint32_t(chara->getBattleId()), ECT_END};
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->runCommandEvent(words, false);
}

// The side goes in as a flag that is true for a character outside the party; index and form
// complete the choice.
void BtlChara::playVictorySkill() {
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->playSkillEffect(getSide() != BTL_SIDE_PARTY, m_index, kVictorySkill, getForm(), nullptr, false);
}

void BtlChara::playEscapeSkill() {
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->playSkillEffect(getSide() != BTL_SIDE_PARTY, m_index, kEscapeSkill, getForm(), nullptr, false);
}

void BtlChara::playWinMacro() {
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->playMacro(kWinMacro, nullptr, true, false);
}

void BtlChara::playAutoReviveEffect() {
    BtlSkillEffectPlayer* effects = skillEffects();
    // On any other side nothing plays. Unlike the win macro, this one is given the character
    // itself.
    if (getSide() == BTL_SIDE_PARTY && effects != nullptr)
        effects->playMacro(kAutoReviveMacro, this, false, false);
}
