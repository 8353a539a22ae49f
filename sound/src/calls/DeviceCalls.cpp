// The flat calls of the device core: argument checks, the call log, and the core's operations.
#include <cstring>
#include <new>

#include "SoundCallSupport.h"
#include "vxsl/calls/SoundCalls.h"

using vxsl::logged;

namespace {

// Limiter parameter ranges the flat call accepts.
constexpr float kLimiterLow[5] = {0.0f, -100.0f, 0.0f, 0.0f, 0.0f};
// Pairs with kLimiterLow by index: value 1 must lie from -100 to 0 and value 3 from 0 to 10, both
// ends included.
constexpr float kLimiterHigh[5] = {1.0f, 0.0f, 1.0f, 10.0f, 2.0f};

// Lists the mask followed by 15 listener values. The order is what a reader of the call log sees,
// so a change here shifts the meaning of its columns.
vxsl::SoundCallArgs listenerArgs(const S_LISTENER& l, uint32_t mask) {
    return {double(mask),  l.position[0],   l.position[1],   l.position[2],  l.velocity[0], l.velocity[1],
            l.velocity[2], l.front[0],      l.front[1],      l.front[2],     l.up[0],       l.up[1],
            l.up[2],       l.distanceScale, l.rolloffFactor, l.dopplerFactor};
}

} // namespace

// The answer comes from the core and is given the description, so pass the same one here and to
// vxslDeviceCreate, which repeats the query to check the memory size.
size_t vxslDeviceGetMemorySize(const S_DEVICE_CORE_DESC* desc) {
    return CVxslDeviceCore::memorySize(desc);
}

// Builds the core in the caller's memory and never allocates the object itself. Past the first
// check, *out is null unless the whole creation succeeds.
int32_t vxslDeviceCreate(CVxslDeviceCore** out, const S_DEVICE_CORE_DESC* desc, void* memory,
                         size_t memorySize) {
    if (out == nullptr)
        return logged("vxslDeviceCreate", nullptr, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    // The address must fit the core's alignment because placement new on a misaligned address is
    // undefined. SoundDevice.cpp meets this by rounding its object size up to 16.
    if (desc == nullptr || memory == nullptr || memorySize < vxslDeviceGetMemorySize(desc) ||
        reinterpret_cast<uintptr_t>(memory) % alignof(CVxslDeviceCore) != 0)
        return logged("vxslDeviceCreate", nullptr, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(desc->flags), double(desc->deviceIndex),
                                      double(desc->channelCount), double(desc->busCount)};
    // Construction and create() are separate steps because only create() can report a failure. If
    // it does, the destructor runs and the memory stays with the caller.
    CVxslDeviceCore* device = new (memory) CVxslDeviceCore;
    const int32_t status = device->create(*desc, memorySize);
    if (status != VXSL_OK) {
        device->~CVxslDeviceCore();
        return logged("vxslDeviceCreate", nullptr, args, status);
    }
    *out = device;
    return logged("vxslDeviceCreate", device, args, VXSL_OK);
}

// Shuts the core down and destroys it without freeing its memory. The address is returned so the
// caller can free the block, and null is logged and passed back as null.
CVxslDeviceCore* vxslDeviceRelease(CVxslDeviceCore* device) {
    vxsl::recordSoundCall("vxslDeviceRelease", device, {}, 0);
    if (device == nullptr)
        return nullptr;
    // Must come before the destructor, as it is a call on the living object.
    device->release();
    device->~CVxslDeviceCore();
    return device;
}

int32_t vxslDeviceUpdate(CVxslDeviceCore* device, uint32_t mask) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    // The step runs while the arguments are being evaluated, so the log entry is written
    // afterwards and carries the step's result. A null device returns earlier and leaves no entry.
    return logged("vxslDeviceUpdate", device, {double(mask)}, device->step(mask));
}

// Like the other queries here it is not logged; only calls that change the device or its lifetime
// are. The listener pointer goes to the core as it is.
int32_t vxslDeviceGetListener(CVxslDeviceCore* device, S_LISTENER* listener) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getListener(listener);
}

