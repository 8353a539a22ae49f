// The flat calls of the stream channel: creation in caller memory, argument records, the call log.
#include <new>

#include "SoundCallSupport.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/calls/SoundCalls.h"

using vxsl::logged;

size_t vxslStreamChannelGetMemorySize(const S_STREAM_START*) {
    return sizeof(CVxslStreamChannel);
}

int32_t vxslStreamChannelCreate(CVxslStreamChannel** out, CVxslDeviceCore* device, const S_STREAM_START* start,
                                void* memory, size_t memorySize) {
    constexpr const char* kName = "vxslStreamChannelCreate";
    if (out == nullptr)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (device == nullptr || memory == nullptr || start == nullptr ||
        memorySize < vxslStreamChannelGetMemorySize(start) ||
        reinterpret_cast<uintptr_t>(memory) % alignof(CVxslStreamChannel) != 0)
        return logged(kName, device, {}, VXSL_E_ARGUMENT);
    CVxslStreamChannel* channel = new (memory) CVxslStreamChannel(device);
    const int32_t status = channel->initialize(*start);
    if (status != VXSL_OK) {
        channel->~CVxslStreamChannel();
        return logged(kName, device, {double(start->workSize)}, status);
    }
    *out = channel;
    return logged(kName, channel, {double(channel->getSlot())}, VXSL_OK);
}

CVxslStreamChannel* vxslStreamChannelRelease(CVxslStreamChannel* channel) {
    vxsl::recordSoundCall("vxslStreamChannelRelease", channel, {}, 0);
    if (channel == nullptr)
        return nullptr;
    channel->release();
    channel->~CVxslStreamChannel();
    return channel;
}

CVxslStreamChannel* vxslStreamChannelDestroy(CVxslStreamChannel* channel) {
    vxsl::recordSoundCall("vxslStreamChannelDestroy", channel, {}, 0);
    channel->~CVxslStreamChannel();
    return channel;
}

int32_t vxslStreamChannelGetSlot(CVxslStreamChannel* channel) {
    return channel != nullptr ? channel->getSlot() : -1;
}

int32_t vxslStreamChannelGetStatus(CVxslStreamChannel* channel, S_STREAM_STATUS* status) {
    if (channel == nullptr)
        return VXSL_E_ARGUMENT;
    return channel->getStatus(status);
}

uint32_t vxslStreamChannelGetState(CVxslStreamChannel* channel) {
    return channel != nullptr ? channel->getState() : 0;
}

int32_t vxslStreamGetInfo(CVxslStrFile* file, uint64_t offset, S_STREAM_INFO* info, int32_t* result) {
    if (file == nullptr || info == nullptr)
        return VXSL_E_ARGUMENT;
    const int32_t status = CVxslStrSource::queryStreamInfo(file, offset, info);
    if (result != nullptr)
        *result = status;
    return status;
}

int32_t vxslStreamChannelPlay(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                              const S_STREAM_PLAY* play) {
    constexpr const char* kName = "vxslStreamChannelPlay";
    if (channel == nullptr || play == nullptr)
        return logged(kName, channel, {double(offset)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(offset),         double(play->playOptions), play->volumeB,
                                      play->pitch,            play->sendLevel,          double(play->lowPassCutoff),
                                      double(play->loopCount), double(play->fadeInTime), double(play->fadeInCurve),
                                      double(play->outputBus), double(play->trackVolumeCount)};
    return logged(kName, channel, args, channel->play(file, offset, *play));
}

int32_t vxslStreamChannelPlaySimple(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                                    const S_STREAM_PLAY_SHORT* play) {
    constexpr const char* kName = "vxslStreamChannelPlaySimple";
    if (channel == nullptr || play == nullptr)
        return logged(kName, channel, {double(offset)}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(offset),
                                      double(play->playOptions),
                                      play->volumeB,
                                      play->pitch,
                                      double(play->startValue),
                                      double(play->loopCount),
                                      double(play->fadeInTime),
                                      double(play->fadeInCurve),
                                      double(play->outputBus)};
    return logged(kName, channel, args, channel->playShort(file, offset, *play));
}

int32_t vxslStreamChannelPlayLoop(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset, uint8_t loop,
                                  uint32_t fadeInMs, uint32_t fadeInCurve) {
    constexpr const char* kName = "vxslStreamChannelPlayLoop";
    const vxsl::SoundCallArgs args = {double(offset), double(loop), double(fadeInMs), double(fadeInCurve)};
    if (channel == nullptr)
        return logged(kName, channel, args, VXSL_E_ARGUMENT);
    return logged(kName, channel, args, channel->playLoop(file, offset, loop != 0, fadeInMs, fadeInCurve));
}

int32_t vxslStreamChannelStop(CVxslStreamChannel* channel, const S_STREAM_STOP* stop) {
    if (channel == nullptr || stop == nullptr)
        return logged("vxslStreamChannelStop", channel, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(stop->mode), double(stop->fadeOutTime), double(stop->fadeOutCurve)};
    return logged("vxslStreamChannelStop", channel, args, channel->stop(*stop));
}

// The calls that take one channel method and its numeric arguments.
#define VXSL_CHANNEL_CALL(name, call, ...)                                                                       \
    if (channel == nullptr)                                                                                      \
        return logged(name, channel, {__VA_ARGS__}, VXSL_E_ARGUMENT);                                            \
    return logged(name, channel, {__VA_ARGS__}, channel->call)

int32_t vxslStreamChannelPause(CVxslStreamChannel* channel, uint32_t fadeMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelPause", pause(fadeMs), double(fadeMs));
}

int32_t vxslStreamChannelResume(CVxslStreamChannel* channel, uint32_t fadeMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelResume", resume(fadeMs), double(fadeMs));
}

int32_t vxslStreamChannelSuspend(CVxslStreamChannel* channel) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSuspend", suspend());
}

