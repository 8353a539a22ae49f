// The background work the game thread polls for: the loading thread's steps, file reads and
// resource loads. A run that has to repeat frame for frame (a seed and an input script) starts
// each frame only once all of it has come to rest, so the frame in which a load is seen to finish
// no longer depends on the machine's speed or load.
#pragma once

#include <cstdint>

namespace ambrix {

// Answers whether one background unit has nothing in hand.
using BackgroundIdleProbe = bool (*)(void* context);

// Registers a unit (a probe and its context; the pair is the key). At most kMaxBackgroundProbes;
// false when full.
inline constexpr int32_t kMaxBackgroundProbes = 16;
bool addBackgroundProbe(BackgroundIdleProbe probe, void* context);
void removeBackgroundProbe(BackgroundIdleProbe probe, void* context);

// Whoever hands a unit work calls this before the unit can be seen busy, so a check that ran
// across the hand-over starts again.
void noteBackgroundWork();

// True once every registered unit reported idle in one sweep with no work handed over during it;
// false when that has not happened within timeoutMs (the caller goes on: a stuck unit must not
// freeze the game).
bool waitForBackgroundRest(uint32_t timeoutMs);

} // namespace ambrix
