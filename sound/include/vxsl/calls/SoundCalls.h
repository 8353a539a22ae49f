// The flat call layer of the sound library: objects are built in memory the caller provides
// (a size query, a create that constructs in place, a release that destroys in place) and driven
// by functions that take the object first and answer a status code (VxslTypes.h). Four families:
// the device core, stream channels, the track player and the sound-effect manager. Every call is
// recorded in the call log (SoundCallLog.h) while recording is on.
//
// The track player's per-track calls exist twice: the plain name takes a track mask (0 = every
// track; applied to every selected track that plays) and the ...ById form a track id (-5 once the
// id is stale, 0 without a change while its track does not play).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/streams/CVxslStrFile.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/device/VxslTypes.h"

class CVxslStreamChannel;
class CVxslTrackPlayer;

// ---- device core ----
size_t vxslDeviceGetMemorySize(const S_DEVICE_CORE_DESC* desc);
int32_t vxslDeviceCreate(CVxslDeviceCore** out, const S_DEVICE_CORE_DESC* desc, void* memory,
                         size_t memorySize);
CVxslDeviceCore* vxslDeviceRelease(CVxslDeviceCore* device);
// One device step; a mask of 0 means every part.
int32_t vxslDeviceUpdate(CVxslDeviceCore* device, uint32_t mask);
// The engine's result (CO_E_NOTINITIALIZED without an engine).
platform::HRESULT vxslDeviceGetDeviceDetails(CVxslDeviceCore* device, platform::XAUDIO2_DEVICE_DETAILS* details);
int32_t vxslDeviceGetDeviceIndex(CVxslDeviceCore* device);
int32_t vxslDeviceUsesDefaultDevice(CVxslDeviceCore* device);
int32_t vxslDeviceGetMasterVolume(CVxslDeviceCore* device, float* volume);
int32_t vxslDeviceSetMasterVolume(CVxslDeviceCore* device, float volume);
int32_t vxslDeviceSetMute(CVxslDeviceCore* device, uint8_t mute);
int32_t vxslDeviceGetBus(CVxslDeviceCore* device, uint8_t bus, S_BUS_PARAMS* params, S_LEVEL_RECORD* levels);
int32_t vxslDeviceSetBus(CVxslDeviceCore* device, uint8_t bus, const S_BUS_PARAMS* params);
int32_t vxslDeviceGetDucking(CVxslDeviceCore* device, S_DUCKING_STATUS* status);
int32_t vxslDeviceSetDucking(CVxslDeviceCore* device, const S_DUCKING_PARAMS* params);
// The five parameters and the current gain (params->values then *gain), the pre-limiter peak
// levels (a u32 0 and eight floats, may be null).
int32_t vxslDeviceGetLimiter(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain, float* levels);
int32_t vxslDeviceGetLimiterState(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain,
                                  S_LEVEL_RECORD* levels, uint8_t* enabled);