int32_t vxslStreamChannelResumeCount(CVxslStreamChannel* channel, uint32_t flags) {
    VXSL_CHANNEL_CALL("vxslStreamChannelResumeCount", resumeCount(flags), double(flags));
}

int32_t vxslStreamChannelSetVolume(CVxslStreamChannel* channel, float volume, uint32_t glideMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetVolume", setVolumeB(volume, glideMs), volume, double(glideMs));
}

int32_t vxslStreamChannelFadeGain(CVxslStreamChannel* channel, float volume, uint32_t glideMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelFadeGain", setVolumeA(volume, glideMs), volume, double(glideMs));
}

int32_t vxslStreamChannelSetPitch(CVxslStreamChannel* channel, float octaves, uint32_t glideMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetPitch", setPitch(octaves, glideMs), octaves, double(glideMs));
}

int32_t vxslStreamChannelSetSendLevel(CVxslStreamChannel* channel, float level) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetSendLevel", setSendLevel(level), level);
}

int32_t vxslStreamChannelSetLevel(CVxslStreamChannel* channel, uint32_t track, float volume, uint32_t glideMs) {
    const S_STREAM_TRACK_VOLUME entry{track, volume};
    VXSL_CHANNEL_CALL("vxslStreamChannelSetLevel", setTrackVolumes(1, &entry, glideMs), double(track), volume,
                      double(glideMs));
}

int32_t vxslStreamChannelSetLevels(CVxslStreamChannel* channel, uint32_t count, const S_STREAM_TRACK_VOLUME* entries,
                                   uint32_t glideMs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetLevels", setTrackVolumes(count, entries, glideMs), double(count),
                      double(glideMs));
}

int32_t vxslStreamChannelSetSixLevels(CVxslStreamChannel* channel, const float* levels, uint32_t glideMs) {
    if (channel == nullptr || levels == nullptr)
        return logged("vxslStreamChannelSetSixLevels", channel, {double(glideMs)}, VXSL_E_ARGUMENT);
    S_STREAM_TRACK_VOLUME entries[6];
    for (uint32_t t = 0; t < 6; ++t)
        entries[t] = S_STREAM_TRACK_VOLUME{t, levels[t]};
    return logged("vxslStreamChannelSetSixLevels", channel,
                  {levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], double(glideMs)},
                  channel->setTrackVolumes(6, entries, glideMs));
}

int32_t vxslStreamChannelSetOutputMatrix(CVxslStreamChannel* channel, uint32_t sources, uint32_t destinations,
                                         const float* levels) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetOutputMatrix", setOutputMatrix(sources, destinations, levels),
                      double(sources), double(destinations));
}

int32_t vxslStreamChannelSetFilter(CVxslStreamChannel* channel, uint32_t index, const S_FILTER_DESC* desc) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetFilter", setFilter(index, desc), double(index));
}

int32_t vxslStreamChannelSetFilters(CVxslStreamChannel* channel, uint32_t count, const S_FILTER_DESC* descs) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetFilters", setFilters(count, descs), double(count));
}

int32_t vxslStreamChannelSetLowPass(CVxslStreamChannel* channel, uint32_t hz) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetLowPass", setLowPass(hz), double(hz));
}

int32_t vxslStreamChannelSetHighPass(CVxslStreamChannel* channel, uint32_t hz) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetHighPass", setHighPass(hz), double(hz));
}

int32_t vxslStreamChannelSetLoop(CVxslStreamChannel* channel, uint8_t loop) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetLoop", setLoopCount(loop != 0 ? -1 : 0), double(loop));
}

int32_t vxslStreamChannelSetLoopValue(CVxslStreamChannel* channel, int32_t value) {
    VXSL_CHANNEL_CALL("vxslStreamChannelSetLoopValue", setLoopCount(value), double(value));
}

#undef VXSL_CHANNEL_CALL