int32_t vxslDeviceSetListener(CVxslDeviceCore* device, const S_LISTENER* listener, uint32_t mask) {
    // The listener has to be tested here because listenerArgs reads through it before the core is
    // called.
    if (device == nullptr || listener == nullptr)
        return logged("vxslDeviceSetListener", device, {double(mask)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetListener", device, listenerArgs(*listener, mask), device->setListener(listener, mask));
}

int32_t vxslDeviceGetReverb(CVxslDeviceCore* device, S_I3DL2_PARAMS* params, float* level) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getReverb(params, level);
}

// Logs the 11 parameters followed by the level. A refused call logs the level alone, since params
// may be null there.
int32_t vxslDeviceSetReverb(CVxslDeviceCore* device, const S_I3DL2_PARAMS* params, float level) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetReverb", device, {level}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {params->room,         params->roomHF,      params->decayTime,
                                      params->decayHFRatio, params->reflections, params->reflectionsDelay,
                                      params->reverb,       params->reverbDelay, params->diffusion,
                                      params->density,      params->hfReference, level};
    return logged("vxslDeviceSetReverb", device, args, device->setReverb(params, level));
}

// Gain and levels are optional. The levels pointer is a plain float array, but it receives a whole
// S_LEVEL_RECORD byte for byte, so it must have room for one. It stays untouched when the query
// fails.
int32_t vxslDeviceGetLimiter(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain, float* levels) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    S_LEVEL_RECORD record;
    // The record is requested only when the caller wants levels. The last argument is the on/off
    // state, which vxslDeviceGetLimiterState reports and this call does not.
    const int32_t status = device->getLimiter(params, gain, levels != nullptr ? &record : nullptr, nullptr);
    if (status == VXSL_OK && levels != nullptr)
        std::memcpy(levels, &record, sizeof record);
    return status;
}

// The order of checks decides the error: a core that is not created answers VXSL_E_NOT_READY and
// one without a limiter VXSL_E_MISSING, even if the values are out of range as well.
int32_t vxslDeviceSetLimiter(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetLimiter", device, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {params->values[0], params->values[1], params->values[2],
                                      params->values[3], params->values[4]};
    if (!device->isCreated())
        return logged("vxslDeviceSetLimiter", device, args, VXSL_E_NOT_READY);
    if (device->limiterIndex < 0)
        return logged("vxslDeviceSetLimiter", device, args, VXSL_E_MISSING);
    // The test is negated as a whole so that NaN, which fails both comparisons, is refused. A
    // value of 3 at index 1 is refused because the upper bound there is 0.
    for (int i = 0; i < 5; ++i)
        if (!(params->values[i] >= kLimiterLow[i] && params->values[i] <= kLimiterHigh[i]))
            return logged("vxslDeviceSetLimiter", device, args, VXSL_E_ARGUMENT);
    // Passing true turns the limiter on along with the new values; vxslDeviceSetLimiterState
    // leaves that choice to its caller.
    return logged("vxslDeviceSetLimiter", device, args, device->setLimiter(params, true));
}

int32_t vxslDeviceGetEqBands(CVxslDeviceCore* device, S_FILTER_DESC* bands) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getEqualizerBands(bands);
}

// The bands pointer must lead to four entries. The log takes 16 values, band by band, each as
// type, frequency, q and gain.
int32_t vxslDeviceSetEqBands(CVxslDeviceCore* device, const S_FILTER_DESC* bands) {
    if (device == nullptr || bands == nullptr)
        return logged("vxslDeviceSetEqBands", device, {}, VXSL_E_ARGUMENT);
    vxsl::SoundCallArgs args;
    for (int i = 0; i < 4; ++i)
        for (double value :
             {double(bands[i].type), double(bands[i].frequency), double(bands[i].q), double(bands[i].gain)})
            args.push(value);
    return logged("vxslDeviceSetEqBands", device, args, device->setEqualizerBands(bands));
}

// Answers with a platform HRESULT instead of the status codes used by the other calls.
platform::HRESULT vxslDeviceGetDeviceDetails(CVxslDeviceCore* device, platform::XAUDIO2_DEVICE_DETAILS* details) {
    if (device == nullptr)
        return platform::CO_E_NOTINITIALIZED;
    // Preset to an error so that the caller does not see success if the core leaves hr unwritten.
    // The core reports through hr, and its return value is not used.
    platform::HRESULT hr = platform::CO_E_NOTINITIALIZED;
    device->getDeviceDetails(details, &hr);
    return hr;
}

// The index and the error share one return value, so a caller must compare with VXSL_E_ARGUMENT
// before using it as an index.
int32_t vxslDeviceGetDeviceIndex(CVxslDeviceCore* device) {
    return device != nullptr ? int32_t(device->desc.deviceIndex) : VXSL_E_ARGUMENT;
}

// Index 0 in the description counts as the default device. A null device answers 0, the same as a
// device with another index, not an error code.
int32_t vxslDeviceUsesDefaultDevice(CVxslDeviceCore* device) {
    return device != nullptr && device->desc.deviceIndex == 0 ? 1 : 0;
}

