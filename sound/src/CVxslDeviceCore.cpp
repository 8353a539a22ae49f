// Device core: creation over the platform's audio output, the step, the listener, reverb, master
// limiter and equaliser bands, and the player registration slots.
#include <cmath>
#include <new>

#include "SoundObjects.h"
#include "platform/Audio.h"

using vxsl::logged;

namespace {

// Keeps the sound device's settings in one object, built in memory the caller supplies, and hands
// them back on request. vxslDeviceCreate comes first: it opens the audio output and sets the
// created flag, which the step, the getters, the setters and the register calls test under the
// device's recursive lock before they use stored state. Setters check their input before they
// store it, so a refused call changes nothing, and they pass arguments and result to logged;
// getters do not log. Stream channels and the track player are held as bare pointers that the
// device never deletes. vxslDeviceRelease closes the output and ends the object.
constexpr float kSmallestNormal = 1.1754944e-38f;
constexpr float kSmallestPanRadius = 1.17549e-37f;
constexpr float kMaxFactor = 10.0f;

// The room default of the library: reverb effectively off.
constexpr S_I3DL2_PARAMS kDefaultReverb = {-10000.0f, 0.0f,  1.0f,   0.5f,   -10000.0f, 0.02f,
                                           -10000.0f, 0.04f, 100.0f, 100.0f, 5000.0f};

// Limiter parameter ranges.
constexpr float kLimiterLow[5] = {0.0f, -100.0f, 0.0f, 0.0f, 0.0f};
// Inclusive upper bounds, paired by index with kLimiterLow and with the values array of
// S_LIMITER_PARAMS. Value 1, for example, may run from -100 to 0, so -40 passes and 3 is refused.
// The three arrays must keep the same order.
constexpr float kLimiterHigh[5] = {1.0f, 0.0f, 1.0f, 10.0f, 2.0f};

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Moves four floats although finite3 looks at three, so the caller's fourth component is stored
// along with the vector.
void copy4(float* to, const float* from) {
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// Tests the fields whose mask bit is set and ignores the rest, so a caller may leave unselected
// fields unfilled as far as this check goes. The vectors need finite components.
bool validListener(const S_LISTENER& l, uint32_t mask) {
    if ((mask & VXSL_LISTENER_POSITION) && !finite3(l.position))
        return false;
    if ((mask & VXSL_LISTENER_VELOCITY) && !finite3(l.velocity))
        return false;
    if ((mask & VXSL_LISTENER_FRONT) && !finite3(l.front))
        return false;
    if ((mask & VXSL_LISTENER_UP) && !finite3(l.up))
        return false;
    if ((mask & VXSL_LISTENER_DISTANCE_SCALE) &&
        !(std::isfinite(l.distanceScale) && l.distanceScale >= kSmallestNormal))
        return false;
    // The range is written as a negated "inside" test on purpose: comparisons with NaN are false,
    // so NaN fails here, while a plain "below 0 or above 10" test would let it through. Both ends,
    // 0 and 10, are accepted.
    if ((mask & VXSL_LISTENER_ROLLOFF) && !(l.rolloffFactor >= 0.0f && l.rolloffFactor <= kMaxFactor))
        return false;
    if ((mask & VXSL_LISTENER_DOPPLER) && !(l.dopplerFactor >= 0.0f && l.dopplerFactor <= kMaxFactor))
        return false;
    if ((mask & VXSL_LISTENER_PAN_OFFSET) && !finite3(l.panOffset))
        return false;
    // A negative radius is accepted as it is; otherwise it must be finite and at least
    // kSmallestPanRadius, so exactly 0 is refused. NaN fails both halves of the test.
    if ((mask & VXSL_LISTENER_PAN_RADIUS) &&
        !(l.panRadius < 0.0f || (std::isfinite(l.panRadius) && l.panRadius >= kSmallestPanRadius)))
        return false;
    return true;
}

// Flattens the call into 16 numbers for the call record: the mask, four vectors of three
// components and three factors. The pan offset and pan radius are not among them.
vxsl::SoundCallArgs listenerArgs(const S_LISTENER& l, uint32_t mask) {
    return {double(mask),  l.position[0],   l.position[1],   l.position[2],  l.velocity[0], l.velocity[1],
            l.velocity[2], l.front[0],      l.front[1],      l.front[2],     l.up[0],       l.up[1],
            l.up[2],       l.distanceScale, l.rolloffFactor, l.dopplerFactor};
}

} // namespace

// Gives the channel the lowest free slot and returns its index, 0 or above.
// vxslStreamChannelCreate tells a slot from an error by the sign, so the error codes returned here
// must stay negative.
int32_t CVxslDeviceCore::registerStreamChannel(CVxslStreamChannel* channel) {
    if (channel == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!created)
        return VXSL_E_NOT_READY;
    // The search stops at usableStreamSlots(), which can leave entries at the end of the array
    // unused. With slots 0 and 1 taken and 2 free, the channel gets 2.
    for (int i = 0; i < usableStreamSlots(); ++i) {
        if (streamSlots[i] == nullptr) {
            streamSlots[i] = channel;
            return i;
        }
    }
    return VXSL_E_TAKEN;
}

void CVxslDeviceCore::unregisterStreamChannel(CVxslStreamChannel* channel) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Walks the whole array rather than stopping at the first match, so no entry keeps pointing at
    // a channel that is about to be destroyed. An unknown channel changes nothing.
    for (CVxslStreamChannel*& slot : streamSlots)
        if (slot == channel)
            slot = nullptr;
}