// Sets the five parameters and enables the limiter.
int32_t vxslDeviceSetLimiter(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params);
// Parameters may be null (only the state changes).
int32_t vxslDeviceSetLimiterState(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params, uint8_t enable);
int32_t vxslDeviceEnableLimiter(CVxslDeviceCore* device, uint8_t enable);
int32_t vxslDeviceIsLimiterEnabled(CVxslDeviceCore* device, uint8_t* enabled);
int32_t vxslDeviceGetEq(CVxslDeviceCore* device, S_EQ_PARAMS* params, uint8_t* enabled);
int32_t vxslDeviceSetEq(CVxslDeviceCore* device, const S_EQ_PARAMS* params, uint8_t enable);
int32_t vxslDeviceGetEqBands(CVxslDeviceCore* device, S_FILTER_DESC* bands);
// Four bands; one invalid band refuses them all.
int32_t vxslDeviceSetEqBands(CVxslDeviceCore* device, const S_FILTER_DESC* bands);
int32_t vxslDeviceEnableEq(CVxslDeviceCore* device, uint8_t enable);
int32_t vxslDeviceIsEqEnabled(CVxslDeviceCore* device, uint8_t* enabled);
// Levels of the main submix: linear, in dB, peaks only (dB), RMS only (dB).
int32_t vxslDeviceGetMasterMeter(CVxslDeviceCore* device, S_LEVEL_RECORD* rms, S_LEVEL_RECORD* peaks, uint8_t reset);
int32_t vxslDeviceGetMasterLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* rms, S_LEVEL_RECORD* peaks, uint8_t reset);
int32_t vxslDeviceGetMasterPeakLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* peaks, uint8_t reset);
int32_t vxslDeviceGetMasterRmsLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* rms);
int32_t vxslDeviceGetReverb(CVxslDeviceCore* device, S_I3DL2_PARAMS* params, float* level);
int32_t vxslDeviceSetReverb(CVxslDeviceCore* device, const S_I3DL2_PARAMS* params, float level);
int32_t vxslDeviceEnableReverb(CVxslDeviceCore* device, uint8_t enable);
int32_t vxslDeviceIsReverbEnabled(CVxslDeviceCore* device, uint8_t* enabled);
int32_t vxslDeviceGetListener(CVxslDeviceCore* device, S_LISTENER* listener);
// Takes the fields the mask selects, only when every selected field is valid.
int32_t vxslDeviceSetListener(CVxslDeviceCore* device, const S_LISTENER* listener, uint32_t mask);
int32_t vxslDeviceGetPanRadius(CVxslDeviceCore* device, float* radius, float* fraction);
int32_t vxslDeviceSetPanRadius(CVxslDeviceCore* device, float radius, float fraction);
int32_t vxslDeviceGetSpeakerAngles(CVxslDeviceCore* device, float* front, float* rear);
int32_t vxslDeviceSetSpeakerAngles(CVxslDeviceCore* device, float front, float rear);
// The engine with a reference added, or null.
platform::IXAudio2* vxslDeviceGetEngine(CVxslDeviceCore* device);

// ---- stream channel ----
size_t vxslStreamChannelGetMemorySize(const S_STREAM_START* start);
int32_t vxslStreamChannelCreate(CVxslStreamChannel** out, CVxslDeviceCore* device,
                                const S_STREAM_START* start, void* memory, size_t memorySize);
CVxslStreamChannel* vxslStreamChannelRelease(CVxslStreamChannel* channel);
CVxslStreamChannel* vxslStreamChannelDestroy(CVxslStreamChannel* channel);
int32_t vxslStreamChannelGetSlot(CVxslStreamChannel* channel);
int32_t vxslStreamChannelGetStatus(CVxslStreamChannel* channel, S_STREAM_STATUS* status);
uint32_t vxslStreamChannelGetState(CVxslStreamChannel* channel);
// The description of a stream before it plays: its info and the player's status code.
int32_t vxslStreamGetInfo(CVxslStrFile* file, uint64_t offset, S_STREAM_INFO* info, int32_t* result);
int32_t vxslStreamChannelPlay(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                              const S_STREAM_PLAY* play);
int32_t vxslStreamChannelPlaySimple(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset,
                                    const S_STREAM_PLAY_SHORT* play);
int32_t vxslStreamChannelPlayLoop(CVxslStreamChannel* channel, CVxslStrFile* file, uint64_t offset, uint8_t loop,
                                  uint32_t fadeInMs, uint32_t fadeInCurve);
int32_t vxslStreamChannelStop(CVxslStreamChannel* channel, const S_STREAM_STOP* stop);
int32_t vxslStreamChannelPause(CVxslStreamChannel* channel, uint32_t fadeMs);
int32_t vxslStreamChannelResume(CVxslStreamChannel* channel, uint32_t fadeMs);
int32_t vxslStreamChannelSuspend(CVxslStreamChannel* channel);
// Flag 0x80 clears the count.
int32_t vxslStreamChannelResumeCount(CVxslStreamChannel* channel, uint32_t flags);
// Volume B (the mixing volume) and volume A (the caller's gain), each [0, 1] over a glide.
int32_t vxslStreamChannelSetVolume(CVxslStreamChannel* channel, float volume, uint32_t glideMs);
int32_t vxslStreamChannelFadeGain(CVxslStreamChannel* channel, float volume, uint32_t glideMs);
int32_t vxslStreamChannelSetPitch(CVxslStreamChannel* channel, float octaves, uint32_t glideMs);
int32_t vxslStreamChannelSetSendLevel(CVxslStreamChannel* channel, float level);
// Track volumes of a multi-track stream: one track, count pairs, or tracks 0 to 5 from six floats.
int32_t vxslStreamChannelSetLevel(CVxslStreamChannel* channel, uint32_t track, float volume, uint32_t glideMs);
int32_t vxslStreamChannelSetLevels(CVxslStreamChannel* channel, uint32_t count,
                                   const S_STREAM_TRACK_VOLUME* entries, uint32_t glideMs);
