// Music requests: the request record with which screens, the field, the battle and the events
// start background music by BGM id, the cross-fade on a channel pair, and the free functions that
// stop, fade, pause and query music on a logical stream channel of the framework's stream player.
// The music state remembers which BGM started on which physical channel and which BGMs the player
// has heard.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "ambrix/sound/BgmStreamPlayer.h"
#include "data/sound/BgmTable.h"

struct BgmRequest {
    int32_t id = -1;
    // Logical stream channel 0..7; negative: the player takes channel 7 when it is idle.
    int32_t channel = 0;
    int32_t reserved0 = -1;
    int32_t reserved1 = -1;
    // Start again even when the same BGM already plays on the channel.
    bool forceRestart = false;
    float volume = 1.0f;
    float pitch = 0.0f; // octaves; the player clamps to -2..1
    bool loop = true;
    float fadeInSeconds = 0.0f;
    // Start position: in samples when above 0, else in seconds.
    int32_t startSample = 0;
    float startSeconds = 0.0f;

    // Starts the request; answers the id in every case.
    int32_t play() const;
};

namespace SoundUtil {

inline constexpr int32_t kBgmChannelCount = 8;
// The channels the game's music plays on.
inline constexpr int32_t kFieldBgmChannel = 0;
inline constexpr int32_t kBossBgmChannel = 4;
inline constexpr int32_t kMusicListChannel = 6;
// A negative logical channel addresses whatever music is active.
inline constexpr int32_t kActiveBgmChannel = -1;

// Cross-fades to id on the channel's pair (0/1, 4/5): the old music fades out on one physical
// channel while the new one fades in on the other, continuing at the old one's position.
int32_t switchBgm(int32_t id, float fadeSeconds, int32_t channel);
// The same, starting at startSample when it is 0 or more.
int32_t switchBgmAt(int32_t id, float fadeSeconds, int32_t channel, int32_t startSample);

void stopBgm(int32_t channel);
void fadeOutBgm(float seconds, int32_t channel);
// Request volume to 0 at once, then to 1 over seconds.
void fadeInBgm(float seconds, int32_t channel);
void setBgmVolume(float seconds, float volume, int32_t channel);
void setBgmVolumeNow(float volume, int32_t channel);
void setBgmPitch(float pitch, int32_t channel);
void pauseBgm(bool pause, int32_t channel);
void setBgmLoop(bool loop, int32_t channel);
// Loads a stream file into the channel logical channel -1 maps to, without starting it.
void loadBgmFile(const std::string& path);

// Playing and not paused.
bool isBgmPlaying(int32_t channel);
// The pause flag the player recorded for the channel.
bool isBgmPaused(int32_t channel);
// The paused bit of the channel's status word.
bool isBgmPausedInPlayer(int32_t channel);
uint32_t getBgmStatus(int32_t channel);
// The last BGM started on the physical channel the logical one maps to (kept after it stops).
int32_t getCurrentBgm(int32_t channel);
float getBgmPosition(int32_t channel);
int32_t getBgmPositionSamples(int32_t channel);
// The product of the channel's volume factors.
float getBgmVolume(int32_t channel);
int32_t getBgmReserved1(int32_t channel);
int32_t getBgmReserved2(int32_t channel);

// While set, every play request is answered without starting anything.
void setBgmDisabled(bool disabled);
// The heard flags: every valid play request sets its BGM's flag. The system data keeps them: the
// save installs its set at start-up; until then (and with a store cleared) the run keeps its own.
struct BgmHeardStore {
    void (*set)(int32_t id) = nullptr;
    bool (*test)(int32_t id) = nullptr;
};
// A store with either function null puts the run's own flags back.
void setBgmHeardStore(const BgmHeardStore& store);
bool isBgmHeard(int32_t id);
// The run's own flags (used while no store is installed).
std::bitset<kBgmCount>& getBgmHeardFlags();
// Back to the start-of-run state: no current BGM, music enabled. The heard flags are kept.
void resetBgmState();

ambrix::BgmStreamPlayer* getBgmPlayer();

} // namespace SoundUtil