int32_t CVxslDeviceCore::registerTrackPlayer(CVxslTrackPlayer* player) {
    if (player == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!created)
        return VXSL_E_NOT_READY;
    // There is one place for a track player. Registering again is refused even for the player that
    // already holds it; it has to be unregistered first.
    if (trackPlayer != nullptr)
        return VXSL_E_TAKEN;
    trackPlayer = player;
    return 0;
}

void CVxslDeviceCore::unregisterTrackPlayer(CVxslTrackPlayer* player) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The comparison keeps a player that never got the place from clearing the entry of the one
    // that did.
    if (trackPlayer == player)
        trackPlayer = nullptr;
}

// The size is the same for any descriptor, null included. vxslDeviceCreate compares the caller's
// memory against it.
size_t vxslDeviceGetMemorySize(const S_DEVICE_CORE_DESC*) {
    return sizeof(CVxslDeviceCore);
}

// Builds the device in the caller's memory, which must be aligned for CVxslDeviceCore and stay
// valid until vxslDeviceRelease. The out pointer is nulled before the other checks, so after a
// failure the caller holds null and not an old pointer.
int32_t vxslDeviceCreate(CVxslDeviceCore** out, const S_DEVICE_CORE_DESC* desc, void* memory,
                         size_t memorySize) {
    if (out == nullptr)
        return logged("vxslDeviceCreate", nullptr, {}, VXSL_E_ARGUMENT);
    *out = nullptr;
    if (desc == nullptr || memory == nullptr || memorySize < vxslDeviceGetMemorySize(desc))
        return logged("vxslDeviceCreate", nullptr, {}, VXSL_E_ARGUMENT);
    const vxsl::SoundCallArgs args = {double(desc->flags), double(desc->deviceIndex),
                                      double(desc->channelCount), double(desc->busCount)};
    // Stereo, 5.1 and 7.1 channel counts are accepted, with at most four buses.
    if ((desc->channelCount != 2 && desc->channelCount != 6 && desc->channelCount != 8) || desc->busCount > 4)
        return logged("vxslDeviceCreate", nullptr, args, VXSL_E_ARGUMENT);
    // The output is opened before the object is constructed, so when this fails there is nothing
    // to destroy and the caller's memory is untouched.
    if (!platform::openAudioOutput(desc->deviceIndex, nullptr))
        return logged("vxslDeviceCreate", nullptr, args, VXSL_E_FAILED);
    CVxslDeviceCore* device = new (memory) CVxslDeviceCore;
    device->desc = *desc;
    device->reverb = kDefaultReverb;
    for (S_FILTER_DESC& band : device->eqBands)
        band = S_FILTER_DESC{};
    // Set last, once the descriptor, reverb and bands hold their starting values, because the
    // other calls take this flag as leave to use them.
    device->created = true;
    *out = device;
    return logged("vxslDeviceCreate", device, args, VXSL_OK);
}

// Ends the device and returns the same address, so that the caller can free the memory it
// supplied. Null is recorded and answered with null. Stream channels must be released earlier,
// because their release calls back into this object.
CVxslDeviceCore* vxslDeviceRelease(CVxslDeviceCore* device) {
    vxsl::recordSoundCall("vxslDeviceRelease", device, {}, 0);
    if (device == nullptr)
        return nullptr;
    {
        // The inner scope lets go of the lock before the destructor runs; destroying a mutex that
        // is still held is undefined behaviour.
        std::lock_guard<std::recursive_mutex> guard(device->lock);
        for (CVxslStreamChannel*& slot : device->streamSlots)
            slot = nullptr;
        device->trackPlayer = nullptr;
        // Closes the output only if creation completed, which pairs one close with the one open in
        // vxslDeviceCreate.
        if (device->created)
            platform::closeAudioOutput();
        device->created = false;
    }
    device->~CVxslDeviceCore();
    return device;
}

