// Battle voices: the line a character speaks for an occasion (battle start, victory, falling,
// reviving, its command turn, the ether gauge, being hit, aiming a skill, HP damage), chosen from
// the battle voice tables, and the skill, support and monster voices. A character speaks one
// occasion line at a time: a new line interrupts the old one unless it is the very same row.
#pragma once

#include <cstdint>

#include "battle/model/BtlVoiceRow.h"

class BattleEvents;
class BtlChara;

class BtlVoice {
public:
    static constexpr int32_t kKindCount = btlvoice::kOccasionKindCount;
    static constexpr int32_t kPriority = 1;

    // The occasion row of a kind (one of three variants for kinds 0 to 20, one of five for 21 to
    // 26, drawn from the generator); -1 for a kind outside 0..26.
    static int32_t occasionRow(int32_t kind);
    // Plays an occasion line of the voice set; false when nothing is played.
    static bool playOccasionVoice(BtlChara* chara, int32_t voiceSet, int32_t kind);
    // The same with the character's own voice set.
    static bool playOccasion(BtlChara* chara, int32_t kind);
    // Plays line row of the voice set (drawn already, -1 none); false when nothing is played.
    static bool playOccasionRow(BtlChara* chara, int32_t voiceSet, int32_t row);
    // Speaks the lines the step's battle events carry, in their order.
    static void takeEvents(const BattleEvents& events);

    // The occasion kinds by their situation.
    static int32_t battleStartKind(bool bossBattle, int32_t levelGap, bool advantage);
    static int32_t victoryKind(int32_t battleVar17, bool pinch);
    static int32_t defeatedKind(bool bossBattle) { return btlvoice::defeatedKind(bossBattle); }
    static int32_t revivedKind(bool bossBattle) { return btlvoice::revivedKind(bossBattle); }
    static int32_t commandKind(bool pinch) { return pinch ? 12 : 11; }
    // 16..18 by the skill's voice kind 0..2 against a non-party target (-1 for other kinds); 20
    // aimed at oneself and 19 at another party character.
    static int32_t skillTargetKind(bool partyTarget, bool self, int32_t voiceKind);
    static int32_t damageKind(int32_t damage, int32_t maxHp, bool chargeBonus);
    // The event command's kind: first plus a draw below count, kept within 0..26; with a count of
    // 1 or less no draw is made.
    static int32_t eventKind(int32_t first, int32_t count);

    static void playSkillVoice(BtlChara* chara, int32_t skillIndex);
    static void playSupportVoice(int32_t row);
    static void playMonsterVoice(int32_t voiceSet, int32_t mode, int32_t skillIndex);
    // The voice of a skill the actor starts: a character outside the party speaks its monster
    // line (its own index, its form, the skill index); a party member's assist gives the partner's
    // support line; a skill with a common effect speaks the aimed-skill occasion (the effect's
    // number as the voice kind, kinds 16 to 20 by the target); any other skill its skill line.
    static void playSkillActionVoice(BtlChara* actor, BtlChara* target, bool assist, int32_t partnerIndex,
                                     int32_t skillIndex, int32_t commonEffect);
    // The sound handle, -1 for a voice number below 0.
    static int32_t playVoice(int32_t voiceNo);
};
