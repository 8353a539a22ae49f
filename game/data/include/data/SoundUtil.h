// The game's one-call sound requests: sound effects by id and the music queries and fades that
// screens make. The tables that turn ids into banks and streams, and the players below them, are
// the sound side's; they take the requests through the installed sink. Without a sink nothing
// plays and no music counts as playing, so screens run the same with or without sound.
#pragma once

#include <cstdint>

#include "ambrix/SoundUtil.h"

// Receives the requests; each operation's default does nothing.
class SoundRequestSink {
public:
    virtual ~SoundRequestSink() = default;
    virtual void playSe(int32_t id) {}
    virtual void fadeOutBgm(float seconds, int32_t channel) {}
    virtual void stopVoice(int32_t channel) {}
    // Channel -1: whatever music is active.
    virtual bool isBgmPlaying(int32_t channel) { return false; }
};

namespace SoundUtil {

inline constexpr int32_t kSeIdCount = 841;

// Installs the sink (not owned); null removes it.
void setRequestSink(SoundRequestSink* sink);
SoundRequestSink* getRequestSink();

// Plays sound effect id 0..840; other ids play nothing. Answers the id.
int32_t playSe(int32_t id);
// Stops the music of a logical channel with a fade over seconds.
void fadeOutBgm(float seconds, int32_t channel);
bool isBgmPlaying(int32_t channel);
void stopVoice(int32_t channel);

} // namespace SoundUtil
