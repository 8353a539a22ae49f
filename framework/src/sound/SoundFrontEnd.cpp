// The framework's sound front end over sound device 0.
#include "ambrix/sound/SoundFrontEnd.h"

#include "SoundFrontEndRecords.h"

#include <cmath>

#include "ambrix/core/BackgroundRest.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/system/Log.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/device/PacedMix.h"
#include "vxsl/calls/SoundCalls.h"

namespace ambrix {

namespace soundrecords {

SoundState g_sound;

} // namespace soundrecords

namespace {

using soundrecords::g_sound;

// Device creation: limiter, equaliser, level meters and eight stream slots; output device 0,
// eight channels, no effect buses.
constexpr uint32_t kDeviceSlot = 0;
constexpr uint32_t kCoreFlags = 0x2380000;
constexpr uint32_t kOutputChannels = 8;
// Tracks of the in-memory stream player.
constexpr uint32_t kInMemoryTracks = 4;
constexpr float kReverbLevel = 1.0f;

// I3DL2 environments as published: room, room HF, decay time, decay HF ratio, reflections,
// reflections delay, reverb, reverb delay, diffusion, density, HF reference.
constexpr S_I3DL2_PARAMS kReverbPresets[kReverbPresetCount] = {
    {-10000.0f, 0.0f, 1.00f, 0.50f, -10000.0f, 0.020f, -10000.0f, 0.040f, 100.0f, 100.0f, 5000.0f}, // Default
    {-1000.0f, -100.0f, 1.49f, 0.83f, -2602.0f, 0.007f, 200.0f, 0.011f, 100.0f, 100.0f, 5000.0f},   // Generic
    {-1000.0f, -454.0f, 0.40f, 0.83f, -1646.0f, 0.002f, 53.0f, 0.003f, 100.0f, 100.0f, 5000.0f},    // Room
    {-1000.0f, -1200.0f, 1.49f, 0.54f, -370.0f, 0.007f, 1030.0f, 0.011f, 100.0f, 60.0f, 5000.0f}, // Bathroom
    {-1000.0f, -500.0f, 3.92f, 0.70f, -1230.0f, 0.020f, -2.0f, 0.029f, 100.0f, 100.0f,
     5000.0f}, // Concert hall
};

// Master effect: the five settable values, their ranges and the start-up values.
constexpr float kMasterLow[5] = {0.0f, -100.0f, 0.0f, 0.0f, 0.0f};
constexpr float kMasterHigh[5] = {1.0f, 0.0f, 1.0f, 10.0f, 2.0f};
constexpr float kMasterStart[5] = {1.0f, -30.0f, 0.3f, 6.0f, 2.0f};


// Stream commands, glides and buffer follow-ups are carried out on the players' own threads, a play
// only once its file is read. A run that must repeat frame for frame waits for them, so that
// music starts and fades in the same audio passes every time.
bool streamPlayersAtRest(void*) { return CVxslStrPlayer::allAtRest(); }

// How long one caller-paced pass waits for the players before it runs all the same.
constexpr uint32_t kPassRestLimitMs = 2000;

void copy4(float* to, const float* from) {
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// Hands the listener record to the device with the parts the flags select.
void applyListener(uint32_t flags) {
    const SoundListener& l = g_sound.listener;
    S_LISTENER record;
    copy4(record.position, l.position);
    copy4(record.velocity, l.velocity);
    copy4(record.front, l.front);
    copy4(record.up, l.top);
    record.distanceScale = l.distanceFactor;
    record.dopplerFactor = l.dopplerFactor;
    record.rolloffFactor = l.rolloffFactor;
    uint32_t mask = flags & (SOUND_LISTENER_POSITION | SOUND_LISTENER_VELOCITY | SOUND_LISTENER_FRONT |
                             SOUND_LISTENER_TOP | SOUND_LISTENER_DISTANCE_FACTOR);
    if (flags & SOUND_LISTENER_DOPPLER_FACTOR)
        mask |= VXSL_LISTENER_DOPPLER;
    if (flags & SOUND_LISTENER_ROLLOFF_FACTOR)
        mask |= VXSL_LISTENER_ROLLOFF;
    vxslDeviceSetListener(g_sound.device->getCore(), &record, mask);
}

Vector4 normalise4(const Vector4& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    return Vector4(v[0] / length, v[1] / length, v[2] / length, v[3] / length);
}

// Movies play their sound on the output the device uses.
class MovieSoundOutput final : public vxgl::IVideoSoundDevice {
public:
    bool usesDefaultOutputDevice() override {
        return g_sound.device == nullptr || vxslDeviceUsesDefaultDevice(g_sound.device->getCore()) != 0;
    }
    platform::HRESULT getOutputDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details) override {
        if (g_sound.device == nullptr)
            return platform::E_FAIL;
        return vxslDeviceGetDeviceDetails(g_sound.device->getCore(), details);
    }
};

MovieSoundOutput g_movieSoundOutput;

} // namespace

vxgl::IVideoSoundDevice* getMovieSoundOutput() {
    return &g_movieSoundOutput;
}

bool initSound(vxgl::IMemoryAllocator* heap) {
    g_sound.heap = heap;
    vxgl::S_SOUND_DEVICE_DESC desc;
    desc.coreFlags = kCoreFlags;
    desc.deviceIndex = 0;
    desc.channelCount = kOutputChannels;
    desc.busCount = 0;
    g_sound.device = vxgl::createSoundDevice(kDeviceSlot, desc, heap);
    if (g_sound.device == nullptr)
        return false;
    addBackgroundProbe(&streamPlayersAtRest, nullptr);
    // The effect pool's manager before the stream players.
    AXSoundEffectPool::getInstance().initialize(g_sound.device);
    g_sound.bgmPlayer.initialize(g_sound.device);
    g_sound.inMemoryPlayer = g_sound.device->createInMemoryStreamPlayer(kInMemoryTracks, nullptr);
    // The voice player plays its four channels on the in-memory player's tracks.
    AXVoicePlayer::getInstance().initialize(g_sound.device, g_sound.inMemoryPlayer, heap);
    setReverbPreset(0);
    g_sound.listener = SoundListener{};
    applyListener(SOUND_LISTENER_ALL);
    float gain = 0.0f;
    setMasterEffect(&gain, kMasterStart[0], kMasterStart[1], kMasterStart[2], kMasterStart[3],
                    kMasterStart[4]);
    return true;
}

void terminateSound() {
    removeBackgroundProbe(&streamPlayersAtRest, nullptr);
    // The players first, then the voice player's in-memory stream player and the device they all
    // play on.
    AXVoicePlayer::getInstance().release();
    g_sound.bgmPlayer.release();
    AXSoundEffectPool::getInstance().finalize();
    if (g_sound.inMemoryPlayer != nullptr)
        g_sound.inMemoryPlayer->release();
    g_sound.inMemoryPlayer = nullptr;
    if (g_sound.device != nullptr)
        g_sound.device->release();
    g_sound.device = nullptr;
}

void updateSound(float dt) {
    if (g_sound.device == nullptr)
        return;
    AXVoicePlayer::getInstance().update(dt);
    // Delayed effects start, ended ones give their voices back and this frame's effects are
    // forgotten.
    AXSoundEffectPool::getInstance().update(dt);
    g_sound.bgmPlayer.update(dt);
}

uint32_t renderSoundPasses(uint32_t passes) {
    uint32_t late = 0;
    const uint32_t ran = vxslRenderPacedPasses(passes, kPassRestLimitMs, &late);
    if (late != 0)
        vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, "Sound",
                       "%u audio passes ran before the stream players came to rest (waited %u ms each)\n",
                       unsigned(late), unsigned(kPassRestLimitMs));
    return ran;
}