// Advances the device by one step. The mask has no effect on the work done; it is passed on to the
// call record.
int32_t vxslDeviceUpdate(CVxslDeviceCore* device, uint32_t mask) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    if (!device->created)
        return logged("vxslDeviceUpdate", device, {double(mask)}, VXSL_E_NOT_READY);
    // Cleared before the audio pass, so listener bits set on this thread during the pass stay
    // marked for the next step.
    device->listener.dirtyMask = 0;
    ++device->steps;
    // Runs with the device lock held. Since the lock is recursive, a call back into this device on
    // the same thread gets through, while other threads wait until the pass is over.
    platform::runAudioPass();
    return logged("vxslDeviceUpdate", device, {double(mask)}, VXSL_OK);
}

int32_t vxslDeviceGetListener(CVxslDeviceCore* device, S_LISTENER* listener) {
    if (device == nullptr || listener == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    if (!device->created)
        return VXSL_E_NOT_READY;
    *listener = device->listener;
    return VXSL_OK;
}

int32_t vxslDeviceSetListener(CVxslDeviceCore* device, const S_LISTENER* listener, uint32_t mask) {
    if (device == nullptr || listener == nullptr)
        return logged("vxslDeviceSetListener", device, {double(mask)}, VXSL_E_ARGUMENT);
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    const vxsl::SoundCallArgs args = listenerArgs(*listener, mask);
    if (!device->created)
        return logged("vxslDeviceSetListener", device, args, VXSL_E_NOT_READY);
    // Validation covers all selected fields before the first one is stored, so a bad velocity
    // cannot leave a new position behind with the old velocity.
    if (!validListener(*listener, mask))
        return logged("vxslDeviceSetListener", device, args, VXSL_E_ARGUMENT);
    S_LISTENER& stored = device->listener;
    if (mask & VXSL_LISTENER_POSITION)
        copy4(stored.position, listener->position);
    if (mask & VXSL_LISTENER_VELOCITY)
        copy4(stored.velocity, listener->velocity);
    if (mask & VXSL_LISTENER_FRONT)
        copy4(stored.front, listener->front);
    if (mask & VXSL_LISTENER_UP)
        copy4(stored.up, listener->up);
    if (mask & VXSL_LISTENER_DISTANCE_SCALE)
        stored.distanceScale = listener->distanceScale;
    if (mask & VXSL_LISTENER_ROLLOFF)
        stored.rolloffFactor = listener->rolloffFactor;
    if (mask & VXSL_LISTENER_DOPPLER)
        stored.dopplerFactor = listener->dopplerFactor;
    if (mask & VXSL_LISTENER_PAN_OFFSET) {
        copy4(stored.panOffset, listener->panOffset);
        // An offset given by the caller switches the automatic one off; without this the two would
        // both claim the field.
        stored.autoOffset = 0;
    }
    if (mask & VXSL_LISTENER_PAN_RADIUS)
        stored.panRadius = listener->panRadius;
    // Bits add up over several calls until vxslDeviceUpdate clears them: a position call followed
    // by a velocity call leaves both marked.
    stored.dirtyMask |= mask;
    return logged("vxslDeviceSetListener", device, args, VXSL_OK);
}

// Either output may be null when the caller wants just the other one.
int32_t vxslDeviceGetReverb(CVxslDeviceCore* device, S_I3DL2_PARAMS* params, float* level) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    if (!device->created)
        return VXSL_E_NOT_READY;
    if (params != nullptr)
        *params = device->reverb;
    if (level != nullptr)
        *level = device->reverbLevel;
    return VXSL_OK;
}