int32_t vxslStreamChannelSetSixLevels(CVxslStreamChannel* channel, const float* levels, uint32_t glideMs);
// s x d levels, destination-major; s and d from 2 to 8.
int32_t vxslStreamChannelSetOutputMatrix(CVxslStreamChannel* channel, uint32_t sources, uint32_t destinations,
                                         const float* levels);
int32_t vxslStreamChannelSetFilter(CVxslStreamChannel* channel, uint32_t index, const S_FILTER_DESC* desc);
int32_t vxslStreamChannelSetFilters(CVxslStreamChannel* channel, uint32_t count, const S_FILTER_DESC* descs);
int32_t vxslStreamChannelSetLowPass(CVxslStreamChannel* channel, uint32_t hz);
int32_t vxslStreamChannelSetHighPass(CVxslStreamChannel* channel, uint32_t hz);
int32_t vxslStreamChannelSetLoop(CVxslStreamChannel* channel, uint8_t loop);
int32_t vxslStreamChannelSetLoopValue(CVxslStreamChannel* channel, int32_t value);

// ---- track player ----
size_t vxslTrackPlayerGetMemorySize(const S_TRACK_PLAYER_DESC* desc);
int32_t vxslTrackPlayerCreate(CVxslTrackPlayer** out, CVxslDeviceCore* device,
                              const S_TRACK_PLAYER_DESC* desc, void* memory, size_t memorySize);
CVxslTrackPlayer* vxslTrackPlayerRelease(CVxslTrackPlayer* player);
CVxslTrackPlayer* vxslTrackPlayerDestroy(CVxslTrackPlayer* player);
int32_t vxslTrackPlayerGetSlot(CVxslTrackPlayer* player);
int32_t vxslTrackPlayerGetTrackStatus(CVxslTrackPlayer* player, uint32_t id, S_STREAM_STATUS* status, float* level);
int32_t vxslTrackPlayerGetTrackStatusByIndex(CVxslTrackPlayer* player, uint32_t track,
                                             S_STREAM_STATUS* status, float* level);
// Plays on the first idle track of the mask, else on the mask's track started longest ago; the
// file must be an open memory file.
int32_t vxslTrackPlayerPlay(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                            const S_TRACK_PLAY* play, uint32_t* id);
int32_t vxslTrackPlayerPlaySimple(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                                  const S_TRACK_PLAY_SHORT* play, uint32_t* id);
int32_t vxslTrackPlayerPlay3d(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                              const S_TRACK_PLAY_3D* play, uint32_t* id);
int32_t vxslTrackPlayerPlay3dSimple(CVxslTrackPlayer* player, uint32_t mask, CVxslStrFile* file, uint64_t offset,
                                    const S_TRACK_PLAY_3D_SHORT* play, uint32_t* id);
int32_t vxslTrackPlayerSetVolume(CVxslTrackPlayer* player, uint32_t mask, float volume);
int32_t vxslTrackPlayerSetVolumeById(CVxslTrackPlayer* player, uint32_t id, float volume);
int32_t vxslTrackPlayerFadeVolume(CVxslTrackPlayer* player, uint32_t mask, float volume, uint32_t fadeMs);
int32_t vxslTrackPlayerFadeVolumeById(CVxslTrackPlayer* player, uint32_t id, float volume, uint32_t fadeMs);
int32_t vxslTrackPlayerSetPitch(CVxslTrackPlayer* player, uint32_t mask, float octaves, uint32_t fadeMs);
int32_t vxslTrackPlayerSetPitchById(CVxslTrackPlayer* player, uint32_t id, float octaves, uint32_t fadeMs);
int32_t vxslTrackPlayerSetPan(CVxslTrackPlayer* player, uint32_t mask, float pan);
int32_t vxslTrackPlayerSetPanById(CVxslTrackPlayer* player, uint32_t id, float pan);
int32_t vxslTrackPlayerSet3d(CVxslTrackPlayer* player, uint32_t mask, const float* position,
                             const float* velocity, uint32_t which);
