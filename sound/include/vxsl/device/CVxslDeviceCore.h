// The sound device core: the audio engine of the sound library and the fixed voice graph under
// every sound (mastering voice, the 8-channel main submix with equaliser, meters and limiter, up
// to four bus submixes with their own limiters, a one-channel level-detector submix that ducks the
// buses, and the reverb unit), its COM worker thread, the listener of the 3D model and the
// registration slots of the players it steps. Built in memory the caller provides, with the
// effect objects in the same block behind it. The flat calls (SoundCalls.h) drive it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioEffects.h"
#include "platform/audio/AudioEngine.h"
#include "platform/threads/Threads.h"
#include "vxsl/effects/Biquad.h"
#include "vxsl/device/Sound3d.h"
#include "vxsl/device/VxslTypes.h"

class CVxslStreamChannel;
class CVxslSeManager;
class CVxslTrackPlayer;
class CVxslFXLevelMeter;
class CVxslFXSimpleLimiter;
class CVxslFXParamEQ;
class CVxslFXLevelDetector;

struct S_EQ_BAND {
    float frequency; // Hz
    float gain;      // linear
    float bandwidth; // octaves
};
struct S_EQ_PARAMS {
    S_EQ_BAND bands[4];
};

// Five limiter parameters used while ducking, then the bus limiter's current gain when read.
struct S_BUS_PARAMS {
    float values[6];
};

struct S_DUCKING_PARAMS {
    float thresholdDb;
    float hold; // seconds
    float reserved[2];
};

struct S_DUCKING_STATUS {
    float thresholdDb;
    float hold;
    float levelDb;
    uint32_t triggered;
};

// A u32 0 followed by eight floats, as the level queries answer.
struct S_LEVEL_RECORD {
    uint32_t zero = 0;
    float values[8];
};

class CVxslDeviceCore {
public:
    static constexpr int kStreamSlots = 8;
    static constexpr int kMaxBuses = 4;

    // Counts processing passes and wakes the threads waiting for one.
    class CEngineCallback final : public platform::IXAudio2EngineCallback {
    public:
        void OnProcessingPassStart() override {}
        void OnProcessingPassEnd() override;
        void OnCriticalError(platform::HRESULT) override { errorFlag.store(1); }

        void createLock();
        void deleteLock();
        // Waits until a pass ends after the call (false after `milliseconds` without one).
        bool waitForPass(uint32_t milliseconds);
        uint32_t passes() const { return passCount.load(); }
        // The sound clock: 10 ms a pass, kept modulo 2^32 so it only wraps, never jumps back.
        uint32_t milliseconds() const { return passCount.load() * 10u; }

        std::atomic<uint32_t> passCount{0};
        std::atomic<uint32_t> errorFlag{0};
        platform::CRITICAL_SECTION lock;
        platform::CONDITION_VARIABLE passEnded;
        bool lockCreated = false;
    };

    struct CVxslWorkerThread {
        platform::CRITICAL_SECTION lock;
        platform::Handle thread = nullptr;
        platform::Handle startEvent = nullptr;
        platform::Handle doneEvent = nullptr;
        bool quit = false;
        int32_t (*job)(void*) = nullptr;
        void* argument = nullptr;
        int32_t result = 0;
    };

    struct CVxslReverbUnit {
        platform::IXAudio2SubmixVoice* voiceA = nullptr;
        platform::IXAudio2SubmixVoice* voiceB = nullptr;
        platform::XAUDIO2FX_REVERB_PARAMETERS native{};
        bool enabled = false;
        float wetLevel = 0.8f;
        platform::IXAudio2SourceVoice* pump = nullptr;
        float pumpBuffer[4800];
    };

    CVxslDeviceCore();
    ~CVxslDeviceCore();
    CVxslDeviceCore(const CVxslDeviceCore&) = delete;
    CVxslDeviceCore& operator=(const CVxslDeviceCore&) = delete;

    // Bytes the object and its effects need for a descriptor (null: the most any needs).
    static size_t memorySize(const S_DEVICE_CORE_DESC* desc);

    int32_t create(const S_DEVICE_CORE_DESC& desc, size_t memorySize);
    void release();
    int32_t step(uint32_t mask);
    bool isCreated() const { return mastering != nullptr; }

    // ---- registration ----
    int32_t registerStreamChannel(CVxslStreamChannel* channel);
    int32_t unregisterStreamChannel(CVxslStreamChannel* channel);
    int32_t registerSoundEffectManager(CVxslSeManager* manager);
    int32_t unregisterSoundEffectManager(CVxslSeManager* manager);
    int32_t registerTrackPlayer(CVxslTrackPlayer* player);
    int32_t unregisterTrackPlayer(CVxslTrackPlayer* player);
    int usableStreamSlots() const { return (desc.flags & VXSL_DEVICE_EIGHT_STREAM_SLOTS) != 0 ? 8 : 4; }

    // ---- services for voices and players ----
    // Runs the job on the worker thread (directly when none runs) and answers its result.
    int32_t runOnWorker(int32_t (*job)(void*), void* argument);
    // Never 0 or 0xFFFFFFFF.
    uint32_t nextOperationSet();
    // Fills up to three sends for a routing kind and answers how many.
    uint32_t getOutputSends(uint32_t kind, platform::XAUDIO2_SEND_DESCRIPTOR* sends);
    // The engine with a reference added (null when none).
    platform::IXAudio2* getEngine();

