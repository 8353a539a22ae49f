// Sound requests through the installed sink.
#include "data/SoundUtil.h"

namespace {
// Borrowed, never deleted here; the installer must reset it before destroying the sink. While it
// is null, requests are dropped.
SoundRequestSink* g_sink = nullptr;
}

namespace SoundUtil {

void setRequestSink(SoundRequestSink* sink) { g_sink = sink; }
SoundRequestSink* getRequestSink() { return g_sink; }

// Returns the id unchanged even when it is out of range and nothing was played.
int32_t playSe(int32_t id) {
    if (id >= 0 && id < kSeIdCount && g_sink != nullptr)
        g_sink->playSe(id);
    return id;
}

void fadeOutBgm(float seconds, int32_t channel) {
    if (g_sink != nullptr)
        g_sink->fadeOutBgm(seconds, channel);
}

bool isBgmPlaying(int32_t channel) { return g_sink != nullptr && g_sink->isBgmPlaying(channel); }

void stopVoice(int32_t channel) {
    if (g_sink != nullptr)
        g_sink->stopVoice(channel);
}

} // namespace SoundUtil