void setListener(const float position[4], const float velocity[4], const float front[4], const float top[4]) {
    if (g_sound.device == nullptr)
        return;
    copy4(g_sound.listener.position, position);
    copy4(g_sound.listener.velocity, velocity);
    copy4(g_sound.listener.front, front);
    copy4(g_sound.listener.top, top);
    applyListener(SOUND_LISTENER_POSITION | SOUND_LISTENER_VELOCITY | SOUND_LISTENER_FRONT |
                  SOUND_LISTENER_TOP);
}

void setDistanceFactor(float value) {
    if (g_sound.device == nullptr)
        return;
    g_sound.listener.distanceFactor = value;
    applyListener(SOUND_LISTENER_DISTANCE_FACTOR);
}

void setDopplerFactor(float value) {
    if (g_sound.device == nullptr)
        return;
    g_sound.listener.dopplerFactor = value;
    applyListener(SOUND_LISTENER_DOPPLER_FACTOR);
}

void setRolloffFactor(float value) {
    if (g_sound.device == nullptr)
        return;
    g_sound.listener.rolloffFactor = value;
    applyListener(SOUND_LISTENER_ROLLOFF_FACTOR);
}

void setReverbPreset(int32_t index) {
    if (g_sound.device == nullptr || index < 0 || index >= kReverbPresetCount)
        return;
    vxslDeviceSetReverb(g_sound.device->getCore(), &kReverbPresets[index], kReverbLevel);
    debugPrintf("Set Reverb Preset : %d\n", index);
    g_sound.reverbPreset = index;
}

