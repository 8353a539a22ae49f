// The game's one-call sound requests: sound effects by id and the music queries and fades that
// screens make. The tables that turn ids into banks and streams, and the players below them, are
// the sound side's; they take the requests through the installed sink. Without a sink nothing
// plays and no music counts as playing, so screens run the same with or without sound.
#pragma once

#include <cstdint>

#include "ambrix/SoundUtil.h"

// A music play request: BGM id 0..69 of the BGM file table on a logical channel. Fields the
// callers leave alone keep these defaults.
struct BgmRequest {
    int32_t id = -1;
    int32_t channel = 0;
    int32_t start = -1;
    int32_t loop = -1;
    bool flags[2] = {false, false};
    float volume = 1.0f;
    float values[2] = {0.0f, 1.0f};
    float fadeInSeconds = 0.0f; // above 0: the music fades in over this time
    float tail[2] = {0.0f, 0.0f};

    static constexpr int32_t kBgmIdCount = 70;
    // Hands the request to the sink (ids outside 0..69 play nothing); answers the id. Playing the
    // BGM that already plays on the channel does nothing; that is the player's rule.
    int32_t play() const;
};

// Receives the requests; each operation's default does nothing.
class SoundRequestSink {
public:
    virtual ~SoundRequestSink() = default;
    virtual void playSe(int32_t id) {}
    virtual void fadeOutBgm(float seconds, int32_t channel) {}
    virtual void stopVoice(int32_t channel) {}
    // Channel -1: whatever music is active.
    virtual bool isBgmPlaying(int32_t channel) { return false; }
    virtual void playBgm(const BgmRequest& request) {}
    // Channel 2 of the music player (the environment sound) to fraction of its volume.
    virtual void setEnvVolume(float fraction, float seconds) {}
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
// Sets the environment-sound channel to fraction of its configured volume over seconds.
void setEnvVolume(float fraction, float seconds);

} // namespace SoundUtil
