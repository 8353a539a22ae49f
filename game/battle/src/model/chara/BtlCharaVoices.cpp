// The battle context's voice records: a character's occasion line, or a skill action's voice, goes
// up as a battle event. They read the speaker's side and voice set, so they sit with the
// characters; the context's own header names no character's member.
#include "battle/model/BattleContext.h"

#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"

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
