// The stream sound player: channel mapping, requests, volumes and the per-frame retirement.
#include "ambrix/sound/BgmStreamPlayer.h"

#include <algorithm>

#include "ambrix/file/PathAlias.h"

namespace ambrix {

namespace {

// Fade seconds to whole milliseconds (truncated); a negative fade counts as 0.
int32_t toMilliseconds(float seconds) {
    // A NaN fails the comparison and gives 0 as well. A fade of 0.0015 seconds becomes 1
    // millisecond.
    return seconds > 0.0f ? static_cast<int32_t>(seconds * 1000.0f) : 0;
}

// Category of channels 0 to 6; channel 7 starts with 0 and takes the category of whatever is played
// on it automatically.
constexpr int32_t kChannelCategories[BgmStreamPlayer::kAutoChannel] = {1, 1, 2, 3, 1, 1, 1};

// A category outside 1 to 3, including 0, plays at the full factor of 1.0.
float categoryVolume(int32_t category) {
    switch (category) {
    case 1:
        return BgmStreamPlayer::kCategory1Volume;
    case 2:
        return BgmStreamPlayer::kCategory2Volume;
    case 3:
        return BgmStreamPlayer::kCategory3Volume;
    default:
        return 1.0f;
    }
}

bool isPhysical(int32_t index) {
    return index >= 0 && index < BgmStreamPlayer::kChannelCount;
}

} // namespace

// A positive startSample takes precedence over startSeconds and sets the flag word: 48000 is
// stored as flag 1 and value 48000.0, while 0 with 0.5 gives flag 0 and value 0.5. Samples pass
// through a float, so above 16777216 not every number is kept exactly.
void setFadeInAndStart(BgmStreamRequest& request, float fadeInSeconds, int32_t startSample, float startSeconds) {
    request.fadeInMs = toMilliseconds(fadeInSeconds);
    request.flagWord = startSample > 0 ? 1u : 0u;
    request.startValue = startSample > 0 ? static_cast<float>(startSample) : startSeconds;
}

void BgmStreamPlayer::initialize(vxgl::CSoundDevice* device) {
    m_device = device;
    for (int i = 0; i < kChannelCount; ++i) {
        SpinLockGuard guard(&m_locks[i]);
        BgmStreamChannel& channel = m_channels[i];
        channel.bind(device);
        // The automatic channel is left out, so it keeps the reserved mark and category it already
        // has.
        if (i < kAutoChannel) {
            channel.setReserved(0);
            channel.setCategory(kChannelCategories[i]);
        }
        channel.setFactor(BgmStreamChannel::kFactorCategory,
                          channel.getCategory() == 1 ? kCategory1Volume : kCategory2Volume, 0);
    }
}

void BgmStreamPlayer::release() {
    for (int i = 0; i < kChannelCount; ++i) {
        SpinLockGuard guard(&m_locks[i]);
        m_channels[i].release();
        m_started[i] = 0;
    }
    m_device = nullptr;
}

// Both tests are needed. The started mark stays set after a track runs out, and stop clears it at
// once, so a channel that is still fading out no longer counts as playing.
bool BgmStreamPlayer::groupPlays(int physical) const {
    return m_started[physical] != 0 && m_channels[physical].isPlaying();
}

// A negative number means whatever plays now, looked for in the order 0/1, 4/5, 6, 7, with 0 when
// none of them does. The swaps are applied after that. Other numbers, even those beyond the
// channels, pass through unchanged, so callers must test the result with isPhysical.
int32_t BgmStreamPlayer::resolveChannel(int32_t logical) {
    if (logical < 0) {
        if (groupPlays(0) || groupPlays(1))
            logical = 0;
        else if (groupPlays(4) || groupPlays(5))
            logical = 4;
        else if (groupPlays(6))
            logical = 6;
        else if (groupPlays(7))
            logical = 7;
        else
            logical = 0;
    }
    // Each pair is searched as one group and answered with its first number, and the swap picks
    // the member. With physical channel 1 playing and the swap set, -1 becomes 0 and then 1.
    if (m_swapA != 0 && (logical == 0 || logical == 1))
        logical ^= 1;
    if (m_swapB != 0 && (logical == 4 || logical == 5))
        logical = logical == 4 ? 5 : 4;
    return logical;
}

BgmStreamChannel* BgmStreamPlayer::getChannel(int32_t logical) {
    const int32_t physical = resolveChannel(logical);
    return isPhysical(physical) ? &m_channels[physical] : nullptr;
}

// Runs fn with the channel's lock held. For a refused number fn is not called, so the getters
// below return the default they set beforehand.
template <class Fn> void BgmStreamPlayer::withChannel(int32_t logical, Fn fn) {
    const int32_t physical = resolveChannel(logical);
    if (!isPhysical(physical))
        return;
    SpinLockGuard guard(&m_locks[physical]);
    fn(m_channels[physical], physical);
}

// Here a negative channel means the automatic channel, not the one that plays now as in
// resolveChannel. Returns the logical channel, or -1 when the request is refused.
int32_t BgmStreamPlayer::play(const BgmStreamRequest& request) {
    const bool automatic = request.channel < 0;
    const int32_t logical = automatic ? kAutoChannel : request.channel;
    // A channel beyond the eight is refused as getChannel refuses it.
    const int32_t physical = automatic ? kAutoChannel : resolveChannel(logical);
    if (!isPhysical(physical))
        return -1;

    SpinLockGuard guard(&m_locks[physical]);
    BgmStreamChannel& channel = m_channels[physical];
    // An automatic request never interrupts: it is refused while the channel is reserved or busy.
    // A request that names a channel replaces what is on it.
    if (automatic && (channel.getReserved() != 0 || !channel.isIdle()))
        return -1;
    if (channel.isLoaded()) {
        // The voice is stopped before its stream list is released. The unload is needed as well,
        // because a channel that is still loaded refuses the next load.
        channel.stop(0);
        channel.unload();
    }
    char resolved[kResolvedPathCapacity];
    const char* name =
        resolvePath(request.name.c_str(), resolved, kResolvedPathCapacity) ? resolved : request.name.c_str();
    // Lines about the file name it as the request did, not by the device's path.
    channel.load(name, request.name.c_str());
    if (automatic) {
        channel.setFactor(BgmStreamChannel::kFactorCategory, categoryVolume(request.category), 0);
        channel.setCategory(request.category);
    }
    // All factors are set before channel.play, which takes their product as the start volume. A
    // request of 0.5 with a caller factor of 1.0 and a category factor of 0.8 starts at 0.4.
    channel.setFactor(BgmStreamChannel::kFactorRequest, request.volume, 0);
    m_started[physical] = 1;
    BgmPlayParams params;
    params.pitch = request.pitch;
    params.loop = request.loop != 0;
    params.fadeInMs = request.fadeInMs;
    params.flagWord = request.flagWord;
    params.startValue = request.startValue;
    channel.play(0, params);
    return logical;
}

// Returns false for a refused channel number and also when the channel already holds a file.
bool BgmStreamPlayer::load(const char* name, int32_t logical) {
    bool loaded = false;
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { loaded = channel.load(name); });
    return loaded;
}

