// Which line of a voice set a character speaks for an occasion (battle start, victory, falling,
// reviving, being hit ...): the rules draw the row when the occasion happens, so the generator's
// draws keep their order; the voice plays when the screen takes the battle event.
#pragma once

#include <cstdint>

namespace btlvoice {

inline constexpr int32_t kOccasionKindCount = 27;

// The row of the occasion's lines (kinds 0 .. 20 have three lines each, 21 .. 26 five, one drawn
// from the generator); -1 for a kind outside 0 .. 26, with nothing drawn.
int32_t drawOccasionRow(int32_t kind);

// The occasion kinds the rules choose.
inline int32_t defeatedKind(bool bossBattle) { return bossBattle ? 8 : 7; }
inline int32_t revivedKind(bool bossBattle) { return bossBattle ? 10 : 9; }
// 13 for the ether charge (kind 0), 14 for the recovery (kind 1); the other kinds have no line.
inline int32_t etherKind(int32_t kind) { return kind == 0 ? 13 : kind == 1 ? 14 : -1; }
// 16..18 by the skill's voice kind 0..2 against a non-party target (-1 for other kinds); 20
// aimed at oneself and 19 at another party character.
int32_t skillTargetKind(bool partyTarget, bool self, int32_t voiceKind);
// 21..23 by the share of the maximum HP the hit took (a tenth and a half of it as the steps), 3
// more with the ether charge bonus.
int32_t damageKind(int32_t damage, int32_t maxHp, bool chargeBonus);
// An event command's kind: first plus a draw below count; with a count below 1 no draw is made.
int32_t eventKind(int32_t first, int32_t count);

} // namespace btlvoice
