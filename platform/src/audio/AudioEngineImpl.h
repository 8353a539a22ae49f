// Inside the software audio engine: the engine object and the state every voice kind shares.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Xapo.h"

namespace platform::audio {

class Engine;
class VoiceState;

struct EffectSlot {
    IXAPO* xapo = nullptr;
    IXAPOParameters* parameters = nullptr;
    bool enabled = true;
    uint32_t inputChannels = 0;
    uint32_t outputChannels = 0;
    std::vector<uint8_t> lastParameters;
};

struct SendSlot {
    VoiceState* destination = nullptr;
    uint32_t flags = 0;
    std::vector<float> matrix; // destination channels x source channels, destination-major
};

class VoiceState {
public:
    VoiceState(Engine* engine, AudioVoiceSnapshot::Kind kind);
    virtual ~VoiceState();
    virtual IXAudio2Voice* asVoice() = 0;

    // Second step of creation: the effect chain and the sends (engine lock held).
    HRESULT setup(const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* chain);

    void getVoiceDetails(XAUDIO2_VOICE_DETAILS* details);
    HRESULT setOutputVoices(const XAUDIO2_VOICE_SENDS* sends);
    HRESULT setEffectChain(const XAUDIO2_EFFECT_CHAIN* chain);
    HRESULT enableEffect(uint32_t index, bool enable, uint32_t operationSet);
    void getEffectState(uint32_t index, bool* enabled);
    HRESULT setEffectParameters(uint32_t index, const void* parameters, uint32_t bytes, uint32_t operationSet);
    HRESULT getEffectParameters(uint32_t index, void* parameters, uint32_t bytes);
    HRESULT setFilterParameters(const XAUDIO2_FILTER_PARAMETERS* parameters, uint32_t operationSet);
    void getFilterParameters(XAUDIO2_FILTER_PARAMETERS* parameters);
    HRESULT setVolume(float volume, uint32_t operationSet);
    void getVolume(float* volume);
    HRESULT setChannelVolumes(uint32_t channels, const float* volumes, uint32_t operationSet);
    void getChannelVolumes(uint32_t channels, float* volumes);
    HRESULT setOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                            const float* levels, uint32_t operationSet);
    void getOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                         float* levels);
    void destroyVoice();

    // Runs the chain over `buffer` (inputChannels x frames), applies the volumes and mixes the
    // result into every destination (engine thread).
    void processAndRoute(float* buffer, bool valid, uint32_t frames);
    // Submix and mastering voices: the pass's accumulated input.
    void clearMix();
    void snapshot(AudioVoiceSnapshot* out);
    virtual void snapshotMore(AudioVoiceSnapshot*) {}
    // Source voices: one pass of output (engine thread), and whether the voice waits for data.
    virtual void sourcePass(uint32_t) {}
    virtual bool starved() const { return false; }

    Engine* const engine;
    const AudioVoiceSnapshot::Kind kind;
    uint32_t creationFlags = 0;
    uint32_t inputChannels = 0;
    uint32_t inputSampleRate = XAUDIO2_MIX_RATE;
    uint32_t processingStage = 0;
    uint32_t channelMask = 0; // source voices of an extensible format
    // The mask the default matrices follow: only while the chain keeps the channel count.
    uint32_t routedMask() const { return outputChannels == inputChannels ? channelMask : 0; }
    uint64_t order = 0; // creation order, for a stable processing order

    std::vector<EffectSlot> chain;
    uint32_t outputChannels = 0;
    float volume = 1.0f;
    std::vector<float> channelVolumes;
    std::vector<SendSlot> sends;
    XAUDIO2_FILTER_PARAMETERS filter{LowPassFilter, 1.0f, 1.0f};

    std::vector<float> mix; // accumulated input (submix, mastering)
    bool mixValid = false;
    std::vector<float> scratch[2];
    bool tapping = false;
    std::vector<float> tap;
    bool destroyed = false;
    uint32_t output = 0; // mastering voice: its output

private:
    HRESULT buildSends(const XAUDIO2_VOICE_SENDS* sends, std::vector<SendSlot>* out);
    HRESULT buildChain(const XAUDIO2_EFFECT_CHAIN* chain, std::vector<EffectSlot>* out, uint32_t* outChannels);
    void releaseChain(std::vector<EffectSlot>& slots);
    SendSlot* findSend(IXAudio2Voice* destination);
};

