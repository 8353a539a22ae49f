// Passes of a mix that the caller paces (platform::AudioPacing::manual), each run only once the
// sound library has done everything the passes before it left to its threads: commands applied,
// glides stepped to the sound clock, finished buffers replaced, voice events handled. Two runs
// that make the same calls between the same passes then mix the same samples, however the
// machine scheduled the threads.
#pragma once

#include <cstdint>

// Waits until every stream player is at rest (CVxslStrPlayer::allAtRest); false when that did
// not happen within limitMs.
bool vxslWaitForSoundRest(uint32_t limitMs);

// Runs up to n passes one at a time, each after the wait; answers the passes that ran. A pass
// whose wait ran out still runs (a stuck thread must not stop the mix); `late` (may be null)
// counts those passes.
uint32_t vxslRenderPacedPasses(uint32_t n, uint32_t restLimitMs, uint32_t* late);