void getMasterEffect(float* v6, float* v1, float* v2, float* v3, float* v4, float* v5) {
    if (g_sound.device == nullptr)
        return;
    S_LIMITER_PARAMS params{};
    float gain = 0.0f;
    vxslDeviceGetLimiter(g_sound.device->getCore(), &params, &gain, nullptr);
    *v6 = gain;
    float* outs[5] = {v1, v2, v3, v4, v5};
    for (int i = 0; i < 5; ++i)
        *outs[i] = params.values[i];
}

int32_t setMasterEffect(float* v6, float v1, float v2, float v3, float v4, float v5) {
    if (g_sound.device == nullptr)
        return VXSL_E_NOT_READY;
    S_LIMITER_PARAMS params{};
    float gain = 0.0f;
    vxslDeviceGetLimiter(g_sound.device->getCore(), &params, &gain, nullptr);
    const float wanted[5] = {v1, v2, v3, v4, v5};
    for (int i = 0; i < 5; ++i)
        if (wanted[i] >= kMasterLow[i] && wanted[i] <= kMasterHigh[i])
            params.values[i] = wanted[i];
    *v6 = gain;
    return vxslDeviceSetLimiter(g_sound.device->getCore(), &params);
}

void getEqualizerBand(float* a, float* b, float* c, int32_t* kind) {
    if (g_sound.device == nullptr)
        return;
    S_FILTER_DESC bands[4];
    if (vxslDeviceGetEqBands(g_sound.device->getCore(), bands) != 0)
        return;
    *a = bands[0].frequency;
    *b = bands[0].gain;
    *c = bands[0].q;
    *kind = static_cast<int32_t>(bands[0].type);
}

void setEqualizerBand(float a, float b, float c, int32_t kind) {
    if (g_sound.device == nullptr)
        return;
    S_FILTER_DESC bands[4];
    bands[0].type = static_cast<uint32_t>(kind);
    bands[0].frequency = a;
    bands[0].q = c;
    bands[0].gain = b;
    vxslDeviceSetEqBands(g_sound.device->getCore(), bands);
}

bool isInListenerRange(float x, float y, float z) {
    if (g_sound.device == nullptr)
        return false;
    const SoundListener& l = g_sound.listener;
    const Vector4 front(l.front[0], l.front[1], l.front[2], l.front[3]);
    const Vector4 top(l.top[0], l.top[1], l.top[2], l.top[3]);
    const Vector4 right = normalise4(Vector4::cross(front, top));
    const Vector4 back = normalise4(Vector4(-front[0], -front[1], -front[2], -front[3]));
    const Vector4 up = Vector4::cross(back, right);
    const Matrix4 frame(right, up, back, Vector4(l.position[0], l.position[1], l.position[2], 1.0f));
    Matrix4 inverse;
    if (!Matrix4::inverse(&inverse, frame))
        return true;
    Vector4 local;
    Matrix4::transformVector4(&local, inverse, Vector4(x, y, z, 1.0f));
    return !(local[2] >= kListenerRangeBehind);
}

vxgl::CSoundDevice* getSoundDevice() {
    return g_sound.device;
}
vxgl::IMemoryAllocator* getSoundHeap() {
    return g_sound.heap;
}
BgmStreamPlayer* getBgmStreamPlayer() {
    return &g_sound.bgmPlayer;
}

} // namespace ambrix
