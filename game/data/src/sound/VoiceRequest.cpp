// Voice requests and the voice bank list.
#include "data/sound/VoiceRequest.h"

#include <cstdio>

#include "ambrix/sound/AXVoicePlayer.h"
#include "data/sound/SoundPlacement.h"
#include "../records/FrameworkQuit.h"

namespace SoundUtil {

namespace {

// Passes voice requests to the one voice player and names the bank files it reads. loadVoiceBanks
// registers each bank's pair of paths; after that a request is checked for its id range, converted
// and sent to a given channel, or to one the player picks when the channel is negative. Questions
// about an id are answered by scanning the channels for it. The volume setting is kept here in
// hundredths and pushed to the player as a factor.
constexpr float kHundredths = 0.01f;

struct VoiceBankPaths {
    char bank[kVoiceBankCount][40];
    char list[kVoiceBankCount][40];
};

// Built once on the first call and kept, so the pointers handed out by the path getters stay
// valid.
const VoiceBankPaths& bankPaths() {
    static const VoiceBankPaths paths = [] {
        VoiceBankPaths p{};
        for (int32_t k = 0; k < kVoiceBankCount; ++k) {
            // The number in a file name is the bank index times kVoicesPerBank, padded to four
            // digits, so bank 0 is Series0000.
            std::snprintf(p.bank[k], sizeof p.bank[k], "RES:Sound/Voice/Series%04d.fp", k * kVoicesPerBank);
            std::snprintf(p.list[k], sizeof p.list[k], "RES:Sound/Voice/Series%04d.fpl", k * kVoicesPerBank);
        }
        return p;
    }();
    return paths;
}

int16_t g_voiceVolumeSetting = kDefaultVoiceVolumeSetting;

// The upper bound is inclusive: kMaxVoiceId itself can be played.
bool isVoiceId(int32_t id) { return id >= 0 && id <= kMaxVoiceId; }

ambrix::AXVoicePlayer& voicePlayer() { return ambrix::AXVoicePlayer::getInstance(); }

// The first channel, from 0 upward, that holds the id; -1 when none does.
int32_t firstChannelHolding(int32_t id) {
    for (int32_t c = 0; c < kVoiceChannelCount; ++c)
        if (voicePlayer().getVoice(c) == id)
            return c;
    return -1;
}

} // namespace

const char* getVoiceBankPath(int32_t bank) {
    return bank >= 0 && bank < kVoiceBankCount ? bankPaths().bank[bank] : "";
}

const char* getVoiceListPath(int32_t bank) {
    return bank >= 0 && bank < kVoiceBankCount ? bankPaths().list[bank] : "";
}

bool loadVoiceBanks() {
    for (int32_t k = 0; k < kVoiceBankCount; ++k) {
        // Tested before each bank, so a quit in the middle ends the loop early; the banks
        // registered until then stay registered.
        if (isFrameworkQuitting())
            return false;
        voicePlayer().registerSeries(k, getVoiceBankPath(k), getVoiceListPath(k));
    }
    return true;
}

int32_t playVoice(int32_t id, int32_t channel) {
    VoiceRequest request;
    request.id = id;
    return request.play(channel);
}

int32_t playVoiceAuto(int32_t id) { return playVoice(id, -1); }

void stopVoice(int32_t channel) { voicePlayer().stop(channel); }

// Stops one channel at most, the lowest that holds the id; an id that no channel holds is ignored.
void stopVoiceById(int32_t id) {
    const int32_t channel = firstChannelHolding(id);
    if (channel >= 0)
        voicePlayer().stop(channel);
}

// Holding is weaker than playing: this asks only whether a channel has the id, while
// isVoicePlaying also asks whether that channel is running.
bool isVoiceHeld(int32_t id) { return firstChannelHolding(id) >= 0; }

bool isVoicePlaying(int32_t id) {
    const int32_t channel = firstChannelHolding(id);
    return channel >= 0 && voicePlayer().isPlaying(channel);
}

bool isVoiceChannelPlaying(int32_t channel) { return voicePlayer().isPlaying(channel); }

// Looks at the lowest channel holding the id and no further; if that one is not playing, the
// answer is -1.
int32_t findVoiceChannel(int32_t id) {
    const int32_t channel = firstChannelHolding(id);
    return channel >= 0 && voicePlayer().isPlaying(channel) ? channel : -1;
}

int32_t getVoiceOnChannel(int32_t channel) { return voicePlayer().getVoice(channel); }

void setVoiceVolume(float volume, int32_t channel) { voicePlayer().setVolume(channel, volume); }
void setVoicePitch(float pitch, int32_t channel) { voicePlayer().setPitch(channel, pitch); }
void setVoicePan(float pan, int32_t channel) { voicePlayer().setPan(channel, panToUnit(pan)); }

int16_t getVoiceVolumeSetting() { return g_voiceVolumeSetting; }

void setVoiceVolumeSetting(int16_t hundredths) {
    // Stored before the player is told, because getVoiceVolume computes the factor from this
    // value: 80 becomes 0.8.
    g_voiceVolumeSetting = hundredths;
    voicePlayer().setMasterVolume(getVoiceVolume());
}

float getVoiceVolume() { return static_cast<float>(g_voiceVolumeSetting) * kHundredths; }

} // namespace SoundUtil

// Returns the id in every case, so a caller cannot tell from it whether an id out of range was
// skipped.
int32_t VoiceRequest::play(int32_t channel) const {
    if (!SoundUtil::isVoiceId(id))
        return id;
    ambrix::VoicePlayRequest request;
    request.voice = id;
    request.volume = volume;
    request.pitch = pitch;
    request.pan = SoundUtil::panToUnit(pan);
    if (channel < 0)
        SoundUtil::voicePlayer().play2D(request);
    else
        SoundUtil::voicePlayer().play2DOn(channel, request);
    return id;
}

int32_t Voice3dRequest::play(int32_t channel) const {
    if (!SoundUtil::isVoiceId(id))
        return id;
    ambrix::VoicePlayRequest3D request;
    request.voice = id;
    request.volume = volume;
    request.pitch = pitch;
    // All four components are copied, w included, unlike the 3D effect's second point. No pan is
    // sent, as the request carries a position instead.
    for (int i = 0; i < 4; ++i)
        request.position[i] = position.raw()[i];
    request.maxDistance = maxDistance;
    request.minDistance = minDistance;
    if (channel < 0)
        SoundUtil::voicePlayer().play3D(request);
    else
        SoundUtil::voicePlayer().play3DOn(channel, request);
    return id;
}