int32_t vxslDeviceGetMasterVolume(CVxslDeviceCore* device, float* volume) {
    if (device == nullptr || volume == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getMasterVolume(volume);
}

// Volume must lie from 0 to 1 inclusive; inUnit also turns NaN away, so the core never receives
// one from this call.
int32_t vxslDeviceSetMasterVolume(CVxslDeviceCore* device, float volume) {
    if (device == nullptr || !vxsl::inUnit(volume))
        return logged("vxslDeviceSetMasterVolume", device, {volume}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetMasterVolume", device, {volume}, device->setMasterVolume(volume));
}

// Any non-zero byte means mute. The log keeps the raw value, so a 2 appears as 2 although the core
// is given true.
int32_t vxslDeviceSetMute(CVxslDeviceCore* device, uint8_t mute) {
    if (device == nullptr)
        return logged("vxslDeviceSetMute", device, {double(mute)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetMute", device, {double(mute)}, device->setMute(mute != 0));
}

// The bus number is not range-checked at this level, so the core's status tells whether it was
// accepted.
int32_t vxslDeviceGetBus(CVxslDeviceCore* device, uint8_t bus, S_BUS_PARAMS* params, S_LEVEL_RECORD* levels) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getBus(bus, params, levels);
}

int32_t vxslDeviceSetBus(CVxslDeviceCore* device, uint8_t bus, const S_BUS_PARAMS* params) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetBus", device, {double(bus)}, VXSL_E_ARGUMENT);
    // The bus number comes first, followed by every parameter value in array order.
    vxsl::SoundCallArgs args = {double(bus)};
    for (float v : params->values)
        args.push(v);
    return logged("vxslDeviceSetBus", device, args, device->setBus(bus, params));
}

int32_t vxslDeviceGetDucking(CVxslDeviceCore* device, S_DUCKING_STATUS* status) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getDucking(status);
}

int32_t vxslDeviceSetDucking(CVxslDeviceCore* device, const S_DUCKING_PARAMS* params) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetDucking", device, {}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetDucking", device, {params->thresholdDb, params->hold}, device->setDucking(params));
}

// Each output may be null, which vxslDeviceIsLimiterEnabled uses to ask for the flag alone.
int32_t vxslDeviceGetLimiterState(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain,
                                  S_LEVEL_RECORD* levels, uint8_t* enabled) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    // The core writes a bool while the flat call exposes a byte, so the flag passes through a
    // local. The caller's byte is written only on success and is then exactly 0 or 1.
    bool on = false;
    const int32_t status = device->getLimiter(params, gain, levels, &on);
    if (status == VXSL_OK && enabled != nullptr)
        *enabled = on ? 1 : 0;
    return status;
}