// A deferred change: applied by CommitChanges of its operation set (or of all sets).
struct PendingChange {
    uint32_t operationSet;
    VoiceState* voice;
    std::function<void()> apply;
};

class Engine final : public IXAudio2 {
public:
    Engine();
    ~Engine();

    HRESULT QueryInterface(const IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetDeviceCount(uint32_t* count) override;
    HRESULT GetDeviceDetails(uint32_t index, XAUDIO2_DEVICE_DETAILS* details) override;
    HRESULT Initialize(uint32_t flags, uint32_t processor) override;
    HRESULT RegisterForCallbacks(IXAudio2EngineCallback* callback) override;
    void UnregisterForCallbacks(IXAudio2EngineCallback* callback) override;
    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, uint32_t flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* chain) override;
    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, uint32_t channels, uint32_t sampleRate, uint32_t flags,
                              uint32_t processingStage, const XAUDIO2_VOICE_SENDS* sends,
                              const XAUDIO2_EFFECT_CHAIN* chain) override;
    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, uint32_t channels, uint32_t sampleRate,
                                 uint32_t flags, uint32_t deviceIndex, const XAUDIO2_EFFECT_CHAIN* chain) override;
    HRESULT CommitChanges(uint32_t operationSet) override;

    // Queues the change when the operation set is not 0 (true), else the caller applies it now.
    bool defer(uint32_t operationSet, VoiceState* voice, std::function<void()> apply);
    // The voice is gone: its pending changes are dropped and the voice list forgets it.
    void forget(VoiceState* voice);
    // Deletes a destroyed voice now, or after the pass when the pass's own thread destroyed it.
    void retire(VoiceState* voice);
    VoiceState* findVoice(IXAudio2Voice* voice);
    bool isSentTo(const VoiceState* voice) const;
    void sourceSubmitted();

    uint32_t renderPasses(uint32_t n);
    uint64_t passes() const { return m_passes.load(); }
    uint64_t underruns() const { return m_underruns.load(); }
    bool manualPacing() const { return m_manual; }

    std::recursive_mutex lock;
    VoiceState* mastering = nullptr;
    std::vector<VoiceState*> voices; // creation order
    uint64_t nextOrder = 0;

private:
    void threadMain();
    void runPass();
    bool anySourceStarved();
    int64_t deviceBacklog();
    void stopThread();

    std::atomic<int32_t> m_references{1};
    std::vector<VoiceState*> m_retired;
    bool m_inPass = false;
    bool m_initialised = false;
    bool m_manual = false;
    bool m_running = false; // passes run (from Initialize on)
    std::vector<IXAudio2EngineCallback*> m_callbacks;
    std::vector<PendingChange> m_pending;
    std::vector<IXAudio2EngineCallback*> m_passCallbacks;
    std::vector<VoiceState*> m_passOrder;
    std::thread m_thread;
    std::condition_variable_any m_wake;      // quit, requests, submissions
    std::condition_variable_any m_completed; // manual passes done
    bool m_quit = false;
    uint64_t m_requested = 0;
    uint64_t m_done = 0;
    std::atomic<uint64_t> m_passes{0};
    std::atomic<uint64_t> m_underruns{0};
};

VoiceState* makeSourceVoice(Engine* engine, const SampleLayout& layout, uint32_t flags, float maxFrequencyRatio,
                            IXAudio2VoiceCallback* callback);
VoiceState* makeSubmixVoice(Engine* engine);
VoiceState* makeMasteringVoice(Engine* engine);

// Voice counting and the injected voice-creation failure.
bool voiceCreationAllowed();
void voiceCreated();
void voiceDestroyed();
bool submissionFails();
bool audioOutputFails();
bool engineFails();

// The mastering voice's output: opened at its creation, fed once a pass, closed at its end.
// An output id (0: no output device).
uint32_t openOutput(uint32_t channels, uint32_t sampleRate);
void deliverOutput(uint32_t output, const float* samples, uint32_t channels, uint32_t frames);
void closeOutput(uint32_t output);
// Frames the output's sound device holds; -1 when the output has none (the clock paces it).
int64_t outputBacklogFrames(uint32_t output);

// The engine registry the test aids address (newest last).
void registerEngine(Engine* engine);
void unregisterEngine(Engine* engine);

} // namespace platform::audio
