// The flat call layer of the sound library: objects are built in memory the caller provides
// (a size query, a create that constructs in place, a release that destroys in place) and driven
// by functions that take the object first and answer a status code (VxslTypes.h).
//
// The calls listed here are those the engine front end and the framework use: the device core's
// creation, step, listener, reverb, master limiter and equaliser bands; the stream channel's
// creation, status, play, stop, pause, volumes, pitch and loop value; the track player's creation,
// status, play and per-track settings by track mask (0 = every track).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxsl/CVxslStrFile.h"
#include "vxsl/VxslTypes.h"

class CVxslDeviceCore;
class CVxslStreamChannel;
class CVxslTrackPlayer;

// ---- device core ----
size_t vxslDeviceGetMemorySize(const S_DEVICE_CORE_DESC* desc);
int32_t vxslDeviceCreate(CVxslDeviceCore** out, const S_DEVICE_CORE_DESC* desc, void* memory,
                         size_t memorySize);
CVxslDeviceCore* vxslDeviceRelease(CVxslDeviceCore* device);
// One device step; a mask of 0 means every part.
int32_t vxslDeviceUpdate(CVxslDeviceCore* device, uint32_t mask);
int32_t vxslDeviceGetListener(CVxslDeviceCore* device, S_LISTENER* listener);
// Takes the fields the mask selects, only when every selected field is valid.
int32_t vxslDeviceSetListener(CVxslDeviceCore* device, const S_LISTENER* listener, uint32_t mask);
int32_t vxslDeviceGetReverb(CVxslDeviceCore* device, S_I3DL2_PARAMS* params, float* level);
int32_t vxslDeviceSetReverb(CVxslDeviceCore* device, const S_I3DL2_PARAMS* params, float level);
// The five parameters and the current gain (params->values then *gain), the pre-limiter peak
// levels (a u32 0 and eight floats, may be null) and the enabled state (may be null).
int32_t vxslDeviceGetLimiter(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain, float* levels);
// Sets the five parameters and enables the limiter.
int32_t vxslDeviceSetLimiter(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params);
int32_t vxslDeviceGetEqBands(CVxslDeviceCore* device, S_FILTER_DESC* bands);
// Four bands; one invalid band refuses them all.
int32_t vxslDeviceSetEqBands(CVxslDeviceCore* device, const S_FILTER_DESC* bands);

// ---- stream channel ----
size_t vxslStreamChannelGetMemorySize(const S_STREAM_START* start);
int32_t vxslStreamChannelCreate(CVxslStreamChannel** out, CVxslDeviceCore* device,
                                const S_STREAM_START* start, void* memory, size_t memorySize);
CVxslStreamChannel* vxslStreamChannelRelease(CVxslStreamChannel* channel);
int32_t vxslStreamChannelGetSlot(CVxslStreamChannel* channel);
int32_t vxslStreamChannelGetStatus(CVxslStreamChannel* channel, S_STREAM_STATUS* status);
uint32_t vxslStreamChannelGetState(CVxslStreamChannel* channel);
int32_t vxslStreamChannelPlaySimple(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                                    const S_STREAM_PLAY_SHORT* play);
int32_t vxslStreamChannelStop(CVxslStreamChannel* channel, const S_STREAM_STOP* stop);
int32_t vxslStreamChannelPause(CVxslStreamChannel* channel, uint32_t fadeMs);
int32_t vxslStreamChannelResume(CVxslStreamChannel* channel, uint32_t fadeMs);
// Volume B (the mixing volume) and volume A (the caller's gain), each [0, 1] over a glide.
int32_t vxslStreamChannelSetVolume(CVxslStreamChannel* channel, float volume, uint32_t glideMs);
int32_t vxslStreamChannelFadeGain(CVxslStreamChannel* channel, float volume, uint32_t glideMs);
int32_t vxslStreamChannelSetPitch(CVxslStreamChannel* channel, float octaves, uint32_t glideMs);
int32_t vxslStreamChannelSetLoopValue(CVxslStreamChannel* channel, int32_t value);

// ---- track player ----
size_t vxslTrackPlayerGetMemorySize(const S_TRACK_PLAYER_DESC* desc);
int32_t vxslTrackPlayerCreate(CVxslTrackPlayer** out, CVxslDeviceCore* device,
                              const S_TRACK_PLAYER_DESC* desc, void* memory, size_t memorySize);
CVxslTrackPlayer* vxslTrackPlayerRelease(CVxslTrackPlayer* player);
int32_t vxslTrackPlayerGetTrackStatusByIndex(CVxslTrackPlayer* player, uint32_t track,
                                             S_STREAM_STATUS* status, float* level);
// Plays on the first idle track of the mask, else on the mask's track started longest ago.
int32_t vxslTrackPlayerPlay(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                            const S_TRACK_PLAY* play, uint32_t* id);
int32_t vxslTrackPlayerPlay3d(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                              const S_TRACK_PLAY_3D* play, uint32_t* id);
int32_t vxslTrackPlayerSet3d(CVxslTrackPlayer* player, uint32_t mask, const float* position,
                             const float* velocity, uint32_t which);
int32_t vxslTrackPlayerSetPan(CVxslTrackPlayer* player, uint32_t mask, float pan);
int32_t vxslTrackPlayerPause(CVxslTrackPlayer* player, uint32_t mask, int32_t pause, uint32_t fadeMs);
int32_t vxslTrackPlayerSetPitch(CVxslTrackPlayer* player, uint32_t mask, float octaves, uint32_t fadeMs);
int32_t vxslTrackPlayerFadeVolume(CVxslTrackPlayer* player, uint32_t mask, float volume, uint32_t fadeMs);
int32_t vxslTrackPlayerStop(CVxslTrackPlayer* player, uint32_t mask, uint32_t fadeMs, int32_t mode);
