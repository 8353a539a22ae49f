// Stream channel: one stream at a time on a device stream slot. The stand-in applies each call at
// once (the real channel stages it for the next device step) and keeps what a status query reads.
#include <new>

#include "SoundObjects.h"
#include "vxsl/SoundStandIn.h"

using vxsl::inUnit;
using vxsl::isPitch;
using vxsl::logged;

// Plays one file at a time in a device slot and holds one reference on it from play until stopNow,
// which play, stop, finish and release share. The channel's lock must be held when stopNow is
// called; it is not recursive, so a file's onLastRelease hook, which can run from here, must not
// call into the same channel. Volumes, pitch and loop settings survive a stop, while state and
// progress return to zero. Fade and glide times are range-checked and recorded, but changes take
// effect immediately. Creation registers the channel with the device, which must outlive it.
void CVxslStreamChannel::stopNow() {
    if (file != nullptr)
        file->release();
    file = nullptr;
    state = 0;
    progress = 0.0f;
}

size_t vxslStreamChannelGetMemorySize(const S_STREAM_START*) {
    return sizeof(CVxslStreamChannel);
}

// Builds the channel in the caller's memory, which must be aligned for CVxslStreamChannel and stay
// valid until release. The start descriptor is used for nothing but the size query, so it may be
// null.
int32_t vxslStreamChannelCreate(CVxslStreamChannel** out, CVxslDeviceCore* device,
                                const S_STREAM_START* start, void* memory, size_t memorySize) {
    if (out == nullptr)
        return logged("vxslStreamChannelCreate", device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (device == nullptr || memory == nullptr || memorySize < vxslStreamChannelGetMemorySize(start))
        return logged("vxslStreamChannelCreate", device, {}, VXSL_E_ARGUMENT);
    CVxslStreamChannel* channel = new (memory) CVxslStreamChannel(device);
    const int32_t slot = device->registerStreamChannel(channel);
    // A negative slot is the device's error code and is handed on unchanged, for example
    // VXSL_E_TAKEN when no slot is free. The channel is destroyed again, and the memory stays with
    // the caller.
    if (slot < 0) {
        channel->~CVxslStreamChannel();
        return logged("vxslStreamChannelCreate", device, {}, slot);
    }
    channel->slot = slot;
    *out = channel;
    return logged("vxslStreamChannelCreate", channel, {double(slot)}, VXSL_OK);
}

CVxslStreamChannel* vxslStreamChannelRelease(CVxslStreamChannel* channel) {
    vxsl::recordSoundCall("vxslStreamChannelRelease", channel, {}, 0);
    if (channel == nullptr)
        return nullptr;
    // Leaves the device first, so the slot no longer points here while the channel is taken apart.
    // The device lock is already free again when the channel lock is taken, so the two are never
    // nested here.
    channel->device->unregisterStreamChannel(channel);
    {
        // The scope ends before the destructor call because the mutex is a member and must not be
        // destroyed while locked.
        std::lock_guard<std::mutex> guard(channel->lock);
        channel->stopNow();
        channel->slot = -1;
    }
    channel->~CVxslStreamChannel();
    return channel;
}

int32_t vxslStreamChannelGetSlot(CVxslStreamChannel* channel) {
    return channel != nullptr ? channel->slot : -1;
}

int32_t vxslStreamChannelGetStatus(CVxslStreamChannel* channel, S_STREAM_STATUS* status) {
    if (channel == nullptr || status == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::mutex> guard(channel->lock);
    *status = S_STREAM_STATUS{};
    status->status = channel->state;
    status->volumeA = channel->volumeA;
    status->volumeB = channel->volumeB;
    status->pitch = channel->pitch;
    status->loopCount = channel->loopCount;
    status->progress = channel->progress;
    status->info.totalFrames = channel->totalFrames;
    // The last frame is an index, so 48000 frames give 47999. Zero frames give 0 instead of
    // stepping below it.
    status->info.lastFrame = channel->totalFrames > 0 ? channel->totalFrames - 1 : 0;
    status->startFrame = -1;
    return VXSL_OK;
}

// Null answers 0, the same value as a stopped channel.
uint32_t vxslStreamChannelGetState(CVxslStreamChannel* channel) {
    if (channel == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(channel->lock);
    return channel->state;
}

// Starts a file, replacing whatever is playing. Start value, fade-in curve and output bus go to
// the call record and are not kept in the channel.
int32_t vxslStreamChannelPlaySimple(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                                    const S_STREAM_PLAY_SHORT* play) {
    constexpr const char* kName = "vxslStreamChannelPlaySimple";
    if (channel == nullptr || file == nullptr || play == nullptr)
        return logged(kName, channel, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(offset),
                                      double(play->playOptions),
                                      play->volumeB,
                                      play->pitch,
                                      double(play->startValue),
                                      double(play->loopCount),
                                      double(play->fadeInTime),
                                      double(play->fadeInCurve),
                                      double(play->outputBus)};
    // Volume and pitch are checked only when their option bit is set, the fade-in time in any
    // case. This comes before the stop, so a refused play leaves the current stream running.
    if (((play->playOptions & VXSL_PLAY_VOLUME_B) && !inUnit(play->volumeB)) ||
        ((play->playOptions & VXSL_PLAY_PITCH) && !isPitch(play->pitch)) || play->fadeInTime > kVxslMaxFadeMs)
        return logged(kName, channel, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(channel->lock);
    // The new reference is taken before the old one is dropped. If the same file is played again
    // with the channel holding its last reference, the count goes 1, 2, 1; the other order would
    // go 1, 0, 1 and run onLastRelease on a file still needed.
    file->addRef();
    channel->stopNow();
    channel->file = file;
    channel->offset = offset;
    channel->loopCount = play->loopCount;
    // Without the option bit the channel keeps the value from an earlier play or setter call.
    if (play->playOptions & VXSL_PLAY_VOLUME_B)
        channel->volumeB = play->volumeB;
    if (play->playOptions & VXSL_PLAY_PITCH)
        channel->pitch = play->pitch;
    // The state is built afresh, so no bit of the previous stream remains. A loop count of 0 with
    // a paused start gives PLAYING and PAUSED without LOOPS.
    channel->state = VXSL_STREAM_PLAYING | (play->loopCount != 0 ? VXSL_STREAM_LOOPS : 0) |
                     ((play->playOptions & VXSL_PLAY_START_PAUSED) ? VXSL_STREAM_PAUSED : 0);
    return logged(kName, channel, args, VXSL_OK);
}

// Stops at once whatever mode and curve say; those are just recorded. An idle channel also answers
// VXSL_OK.
int32_t vxslStreamChannelStop(CVxslStreamChannel* channel, const S_STREAM_STOP* stop) {
    if (channel == nullptr || stop == nullptr)
        return logged("vxslStreamChannelStop", channel, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(stop->mode), double(stop->fadeOutTime),
                                      double(stop->fadeOutCurve)};
    if (stop->fadeOutTime > kVxslMaxFadeMs)
        return logged("vxslStreamChannelStop", channel, args, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(channel->lock);
    channel->stopNow();
    return logged("vxslStreamChannelStop", channel, args, VXSL_OK);
}

namespace {

int32_t setPaused(const char* name, CVxslStreamChannel* channel, uint32_t fadeMs, bool paused) {
    if (channel == nullptr || fadeMs > kVxslMaxFadeMs)
        return logged(name, channel, {double(fadeMs)}, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(channel->lock);
    // PAUSED is added to PLAYING and does not replace it, so a paused stream still counts as
    // playing. An idle channel keeps state 0, and the call still succeeds.
    if (channel->state & VXSL_STREAM_PLAYING)
        channel->state =
            paused ? (channel->state | VXSL_STREAM_PAUSED) : (channel->state & ~VXSL_STREAM_PAUSED);
    return logged(name, channel, {double(fadeMs)}, VXSL_OK);
}

// Sets one of the channel's levels after checking the level and the glide.
int32_t setLevel(const char* name, CVxslStreamChannel* channel, float CVxslStreamChannel::*field, float value,
                 uint32_t glideMs, bool (*valid)(float)) {
    // The null test stands first because the later parts matter only for a real channel. Which
    // check applies to the value is up to the caller: inUnit for the volumes, isPitch for the
    // pitch.
    if (channel == nullptr || !valid(value) || glideMs > kVxslMaxFadeMs)
        return logged(name, channel, {value, double(glideMs)}, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(channel->lock);
    channel->*field = value;
    return logged(name, channel, {value, double(glideMs)}, VXSL_OK);
}

} // namespace

int32_t vxslStreamChannelPause(CVxslStreamChannel* channel, uint32_t fadeMs) {
    return setPaused("vxslStreamChannelPause", channel, fadeMs, true);
}

int32_t vxslStreamChannelResume(CVxslStreamChannel* channel, uint32_t fadeMs) {
    return setPaused("vxslStreamChannelResume", channel, fadeMs, false);
}

// Writes volumeB, the same field a play call can set; vxslStreamChannelFadeGain writes volumeA,
// which play leaves alone. The status reports the two separately.
int32_t vxslStreamChannelSetVolume(CVxslStreamChannel* channel, float volume, uint32_t glideMs) {
    return setLevel("vxslStreamChannelSetVolume", channel, &CVxslStreamChannel::volumeB, volume, glideMs,
                    vxsl::inUnit);
}

int32_t vxslStreamChannelFadeGain(CVxslStreamChannel* channel, float volume, uint32_t glideMs) {
    return setLevel("vxslStreamChannelFadeGain", channel, &CVxslStreamChannel::volumeA, volume, glideMs,
                    vxsl::inUnit);
}

int32_t vxslStreamChannelSetPitch(CVxslStreamChannel* channel, float octaves, uint32_t glideMs) {
    return setLevel("vxslStreamChannelSetPitch", channel, &CVxslStreamChannel::pitch, octaves, glideMs,
                    vxsl::isPitch);
}

int32_t vxslStreamChannelSetLoopValue(CVxslStreamChannel* channel, int32_t value) {
    if (channel == nullptr)
        return logged("vxslStreamChannelSetLoopValue", channel, {double(value)}, VXSL_E_ARGUMENT);
    std::lock_guard<std::mutex> guard(channel->lock);
    // Any value is accepted. It is separate from loopCount, which a play call sets.
    channel->loopValue = value;
    return logged("vxslStreamChannelSetLoopValue", channel, {double(value)}, VXSL_OK);
}

// Ends the stream as if it had run out, dropping the file reference through stopNow. Unlike the
// calls above, it makes no record and needs a non-null channel.
void vxslStandInFinishStream(CVxslStreamChannel* channel) {
    std::lock_guard<std::mutex> guard(channel->lock);
    channel->stopNow();
}

// Supplies what the status query reports: 0.5 with 48000 frames reads back as progress 0.5 and
// last frame 47999. The fraction is stored as given, and the next stop resets it while the frame
// total stays.
void vxslStandInSetStreamPosition(CVxslStreamChannel* channel, float fraction, uint32_t totalFrames) {
    std::lock_guard<std::mutex> guard(channel->lock);
    channel->progress = fraction;
    channel->totalFrames = totalFrames;
}