int32_t vxslTrackPlayerSet3dById(CVxslTrackPlayer* player, uint32_t id, const float* position,
                                 const float* velocity, uint32_t which);
int32_t vxslTrackPlayerSetFilter(CVxslTrackPlayer* player, uint32_t mask, uint32_t index, const S_FILTER_DESC* desc);
int32_t vxslTrackPlayerSetFilterById(CVxslTrackPlayer* player, uint32_t id, uint32_t index,
                                     const S_FILTER_DESC* desc);
int32_t vxslTrackPlayerSetFilters(CVxslTrackPlayer* player, uint32_t mask, uint32_t count,
                                  const S_FILTER_DESC* descs);
int32_t vxslTrackPlayerSetFiltersById(CVxslTrackPlayer* player, uint32_t id, uint32_t count,
                                      const S_FILTER_DESC* descs);
int32_t vxslTrackPlayerSetLowPass(CVxslTrackPlayer* player, uint32_t mask, uint32_t hz);
int32_t vxslTrackPlayerSetLowPassById(CVxslTrackPlayer* player, uint32_t id, uint32_t hz);
int32_t vxslTrackPlayerSetHighPass(CVxslTrackPlayer* player, uint32_t mask, uint32_t hz);
int32_t vxslTrackPlayerSetHighPassById(CVxslTrackPlayer* player, uint32_t id, uint32_t hz);
int32_t vxslTrackPlayerPause(CVxslTrackPlayer* player, uint32_t mask, int32_t pause, uint32_t fadeMs);
int32_t vxslTrackPlayerPauseById(CVxslTrackPlayer* player, uint32_t id, int32_t pause, uint32_t fadeMs);
int32_t vxslTrackPlayerStop(CVxslTrackPlayer* player, uint32_t mask, uint32_t fadeMs, int32_t mode);
int32_t vxslTrackPlayerStopById(CVxslTrackPlayer* player, uint32_t id, uint32_t fadeMs, int32_t mode);
int32_t vxslTrackPlayerFadeMaster(CVxslTrackPlayer* player, float level, uint32_t fadeMs);

// ---- sound-effect manager ----
using S_SE_MANAGER_DESC = vxsl::impl::se::S_SE_MANAGER_DESC;
size_t vxslSeManagerGetMemorySize(const S_SE_MANAGER_DESC* desc);
int32_t vxslSeManagerCreate(CVxslSeManager** out, CVxslDeviceCore* device, const S_SE_MANAGER_DESC* desc,
                            void* memory, size_t memorySize);
CVxslSeManager* vxslSeManagerRelease(CVxslSeManager* manager);
CVxslSeManager* vxslSeManagerDestroy(CVxslSeManager* manager);
int32_t vxslSeManagerGetDesc(CVxslSeManager* manager, S_SE_MANAGER_DESC* out);
int32_t vxslSeManagerGetSlot(CVxslSeManager* manager);
// The bank's header and data payloads with their sizes; the bank is checked against them.
int32_t vxslSeManagerLoadBank(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void* header,
                              size_t headerBytes, const void* data, size_t dataBytes);
int32_t vxslSeManagerUnloadBank(CVxslSeManager* manager, uint32_t group, uint32_t slot);
int32_t vxslSeManagerGetBankPointers(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void** header,
                                     const void** data);
int32_t vxslSeManagerGetBankHeader(CVxslSeManager* manager, uint32_t group, uint32_t slot, const void** header);
int32_t vxslSeManagerGetSlotRouting(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint8_t* routing);
int32_t vxslSeManagerSetSlotRouting(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint8_t routing);
int32_t vxslSeManagerGetGroupInfo(CVxslSeManager* manager, uint32_t group, vxsl::impl::se::S_GROUP_PARAMS* out);
int32_t vxslSeManagerSetGroupParams(CVxslSeManager* manager, uint32_t group,
                                    const vxsl::impl::se::S_GROUP_PARAMS* params, uint32_t mask);
