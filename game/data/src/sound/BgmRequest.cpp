// Music requests, the cross-fade and the music queries over the framework's stream player.
#include "data/sound/BgmRequest.h"

#include "ambrix/sound/SoundFrontEnd.h"
#include "vxsl/device/VxslTypes.h"

namespace SoundUtil {

namespace {

// The stream player's kind of a music stream.
constexpr int32_t kStreamKindMusic = 1;
// Status word bits of a stream channel, as the sound library sets them.
constexpr uint32_t kStatusPlaying = VXSL_STREAM_PLAYING;
constexpr uint32_t kStatusPaused = VXSL_STREAM_PAUSED;
// Loop values handed to a channel's voice.
constexpr int32_t kLoopForever = -1;
constexpr int32_t kLoopOnce = 0;

// The arrays are indexed by physical channel, not by the logical channel callers pass, and -1
// means no music. A reset also enables music again but leaves the heard flags.
struct MusicState {
    int32_t current[kBgmChannelCount];
    int32_t reserved1[kBgmChannelCount];
    int32_t reserved2[kBgmChannelCount];
    bool disabled = false;
    MusicState() { reset(); }
    void reset() {
        for (int32_t i = 0; i < kBgmChannelCount; ++i)
            current[i] = reserved1[i] = reserved2[i] = -1;
        disabled = false;
    }
};

MusicState g_music;
std::bitset<kBgmCount> g_heard;
BgmHeardStore g_heardStore;

// Both functions must be set before the store is used; with only one, marking and testing both
// stay with g_heard.
bool hasHeardStore() { return g_heardStore.set != nullptr && g_heardStore.test != nullptr; }

// The id must already be in range; play makes sure of that by finding the row first.
void markHeard(int32_t id) {
    if (hasHeardStore())
        g_heardStore.set(id);
    else
        g_heard.set(static_cast<size_t>(id));
}

// There is no null check, so the framework's stream player must exist before any call that reaches
// this.
ambrix::BgmStreamPlayer& player() { return *getBgmPlayer(); }

bool isPhysical(int32_t channel) { return channel >= 0 && channel < kBgmChannelCount; }

// The physical channel a logical one maps to; -1 beyond channel 7.
int32_t physicalOf(int32_t channel) {
    const int32_t physical = player().resolveChannel(channel);
    return isPhysical(physical) ? physical : -1;
}

// A channel without a physical counterpart reads as -1, the same as one with no music.
int32_t stateOf(const int32_t (&values)[kBgmChannelCount], int32_t channel) {
    const int32_t physical = physicalOf(channel);
    return physical >= 0 ? values[physical] : -1;
}

} // namespace

ambrix::BgmStreamPlayer* getBgmPlayer() { return ambrix::getBgmStreamPlayer(); }

int32_t switchBgm(int32_t id, float fadeSeconds, int32_t channel) { return switchBgmAt(id, fadeSeconds, channel, -1); }

int32_t switchBgmAt(int32_t id, float fadeSeconds, int32_t channel, int32_t startSample) {
    const float position = startSample < 0 ? getBgmPosition(channel) : 0.0f;
    // The fade-out is sent before the pair is toggled, so it goes to the channel as it resolves
    // now. Only physical channels 0 and 1 or 4 and 5 have a toggle; on the others the new request
    // uses the same mapping.
    fadeOutBgm(fadeSeconds, channel);
    const int32_t physical = physicalOf(channel);
    if (physical == 0 || physical == 1)
        player().toggleSwapA();
    else if (physical == 4 || physical == 5)
        player().toggleSwapB();
    BgmRequest request;
    request.id = id;
    request.channel = channel;
    if (fadeSeconds > 0.0f)
        request.fadeInSeconds = fadeSeconds;
    // Zero is a real start sample; only a negative value, such as the -1 from switchBgm, selects
    // startSeconds instead.
    if (startSample >= 0)
        request.startSample = startSample;
    else
        request.startSeconds = position;
    return request.play();
}

void stopBgm(int32_t channel) { player().stop(channel, 0.0f); }
void fadeOutBgm(float seconds, int32_t channel) { player().stop(channel, seconds); }
void fadeInBgm(float seconds, int32_t channel) { player().fadeIn(seconds, channel); }
void setBgmVolume(float seconds, float volume, int32_t channel) { player().setVolumeFaded(seconds, volume, channel); }
void setBgmVolumeNow(float volume, int32_t channel) { player().setVolume(volume, channel); }
void setBgmPitch(float pitch, int32_t channel) { player().setPitch(pitch, channel); }
void pauseBgm(bool pause, int32_t channel) { player().pause(pause, channel, 0.0f); }
void setBgmLoop(bool loop, int32_t channel) { player().setVoiceParameter(loop ? kLoopForever : kLoopOnce, channel); }
void loadBgmFile(const std::string& path) { player().load(path.c_str(), kActiveBgmChannel); }

uint32_t getBgmStatus(int32_t channel) {
    const ambrix::BgmStreamChannel* stream = player().getChannel(channel);
    return stream != nullptr ? stream->getStatusWord() : 0;
}

// The paused bit overrules the playing bit: with both set the answer is false.
bool isBgmPlaying(int32_t channel) {
    const uint32_t status = getBgmStatus(channel);
    return (status & kStatusPlaying) != 0 && (status & kStatusPaused) == 0;
}

// Asks the channel object, whereas isBgmPausedInPlayer reads the status word, so the two need not
// agree. Without a channel both answer false.
bool isBgmPaused(int32_t channel) {
    const ambrix::BgmStreamChannel* stream = player().getChannel(channel);
    return stream != nullptr && stream->isPaused();
}

bool isBgmPausedInPlayer(int32_t channel) { return (getBgmStatus(channel) & kStatusPaused) != 0; }

int32_t getCurrentBgm(int32_t channel) { return stateOf(g_music.current, channel); }
int32_t getBgmReserved1(int32_t channel) { return stateOf(g_music.reserved1, channel); }
int32_t getBgmReserved2(int32_t channel) { return stateOf(g_music.reserved2, channel); }
float getBgmPosition(int32_t channel) { return player().getVolume(channel); }
int32_t getBgmPositionSamples(int32_t channel) { return player().getProgress(channel); }
float getBgmVolume(int32_t channel) { return player().getMixingVolume(channel); }

void setBgmDisabled(bool disabled) { g_music.disabled = disabled; }

// Flags already marked are not carried over between g_heard and the store.
void setBgmHeardStore(const BgmHeardStore& store) { g_heardStore = store; }

bool isBgmHeard(int32_t id) {
    if (id < 0 || id >= kBgmCount)
        return false;
    return hasHeardStore() ? g_heardStore.test(id) : g_heard.test(static_cast<size_t>(id));
}
// These are the local flags only; while a complete store is set, new marks go there and not here.
std::bitset<kBgmCount>& getBgmHeardFlags() { return g_heard; }

void resetBgmState() { g_music.reset(); }

} // namespace SoundUtil