void BgmStreamPlayer::stop(int32_t logical, float fadeSeconds) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t physical) {
        // With a fade the file stays loaded until update finds the channel idle, while the started
        // mark is dropped immediately.
        channel.stop(toMilliseconds(fadeSeconds));
        m_started[physical] = 0;
    });
}

void BgmStreamPlayer::fadeIn(float seconds, int32_t logical) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) {
        // The jump to 0 makes the fade start from silence rather than from the current volume. It
        // ends at 1.0, whatever request volume was set before.
        channel.setFactor(BgmStreamChannel::kFactorRequest, 0.0f, 0);
        channel.setFactor(BgmStreamChannel::kFactorRequest, 1.0f, toMilliseconds(seconds));
    });
}

void BgmStreamPlayer::setVolume(float volume, int32_t logical) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) {
        channel.setFactor(BgmStreamChannel::kFactorRequest, volume, 0);
    });
}

void BgmStreamPlayer::setVolumeFaded(float fadeSeconds, float volume, int32_t logical) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) {
        channel.setFactor(BgmStreamChannel::kFactorRequest, volume, toMilliseconds(fadeSeconds));
    });
}

// The factor outlasts a play, which sets only the request factor and, on the automatic channel,
// the category factor.
void BgmStreamPlayer::setCallerVolume(int32_t logical, float volume) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) {
        channel.setFactor(BgmStreamChannel::kFactorCaller, volume, 0);
    });
}

void BgmStreamPlayer::setOptionVolume(float volume) {
    for (int i = 0; i < kChannelCount; ++i) {
        SpinLockGuard guard(&m_locks[i]);
        if (m_channels[i].getCategory() == 1)
            m_channels[i].setOptionVolume(volume);
    }
}

void BgmStreamPlayer::setPitch(float pitch, int32_t logical) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { channel.setPitch(pitch); });
}

void BgmStreamPlayer::setVoiceParameter(int32_t value, int32_t logical) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { channel.setVoiceParameter(value); });
}

// The paused mark also keeps update from unloading the channel while it is silent.
void BgmStreamPlayer::pause(bool paused, int32_t logical, float fadeSeconds) {
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) {
        channel.pause(paused, toMilliseconds(fadeSeconds));
    });
}

// The value is the stream's progress from its status, or 0 when there is none; the volume product
// comes from getMixingVolume.
float BgmStreamPlayer::getVolume(int32_t logical) {
    float value = 0.0f;
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { value = channel.getStatusValue(); });
    return value;
}

// The position in frames: 480000 frames at a progress of 0.25 give 120000.
int32_t BgmStreamPlayer::getProgress(int32_t logical) {
    int32_t value = 0;
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { value = channel.getProgress(); });
    return value;
}

float BgmStreamPlayer::getMixingVolume(int32_t logical) {
    float value = 0.0f;
    withChannel(logical, [&](BgmStreamChannel& channel, int32_t) { value = channel.getMixingVolume(); });
    return value;
}

// Takes the physical index, so no swap is applied. It stays true after a track has run out, until
// stop or release clears the mark.
bool BgmStreamPlayer::isStarted(int32_t physical) const {
    return isPhysical(physical) && m_started[physical] != 0;
}

void BgmStreamPlayer::update(float) {
    for (int i = 0; i < kChannelCount; ++i) {
        SpinLockGuard guard(&m_locks[i]);
        BgmStreamChannel& channel = m_channels[i];
        // Retires a channel whose track has ended, so its file is released and the automatic
        // channel can be used again. A paused channel keeps its file for the resume.
        if (channel.isLoaded() && !channel.isPaused() && channel.isIdle()) {
            channel.stop(0);
            channel.unload();
        }
    }
}

} // namespace ambrix
