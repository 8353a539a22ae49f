// The sound-effect player the menu cursor plays its sounds through, and the request record it
// plays. The sound library owns the real player; until a player is installed the process-wide
// one has no voices, plays nothing and answers -1, so screens run the same with or without sound.
#pragma once

#include <cstdint>

struct SoundRequest {
    uint8_t cue = 0;  // cue index within the bank
    uint8_t bank = 0;
    // Voice parameters keep their defaults for the cursor's sounds.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool hasPosition = false;
};

class SePlayer {
public:
    virtual ~SePlayer() = default;
    // A voice handle, or -1 when nothing plays.
    virtual int32_t play(const SoundRequest& request) { return -1; }
};

namespace SoundUtil {
// The process-wide sound-effect player; never null.
SePlayer* getSePlayer();
// Installs the player the sound library provides (the caller keeps it alive); null restores the
// silent one.
void setSePlayer(SePlayer* player);
} // namespace SoundUtil

// Plays a request through a player; -1 when no player or nothing played.
int32_t playSoundRequest(SePlayer* player, const SoundRequest& request);
