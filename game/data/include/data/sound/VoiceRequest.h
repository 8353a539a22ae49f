// Voice requests: spoken lines by voice id 0 to 15,999, in sixteen banks of 1,000 that the sound
// start-up registers with the framework's voice player, which plays them on its four channels.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

struct VoiceRequest {
    int32_t id = -1;
    float volume = 1.0f;
    float pitch = 0.0f; // octaves; the player clamps to -2..1
    // 0 (left) .. 64 (centre) .. 128 (right); converted to -1..1 when played.
    float pan = 64.0f;

    // Starts the request on a channel 0..3 (negative: the first free one); answers the id.
    int32_t play(int32_t channel) const;
};

struct Voice3dRequest {
    int32_t id = -1;
    float volume = 1.0f;
    float pitch = 0.0f;
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    // The player's attenuation distances.
    float maxDistance = 10000.0f;
    float minDistance = 400.0f;

    int32_t play(int32_t channel) const;
};

namespace SoundUtil {

inline constexpr int32_t kVoiceChannelCount = 4;
inline constexpr int32_t kMaxVoiceId = 15999;
inline constexpr int32_t kVoiceBankCount = 16;
inline constexpr int32_t kVoicesPerBank = 1000;
// The options' voice volume in hundredths before the options are read.
inline constexpr int16_t kDefaultVoiceVolumeSetting = 60;

// Bank k: "RES:Sound/Voice/Series" + k * 1000 (at least four digits) + ".fp" and ".fpl".
const char* getVoiceBankPath(int32_t bank);
const char* getVoiceListPath(int32_t bank);
// Registers the sixteen banks, bank k as the player's slot k; false as soon as the framework is
// quitting.
bool loadVoiceBanks();

int32_t playVoice(int32_t id, int32_t channel);
int32_t playVoiceAuto(int32_t id);
void stopVoice(int32_t channel);
// Stops the first channel, from 0 upward, that holds the id.
void stopVoiceById(int32_t id);
bool isVoiceHeld(int32_t id);
// Whether the first channel that holds the id plays.
bool isVoicePlaying(int32_t id);
bool isVoiceChannelPlaying(int32_t channel);
// The first channel that holds the id and plays, else -1.
int32_t findVoiceChannel(int32_t id);
int32_t getVoiceOnChannel(int32_t channel);
void setVoiceVolume(float volume, int32_t channel);
void setVoicePitch(float pitch, int32_t channel);
// Pan on the 0..128 scale.
void setVoicePan(float pan, int32_t channel);

inline int32_t getVoiceChannelCount() { return kVoiceChannelCount; }
inline int32_t getMaxVoiceId() { return kMaxVoiceId; }
inline int32_t getVoiceBank(uint32_t id) { return static_cast<int32_t>(id / kVoicesPerBank); }
// The options' voice volume in hundredths; setting it applies it as the player's master volume.
int16_t getVoiceVolumeSetting();
void setVoiceVolumeSetting(int16_t hundredths);
float getVoiceVolume();

} // namespace SoundUtil
