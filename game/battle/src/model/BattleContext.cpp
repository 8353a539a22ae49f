// The battle context's voice records and the occasion rows they carry.
#include "battle/model/BattleContext.h"

#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "vxgl/math/Random.h"

int32_t btlvoice::drawOccasionRow(int32_t kind) {
    if (kind < 0 || kind >= kOccasionKindCount)
        return -1;
    if (kind <= 20)
        return kind * 3 + randRaw() % 3;
    return kind * 5 - 42 + randRaw() % 5;
}

int32_t btlvoice::skillTargetKind(bool partyTarget, bool self, int32_t voiceKind) {
    if (partyTarget)
        return self ? 20 : 19;
    return voiceKind >= 0 && voiceKind <= 2 ? 16 + voiceKind : -1;
}

int32_t btlvoice::damageKind(int32_t damage, int32_t maxHp, bool chargeBonus) {
    // A maximum of 0 counts as the heaviest damage rather than dividing by it.
    const float ratio = maxHp > 0 ? float(damage) / float(maxHp) : 1.0f;
    const int32_t step = ratio < 0.15f ? 0 : ratio < 0.3f ? 1 : 2;
    return 21 + step + (chargeBonus ? 3 : 0);
}

int32_t btlvoice::eventKind(int32_t first, int32_t count) {
    // A count below 1 draws nothing (there is no remainder of a division by it). A kind outside
    // 0 .. 26 is handed on as it is: it has no row, so nothing plays.
    const int32_t draw = count > 0 ? randRaw() % count : 0;
    return first + draw;
}

void BattleContext::speakSkillAction(BtlChara* actor, BtlChara* target, bool assist, int32_t partnerIndex,
                                     int32_t skillIndex, int32_t commonEffect) {
    if (actor == nullptr)
        return;
    // A party member's own common skill speaks an occasion line, whose row is drawn now; the
    // other skill voices draw nothing and play from the record as they are.
    if (actor->getSide() == BTL_SIDE_PARTY && !assist && commonEffect != -1) {
        const bool partyTarget = target != nullptr && target->getSide() == BTL_SIDE_PARTY;
        const int32_t kind = btlvoice::skillTargetKind(partyTarget, target == actor, commonEffect);
        if (kind >= 0)
            speak(actor, kind);
        return;
    }
    BattleEvent event{BattleEventKind::SkillVoicePlayed, actor, target, skillIndex, partnerIndex, assist};
    event.amount = float(commonEffect);
    m_events.push(event);
}

void BattleContext::speak(BtlChara* speaker, int32_t occasion) {
    // A speaker without a voice set draws nothing and says nothing.
    if (speaker == nullptr || speaker->getIndex() < 0)
        return;
    m_events.push(BattleEvent::voicePlayed(speaker, btlvoice::drawOccasionRow(occasion)));
}

int32_t BattleContext::checkResult() const {
    if (getBattleVar(BattleVars::kEndedByEvent) != 0)
        return 3;
    int32_t party = 0;
    int32_t monsters = 0;
    if (getCharaMgr() != nullptr)
        getCharaMgr()->countAlive(party, monsters);
    if (party == 0)
        return 2;
    if (monsters == 0)
        return 0;
    return -1;
}