// Null params skip the range check and are handed on, leaving just the enable flag. There is no
// test here for a created core or a present limiter, unlike in vxslDeviceSetLimiter, so those
// cases rest on the core's own status.
int32_t vxslDeviceSetLimiterState(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params, uint8_t enable) {
    if (device == nullptr)
        return logged("vxslDeviceSetLimiterState", device, {double(enable)}, VXSL_E_ARGUMENT);
    // Same limits and same NaN handling as in vxslDeviceSetLimiter. The log entry records only the
    // enable flag, not the values.
    if (params != nullptr)
        for (int i = 0; i < 5; ++i)
            if (!(params->values[i] >= kLimiterLow[i] && params->values[i] <= kLimiterHigh[i]))
                return logged("vxslDeviceSetLimiterState", device, {double(enable)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetLimiterState", device, {double(enable)}, device->setLimiter(params, enable != 0));
}

int32_t vxslDeviceEnableLimiter(CVxslDeviceCore* device, uint8_t enable) {
    if (device == nullptr)
        return logged("vxslDeviceEnableLimiter", device, {double(enable)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceEnableLimiter", device, {double(enable)}, device->enableLimiter(enable != 0));
}

// Reuses the full query with its other outputs null. The state is in *enabled, while the return
// value is a status and not the answer.
int32_t vxslDeviceIsLimiterEnabled(CVxslDeviceCore* device, uint8_t* enabled) {
    return vxslDeviceGetLimiterState(device, nullptr, nullptr, nullptr, enabled);
}

// Follows the same pattern as vxslDeviceGetLimiterState: params and enabled are both optional
// here, and *enabled changes only on success.
int32_t vxslDeviceGetEq(CVxslDeviceCore* device, S_EQ_PARAMS* params, uint8_t* enabled) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    bool on = false;
    const int32_t status = device->getEqualizer(params, &on);
    if (status == VXSL_OK && enabled != nullptr)
        *enabled = on ? 1 : 0;
    return status;
}

int32_t vxslDeviceSetEq(CVxslDeviceCore* device, const S_EQ_PARAMS* params, uint8_t enable) {
    if (device == nullptr)
        return logged("vxslDeviceSetEq", device, {double(enable)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetEq", device, {double(enable)}, device->setEqualizer(params, enable != 0));
}

// Goes through vxslDeviceSetEq with null params, so the log shows that function's name and not
// this one.
int32_t vxslDeviceEnableEq(CVxslDeviceCore* device, uint8_t enable) {
    return vxslDeviceSetEq(device, nullptr, enable);
}

int32_t vxslDeviceIsEqEnabled(CVxslDeviceCore* device, uint8_t* enabled) {
    return vxslDeviceGetEq(device, nullptr, enabled);
}

// Shares the core query with vxslDeviceGetMasterLevels and differs from it only in passing false
// as the third argument. Reset is turned into a bool, so any non-zero value asks for it.
int32_t vxslDeviceGetMasterMeter(CVxslDeviceCore* device, S_LEVEL_RECORD* rms, S_LEVEL_RECORD* peaks, uint8_t reset) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getLevels(rms, peaks, false, reset != 0);
}

int32_t vxslDeviceGetMasterLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* rms, S_LEVEL_RECORD* peaks, uint8_t reset) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getLevels(rms, peaks, true, reset != 0);
}

// Passes null for the RMS record and leaves the reset choice to the caller.
int32_t vxslDeviceGetMasterPeakLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* peaks, uint8_t reset) {
    return vxslDeviceGetMasterLevels(device, nullptr, peaks, reset);
}

// Always passes a reset of 0, so reading the RMS levels this way never asks the core to reset
// anything.
int32_t vxslDeviceGetMasterRmsLevels(CVxslDeviceCore* device, S_LEVEL_RECORD* rms) {
    return vxslDeviceGetMasterLevels(device, rms, nullptr, 0);
}

int32_t vxslDeviceEnableReverb(CVxslDeviceCore* device, uint8_t enable) {
    if (device == nullptr)
        return logged("vxslDeviceEnableReverb", device, {double(enable)}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceEnableReverb", device, {double(enable)}, device->enableReverb(enable != 0));
}

// Here enabled is required, since the flag is the only output. The limiter and equalizer queries
// accept a null pointer in its place.
int32_t vxslDeviceIsReverbEnabled(CVxslDeviceCore* device, uint8_t* enabled) {
    if (device == nullptr || enabled == nullptr)
        return VXSL_E_ARGUMENT;
    *enabled = device->isReverbEnabled() ? 1 : 0;
    return VXSL_OK;
}

// Both values are part of the listener, so the whole listener is fetched into a local and the
// wanted fields copied out. Either pointer may be null, and neither output is written if the fetch
// fails.
int32_t vxslDeviceGetPanRadius(CVxslDeviceCore* device, float* radius, float* fraction) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    S_LISTENER listener;
    const int32_t status = device->getListener(&listener);
    if (status != VXSL_OK)
        return status;
    if (radius != nullptr)
        *radius = listener.panRadius;
    if (fraction != nullptr)
        *fraction = listener.offsetFraction;
    return VXSL_OK;
}

// The values are not checked here; what is logged and returned is the core's verdict on them.
int32_t vxslDeviceSetPanRadius(CVxslDeviceCore* device, float radius, float fraction) {
    if (device == nullptr)
        return logged("vxslDeviceSetPanRadius", device, {radius, fraction}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetPanRadius", device, {radius, fraction}, device->setPanRadius(radius, fraction));
}

int32_t vxslDeviceGetSpeakerAngles(CVxslDeviceCore* device, float* front, float* rear) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    return device->getSpeakerAngles(front, rear);
}

// Uses the core's checked setter, so the status it gives for the two angles is both logged and
// returned.
int32_t vxslDeviceSetSpeakerAngles(CVxslDeviceCore* device, float front, float rear) {
    if (device == nullptr)
        return logged("vxslDeviceSetSpeakerAngles", device, {front, rear}, VXSL_E_ARGUMENT);
    return logged("vxslDeviceSetSpeakerAngles", device, {front, rear}, device->setSpeakerAnglesChecked(front, rear));
}

// Returns a bare pointer with no status, so null is the only sign of failure and callers must test
// for it.
platform::IXAudio2* vxslDeviceGetEngine(CVxslDeviceCore* device) {
    return device != nullptr ? device->getEngine() : nullptr;
}
