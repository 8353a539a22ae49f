// The caller-paced mix: one pass at a time, each once the stream players have come to rest.
#include "vxsl/device/PacedMix.h"

#include <chrono>

#include "platform/audio/Audio.h"
#include "platform/threads/Threads.h"
#include "vxsl/streams/CVxslStrPlayer.h"

namespace {

// Polls in whole milliseconds after the first few tries: the threads waited for are woken by the
// sweep itself and usually finish within a time slice.
constexpr int kYieldingTries = 16;

} // namespace

bool vxslWaitForSoundRest(uint32_t limitMs) {
    const auto start = std::chrono::steady_clock::now();
    for (int tries = 0;; ++tries) {
        if (CVxslStrPlayer::allAtRest())
            return true;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs))
            return false;
        platform::Sleep(tries < kYieldingTries ? 0 : 1);
    }
}

uint32_t vxslRenderPacedPasses(uint32_t n, uint32_t restLimitMs, uint32_t* late) {
    uint32_t ran = 0;
    for (; ran < n; ++ran) {
        const bool rested = vxslWaitForSoundRest(restLimitMs);
        if (platform::renderAudioPasses(1) == 0)
            break;
        if (!rested && late != nullptr)
            ++*late;
    }
    return ran;
}
