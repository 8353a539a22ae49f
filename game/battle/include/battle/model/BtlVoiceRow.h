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

} // namespace btlvoice