int32_t vxslSeManagerGetSoundLength(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                    uint8_t mask, int32_t* ms);
int32_t vxslSeManagerGetSoundInfo(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                  uint8_t mask, vxsl::impl::se::S_SOUND_INFO* out);
int32_t vxslSeManagerGetSoundInfoW(CVxslSeManager* manager, uint32_t group, uint32_t slot, uint32_t sound,
                                   uint8_t mask, vxsl::impl::se::S_SOUND_INFO_W* out);
int32_t vxslSeManagerQuerySoundsEndless(CVxslSeManager* manager, uint32_t group, uint32_t slot,
                                        vxsl::impl::se::S_SOUND_ENDLESS_QUERY* pairs, uint32_t count);
int32_t vxslSeManagerGetMasterFadeLevel(CVxslSeManager* manager, float* out);
int32_t vxslSeManagerSetMasterFade(CVxslSeManager* manager, float level, uint32_t ms);
int32_t vxslSeManagerPlay(CVxslSeManager* manager, uint32_t flags, const S_SE_PLAY_REQUEST* request, uint32_t* id);
int32_t vxslSeManagerPlay3d(CVxslSeManager* manager, uint32_t flags, const S_SE_PLAY_REQUEST_3D* request,
                            uint32_t* id);
int32_t vxslSeManagerGetHandleState(CVxslSeManager* manager, uint32_t id, uint32_t* out);
int32_t vxslSeManagerGetHandleInfo(CVxslSeManager* manager, uint32_t id, S_SE_HANDLE_INFO* out);
int32_t vxslSeManagerPause(CVxslSeManager* manager, uint32_t id);
int32_t vxslSeManagerResume(CVxslSeManager* manager, uint32_t id);
int32_t vxslSeManagerStop(CVxslSeManager* manager, uint32_t id, int32_t mode, int32_t fadeMs);
int32_t vxslSeManagerReleaseHandle(CVxslSeManager* manager, uint32_t id);
int32_t vxslSeManagerReleaseAllHandles(CVxslSeManager* manager);
int32_t vxslSeManagerSetVolume(CVxslSeManager* manager, uint32_t id, float volume);
int32_t vxslSeManagerSetPitch(CVxslSeManager* manager, uint32_t id, float octaves);
int32_t vxslSeManagerSetPan(CVxslSeManager* manager, uint32_t id, float pan);
int32_t vxslSeManagerSetCutoff(CVxslSeManager* manager, uint32_t id, int32_t hz);
int32_t vxslSeManagerSetSend(CVxslSeManager* manager, uint32_t id, float send);
int32_t vxslSeManagerSetPosition(CVxslSeManager* manager, uint32_t id, float x, float y, float z);
int32_t vxslSeManagerSetMotion(CVxslSeManager* manager, uint32_t id, float x, float y, float z, float vx, float vy,
                               float vz);
int32_t vxslSeManagerSet3d(CVxslSeManager* manager, uint32_t id, const S_SE_3D_PARAMS* params, uint32_t mask);
int32_t vxslSeManagerPauseByMask(CVxslSeManager* manager, uint32_t mask);
int32_t vxslSeManagerResumeByMask(CVxslSeManager* manager, uint32_t mask);
int32_t vxslSeManagerSetVolumeByMask(CVxslSeManager* manager, uint32_t mask, float volume);
int32_t vxslSeManagerSetPitchByMask(CVxslSeManager* manager, uint32_t mask, float octaves);
int32_t vxslSeManagerSetCutoffByMask(CVxslSeManager* manager, uint32_t mask, int32_t hz);
int32_t vxslSeManagerSetSendByMask(CVxslSeManager* manager, uint32_t mask, float send);
int32_t vxslSeManagerStopGroup(CVxslSeManager* manager, uint32_t group, int32_t mode, int32_t fadeMs);
int32_t vxslSeManagerPauseAll(CVxslSeManager* manager);
int32_t vxslSeManagerResumeAll(CVxslSeManager* manager);
int32_t vxslSeManagerStopAll(CVxslSeManager* manager, int32_t mode, int32_t fadeMs);
int32_t vxslSeManagerBeginEnumeration(CVxslSeManager* manager);
int32_t vxslSeManagerNextHandle(CVxslSeManager* manager, S_SE_HANDLE_INFO* out);
int32_t vxslSeManagerEndEnumeration(CVxslSeManager* manager);