// The id comes back on every path, also for an unknown id, disabled music or a refused request, so
// the result does not tell whether anything started.
int32_t BgmRequest::play() const {
    using namespace SoundUtil;
    const BgmRow* row = getBgmRow(id);
    if (row == nullptr || g_music.disabled)
        return id;
    // Marked before the check below, so asking for music that is already playing counts as heard.
    // A request made while music is disabled does not.
    markHeard(id);
    // The same music is left running unless forceRestart is set. If the channel object reports a
    // pause although the status word shows it playing, it is stopped and started afresh.
    if (!forceRestart && getCurrentBgm(channel) == id && isBgmPlaying(channel)) {
        if (!isBgmPaused(channel))
            return id;
        stopBgm(channel);
    }
    ambrix::BgmStreamRequest request;
    request.name = row->streamPath;
    request.channel = channel;
    request.category = kStreamKindMusic;
    request.volume = volume;
    request.pitch = pitch;
    request.loop = loop ? 1 : 0;
    ambrix::setFadeInAndStart(request, fadeInSeconds, startSample, startSeconds);
    const int32_t answered = player().play(request);
    // A refused request leaves the record of current music untouched.
    if (answered < 0)
        return id;
    // The table volume and the record go to the channel the music now plays on (channel 7 for an
    // automatic request, not whatever music was active before).
    player().setCallerVolume(answered, row->baseVolume);
    // The answered channel is resolved again because the record is kept by physical channel; a
    // channel outside that range is not recorded.
    const int32_t physical = physicalOf(answered);
    if (physical >= 0) {
        g_music.current[physical] = id;
        g_music.reserved1[physical] = -1;
        g_music.reserved2[physical] = -1;
    }
    return id;
}