    // ---- operations ----
    int32_t setMasterVolume(float volume);
    int32_t getMasterVolume(float* volume);
    int32_t setMute(bool mute);
    int32_t getDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details, platform::HRESULT* result);
    // What the movie player asks: true when no output device was chosen (index 0), and the
    // engine's details of the chosen one (CO_E_NOTINITIALIZED without an engine).
    bool usesDefaultOutputDevice();
    platform::HRESULT getOutputDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details);
    int32_t setLimiter(const S_LIMITER_PARAMS* params, bool enable);
    int32_t getLimiter(S_LIMITER_PARAMS* params, float* gain, S_LEVEL_RECORD* levels, bool* enabled);
    int32_t enableLimiter(bool enable);
    int32_t setEqualizer(const S_EQ_PARAMS* params, bool enable);
    int32_t getEqualizer(S_EQ_PARAMS* params, bool* enabled);
    int32_t setEqualizerBands(const S_FILTER_DESC* bands);
    int32_t getEqualizerBands(S_FILTER_DESC* bands);
    // RMS and held peaks of the post-limiter meter, linear or in dB; either record may be null.
    int32_t getLevels(S_LEVEL_RECORD* rms, S_LEVEL_RECORD* peaks, bool decibels, bool resetHold);
    int32_t setBus(uint32_t bus, const S_BUS_PARAMS* params);
    int32_t getBus(uint32_t bus, S_BUS_PARAMS* params, S_LEVEL_RECORD* peaks);
    int32_t setDucking(const S_DUCKING_PARAMS* params);
    int32_t getDucking(S_DUCKING_STATUS* status);
    int32_t setReverb(const S_I3DL2_PARAMS* params, float level);
    int32_t getReverb(S_I3DL2_PARAMS* params, float* level);
    int32_t enableReverb(bool enable);
    bool isReverbEnabled() const { return reverbUnit.enabled; }
    int32_t setListener(const S_LISTENER* listener, uint32_t mask);
    int32_t getListener(S_LISTENER* listener);
    int32_t setPanRadius(float radius, float fraction);
    int32_t setSpeakerAnglesChecked(float front, float rear);
    int32_t getSpeakerAngles(float* front, float* rear);

    // ---- positional sound ----
    static void applyListener(const S_LISTENER& block, S_LISTENER_CONTEXT* context);
    static void updateListenerMatrix(S_LISTENER_CONTEXT* context);
    static bool setSpeakerAngles(S_LISTENER_CONTEXT* context, float front, float rear);
    static void computeEmitter(S_EMITTER* emitter, const S_LISTENER_CONTEXT& context);

    // ---- state ----
    platform::CRITICAL_SECTION lock; // the main lock
    S_DEVICE_CORE_DESC desc;
    uint32_t cpuFlags = 0;
    int32_t eqIndex = -1, preMeterIndex = -1, limiterIndex = -1, postMeterIndex = -1;
    int32_t busMeterIndex = -1, busLimiterIndex = -1;
    bool busMeters = false;

    S_LISTENER_CONTEXT listenerContext;
    S_LISTENER listener;

    platform::IXAudio2* engine = nullptr;
    platform::IClassFactory* engineFactory = nullptr;
    CVxslWorkerThread worker;
    platform::IXAudio2MasteringVoice* mastering = nullptr;
    platform::IXAudio2SubmixVoice* mainSubmix = nullptr;
    platform::IXAudio2SubmixVoice* detectorSubmix = nullptr;
    platform::IXAudio2SubmixVoice* buses[kMaxBuses] = {};
    CEngineCallback callback;
    CVxslReverbUnit reverbUnit;

    uint8_t muted = 0;
    float masterVolume = 1.0f;
    float mainVolume = 1.0f;
    S_I3DL2_PARAMS reverb{};
    float reverbLevel = 1.0f;
    platform::XAUDIO2_DEVICE_DETAILS deviceDetails{};
    platform::XAUDIO2_VOICE_DETAILS masteringDetails{};
    float heldPeaks[8] = {};

    S_EQ_PARAMS eq{};
    S_FILTER_DESC eqBands[4];
    S_BIQUAD_COEFFS eqCoeffs[4];

    S_LIMITER_PARAMS limiter{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
    std::atomic<float> limiterGain{1.0f};

    S_DUCKING_PARAMS ducking{};
    float detectorParams[2] = {};
    std::atomic<float> detectorOutput{-0.0f};
    S_BUS_PARAMS busParams[kMaxBuses];
    std::atomic<float> busGains[kMaxBuses];

    std::atomic<uint32_t> operationSet{0};

    CVxslSeManager* seManager = nullptr;
    CVxslStreamChannel* streamSlots[kStreamSlots] = {};
    CVxslTrackPlayer* trackPlayer = nullptr;

private:
    struct EffectMemory;
    int32_t initialise();
    static int32_t initialiseJob(void* self);
    static int32_t releaseVoicesJob(void* self);
    void releaseVoices();
    bool startWorker();
    void stopWorker();
    static uint32_t workerMain(void* self);
    platform::HRESULT createReverbUnit();
    platform::HRESULT applyReverbParameters(uint32_t operationSet);
    platform::HRESULT buildMainMatrix(uint32_t channels, uint32_t mask);
    platform::HRESULT sendEqualizer(const S_EQ_PARAMS& params);
    bool readMeter(int32_t index, platform::IXAudio2Voice* voice, float* peaks, float* rms);

    uint8_t* m_work = nullptr; // the effects' memory behind the object
    size_t m_workSize = 0;
};