int32_t vxslDeviceSetReverb(CVxslDeviceCore* device, const S_I3DL2_PARAMS* params, float level) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetReverb", device, {level}, VXSL_E_ARGUMENT);
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    const vxsl::SoundCallArgs args = {params->room,         params->roomHF,      params->decayTime,
                                      params->decayHFRatio, params->reflections, params->reflectionsDelay,
                                      params->reverb,       params->reverbDelay, params->diffusion,
                                      params->density,      params->hfReference, level};
    if (!device->created)
        return logged("vxslDeviceSetReverb", device, args, VXSL_E_NOT_READY);
    // The level is the one value with a range check here; the reverb parameters are stored as
    // given.
    if (!vxsl::inUnit(level))
        return logged("vxslDeviceSetReverb", device, args, VXSL_E_ARGUMENT);
    device->reverb = *params;
    device->reverbLevel = level;
    return logged("vxslDeviceSetReverb", device, args, VXSL_OK);
}

// The three outputs are optional, but a levels array must have room for nine floats. A device
// without a limiter answers VXSL_E_MISSING, and nothing is written.
int32_t vxslDeviceGetLimiter(CVxslDeviceCore* device, S_LIMITER_PARAMS* params, float* gain, float* levels) {
    if (device == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    if (!device->created)
        return VXSL_E_NOT_READY;
    if (!device->hasLimiter())
        return VXSL_E_MISSING;
    if (params != nullptr)
        *params = device->limiter;
    if (gain != nullptr)
        *gain = device->limiterGain;
    if (levels != nullptr) {
        // A u32 0, then eight peak levels in dB: silence, as nothing is rendered.
        levels[0] = 0.0f;
        for (int i = 1; i <= 8; ++i)
            levels[i] = -100.0f;
    }
    return VXSL_OK;
}

int32_t vxslDeviceSetLimiter(CVxslDeviceCore* device, const S_LIMITER_PARAMS* params) {
    if (device == nullptr || params == nullptr)
        return logged("vxslDeviceSetLimiter", device, {}, VXSL_E_ARGUMENT);
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    const vxsl::SoundCallArgs args = {params->values[0], params->values[1], params->values[2],
                                      params->values[3], params->values[4]};
    if (!device->created)
        return logged("vxslDeviceSetLimiter", device, args, VXSL_E_NOT_READY);
    if (!device->hasLimiter())
        return logged("vxslDeviceSetLimiter", device, args, VXSL_E_MISSING);
    // Again a negated range test, so NaN is refused. All five values are checked before the copy.
    for (int i = 0; i < 5; ++i)
        if (!(params->values[i] >= kLimiterLow[i] && params->values[i] <= kLimiterHigh[i]))
            return logged("vxslDeviceSetLimiter", device, args, VXSL_E_ARGUMENT);
    device->limiter = *params;
    // A successful set also switches the limiter on.
    device->limiterEnabled = true;
    return logged("vxslDeviceSetLimiter", device, args, VXSL_OK);
}

int32_t vxslDeviceGetEqBands(CVxslDeviceCore* device, S_FILTER_DESC* bands) {
    if (device == nullptr || bands == nullptr)
        return VXSL_E_ARGUMENT;
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    if (!device->created)
        return VXSL_E_NOT_READY;
    if (!device->hasEqualizer())
        return VXSL_E_MISSING;
    for (int i = 0; i < 4; ++i)
        bands[i] = device->eqBands[i];
    return VXSL_OK;
}

// Replaces all four bands at once; the caller must pass an array of four even to change one of
// them.
int32_t vxslDeviceSetEqBands(CVxslDeviceCore* device, const S_FILTER_DESC* bands) {
    if (device == nullptr || bands == nullptr)
        return logged("vxslDeviceSetEqBands", device, {}, VXSL_E_ARGUMENT);
    std::lock_guard<std::recursive_mutex> guard(device->lock);
    vxsl::SoundCallArgs args;
    // Gathers 16 numbers, four for each band, before the state checks so that refused calls are
    // recorded with their values as well.
    for (int i = 0; i < 4; ++i)
        for (double value :
             {double(bands[i].type), double(bands[i].frequency), double(bands[i].q), double(bands[i].gain)})
            args.push(value);
    if (!device->created)
        return logged("vxslDeviceSetEqBands", device, args, VXSL_E_NOT_READY);
    if (!device->hasEqualizer())
        return logged("vxslDeviceSetEqBands", device, args, VXSL_E_MISSING);
    // Checking and storing are separate loops: in a single loop, an invalid third band would leave
    // the first two already replaced.
    for (int i = 0; i < 4; ++i)
        if (!isValidFilterDesc(bands[i]))
            return logged("vxslDeviceSetEqBands", device, args, VXSL_E_ARGUMENT);
    for (int i = 0; i < 4; ++i)
        device->eqBands[i] = bands[i];
    return logged("vxslDeviceSetEqBands", device, args, VXSL_OK);
}
