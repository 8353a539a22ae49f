// What the battle's event commands and states ask of the game-mode manager the battle runs in:
// whether an event is still queued, and a movie over the battle.
#pragma once

#include <cstdint>

class BattleView;

namespace btlevent {

// Whether an event other than the running battle event (battle variable 7 is 1 while one runs,
// and that event stays queued) is still queued; false without an event manager.
bool eventEndPending(const BattleView& view);
// The movie of the id pushed over the battle, and the HUD's action line hidden: the battle
// stands still while the movie plays, and so does the line's timer, which would otherwise bring
// the line back with a name of before it.
void startMovie(const BattleView& view, int32_t movieId);
bool moviePlaying(const BattleView& view);

} // namespace btlevent
