// Battle voices.
#include "battle/presentation/voice/BtlVoice.h"

#include "battle/model/BattleEvents.h"
#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"
#include "data/battle/BattleVoiceTable.h"
#include "data/sound/VoiceRequest.h"
#include "vxgl/math/Random.h"

// Chooses and plays battle voices: a kind becomes a table row, the row and a voice set give a
// voice number, and playVoice starts it. takeEvents sends voices reported by battle events down
// the same paths. Occasion voices go through the character's voice slot, so canPlayVoice is asked
// before setVoiceSlot fills it. Skill, support and monster voices start without being stored
// there.
int32_t BtlVoice::occasionRow(int32_t kind) { return btlvoice::drawOccasionRow(kind); }

bool BtlVoice::playOccasionVoice(BtlChara* chara, int32_t voiceSet, int32_t kind) {
    if (voiceSet < 0 || chara == nullptr)
        return false;
    return playOccasionRow(chara, voiceSet, occasionRow(kind));
}

void BtlVoice::takeEvents(const BattleEvents& events) {
    // A VoicePlayed event carries a finished row in its code, so it skips occasionRow. A
    // SkillVoicePlayed event may lack a source, which playSkillActionVoice checks for itself.
    for (const BattleEvent& event : events.all())
        if (event.kind == BattleEventKind::VoicePlayed && event.target != nullptr)
            playOccasionRow(event.target, event.target->getIndex(), event.code);
        else if (event.kind == BattleEventKind::SkillVoicePlayed)
            playSkillActionVoice(event.source, event.target, event.flag, event.value, event.code,
                                 int32_t(event.amount));
}

bool BtlVoice::playOccasionRow(BtlChara* chara, int32_t voiceSet, int32_t row) {
    if (voiceSet < 0 || chara == nullptr)
        return false;
    const BattleVoiceTable* table = getBtlVoiceTable();
    const BattleVoice* voice = table != nullptr && row >= 0 ? table->getPartySituationVoice(voiceSet, row) : nullptr;
    if (voice == nullptr || voice->no < 0)
        return false;
    // Asked last because a yes may already have stopped the voice that was playing; a row without
    // a voice must return before that.
    if (!chara->canPlayVoice(row, kPriority))
        return false;
    // The slot is given the row, not the voice number, because canPlayVoice compares rows.
    chara->setVoiceSlot(playVoice(voice->no), row, kPriority);
    return true;
}

bool BtlVoice::playOccasion(BtlChara* chara, int32_t kind) {
    return chara != nullptr && playOccasionVoice(chara, chara->getIndex(), kind);
}

// The first match wins: a boss battle gives 3 whatever the gap. Otherwise a gap of 5 gives 2 even
// with the advantage, while a gap of 4 with it gives 1.
int32_t BtlVoice::battleStartKind(bool bossBattle, int32_t levelGap, bool advantage) {
    if (bossBattle)
        return 3;
    if (levelGap > 4)
        return 2;
    return advantage ? 1 : 0;
}

// A value of 1 or less gives 6 and pinch is not looked at; from 2 upwards pinch decides between 5
// and 4.
int32_t BtlVoice::victoryKind(int32_t battleVar17, bool pinch) {
    if (battleVar17 <= 1)
        return 6;
    return pinch ? 5 : 4;
}

int32_t BtlVoice::skillTargetKind(bool partyTarget, bool self, int32_t voiceKind) {
    return btlvoice::skillTargetKind(partyTarget, self, voiceKind);
}

int32_t BtlVoice::damageKind(int32_t damage, int32_t maxHp, bool chargeBonus) {
    return btlvoice::damageKind(damage, maxHp, chargeBonus);
}

int32_t BtlVoice::eventKind(int32_t first, int32_t count) { return btlvoice::eventKind(first, count); }

void BtlVoice::playSkillVoice(BtlChara* chara, int32_t skillIndex) {
    const BattleVoiceTable* table = getBtlVoiceTable();
    if (chara == nullptr || table == nullptr)
        return;
    const BattleVoice* voice = table->getPartySkillVoice(chara->getIndex(), skillIndex);
    if (voice == nullptr || voice->no < 0)
        return;
    // Stops the slot's voice whatever its priority, but only once a voice to replace it has been
    // found.
    chara->stopVoice();
    playVoice(voice->no);
}

void BtlVoice::playSupportVoice(int32_t row) {
    const BattleVoiceTable* table = getBtlVoiceTable();
    const BattleVoice* voice = table != nullptr ? table->getSupportVoice(row) : nullptr;
    if (voice != nullptr)
        playVoice(voice->no);
}

void BtlVoice::playMonsterVoice(int32_t voiceSet, int32_t mode, int32_t skillIndex) {
    const BattleVoiceTable* table = getBtlVoiceTable();
    if (skillIndex < 0 || table == nullptr)
        return;
    if (const MonsterVoice* voice = table->findMonsterVoice(voiceSet, mode, skillIndex))
        playVoice(voice->no);
}

// The cases are tried in order: a monster's voice, an assist's support voice, a common effect's
// occasion voice, then the actor's own skill voice. Each of the first three returns, so a party
// assist never reaches the common effect even when one is given.
void BtlVoice::playSkillActionVoice(BtlChara* actor, BtlChara* target, bool assist, int32_t partnerIndex,
                                    int32_t skillIndex, int32_t commonEffect) {
    if (actor == nullptr)
        return;
    if (actor->getSide() != BTL_SIDE_PARTY) {
        // The monster lists are kept by the character's own index (its enemy index), not by
        // getIndex, which numbers monsters after the party.
        playMonsterVoice(actor->getConstructionIndex(), actor->getForm(), skillIndex);
        return;
    }
    if (assist) {
        playSupportVoice(partnerIndex);
        return;
    }
    // Here -1 means no common effect. Any other value stays in this branch, so a negative kind
    // plays nothing rather than falling back to the skill voice.
    if (commonEffect != -1) {
        const bool partyTarget = target != nullptr && target->getSide() == BTL_SIDE_PARTY;
        const int32_t kind = skillTargetKind(partyTarget, target == actor, commonEffect);
        if (kind >= 0)
            playOccasion(actor, kind);
        return;
    }
    playSkillVoice(actor, skillIndex);
}

// A negative number never reaches SoundUtil; the -1 answered instead reads as an empty slot in
// canPlayVoice.
int32_t BtlVoice::playVoice(int32_t voiceNo) { return voiceNo < 0 ? -1 : SoundUtil::playVoiceAuto(voiceNo); }

// The character's voice slot, kept with the voices that fill it.
bool BtlChara::canPlayVoice(int32_t voiceNo, int32_t priority) {
    if (m_voiceHandle >= 0 && SoundUtil::isVoicePlaying(m_voiceHandle)) {
        // The same row never restarts itself, and a lower priority cannot interrupt. An equal
        // priority with another row does: the old voice is stopped and the new one allowed.
        if (voiceNo == m_voiceNo || priority < m_voicePriority)
            return false;
        stopVoice();
        return true;
    }
    m_voiceHandle = -1;
    return true;
}

// Leaves the handle in place; canPlayVoice resets it to -1 the next time it finds that voice no
// longer playing.
void BtlChara::stopVoice() {
    if (m_voiceHandle >= 0 && SoundUtil::isVoicePlaying(m_voiceHandle))
        SoundUtil::stopVoiceById(m_voiceHandle);
}
