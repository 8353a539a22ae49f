// The streaming voice: plays one stream on one source voice. Its own thread creates the voice,
// keeps four 32 KB buffers queued by asking the stream source for one buffer at a time, follows
// the buffer callbacks, counts loops, tracks the play position and carries out every change
// (volume, pitch, pan, filters, pause) so the voice is only ever touched from that thread. Each
// command is a blocking call that answers the command's result.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "platform/threads/Threads.h"
#include "vxsl/effects/Biquad.h"
#include "vxsl/streams/CVxslStrReaderBase.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"
#include "vxsl/device/VxslTypes.h"

class CVxslDeviceCore;
class CVxslStrSource;

// Play flags of the streaming voice.
inline constexpr uint32_t VXSL_STREAM_FLAG_PAUSED = 0x1;
inline constexpr uint32_t VXSL_STREAM_FLAG_MONO_CENTRE = 0x2;
inline constexpr uint32_t VXSL_STREAM_FLAG_METER = 0x4;
inline constexpr uint32_t VXSL_STREAM_FLAG_POSITIONAL = 0x8;

class CVxslXA2Stream {
public:
    static constexpr uint32_t kBufferCount = 4;
    static constexpr uint32_t kBufferBytes = 32768;

    // Voice states.
    static constexpr uint32_t kStopped = 0;
    static constexpr uint32_t kPlaying = 1;
    static constexpr uint32_t kPaused = 2;
    static constexpr uint32_t kFailed = 3;
    // Events: a new state, and a loop point passed (or the loop count set).
    static constexpr uint32_t kEventState = 0;
    static constexpr uint32_t kEventLoop = 4;

    using EventCallback = void (*)(uint32_t event, uint32_t state, void* user);

    CVxslXA2Stream();
    ~CVxslXA2Stream();
    CVxslXA2Stream(const CVxslXA2Stream&) = delete;
    CVxslXA2Stream& operator=(const CVxslXA2Stream&) = delete;

    platform::HRESULT initialize(CVxslDeviceCore* device);
    platform::HRESULT shutdown();
    bool isInitialized() const { return m_device != nullptr; }
    void setCallback(EventCallback callback, void* user);
    // The state; each out-pointer may be null. Progress is position x 10,000 / total frames.
    uint32_t getStatus(int32_t* loopCount, uint32_t* progress, uint64_t* samplesPlayed, float* level);
    // The voice's position now: samples played plus the start offset, wrapped into the loop
    // region; 0 (and 0 samples) without a voice.
    uint32_t getPlayPosition(uint64_t* samplesPlayed);
    uint32_t getState() const { return m_state.load(); }
    // Whether the streaming thread has done everything the passes so far left it: each finished
    // buffer followed up and replaced, no submission waiting for a retry, no stream end under way.
    // A mix paced by the caller runs its next pass only then, so it never depends on how soon the
    // thread was scheduled.
    bool atRest() const;
    // The source voice while one exists (for meters and taps; only the streaming thread drives it).
    platform::IXAudio2SourceVoice* sourceVoice();

    platform::HRESULT play(CVxslStrSource* source, uint32_t creationFlags, float volume, float ratio,
                           int32_t loopCount, uint32_t playFlags, uint32_t outputBus);
    platform::HRESULT stop();
    platform::HRESULT pause(bool pause);
    platform::HRESULT setVolume(float volume);
    platform::HRESULT setTrackVolume(int32_t track, float volume);
    platform::HRESULT setPitch(float octaves);
    platform::HRESULT setFrequencyRatio(float ratio);
    platform::HRESULT setPan(float pan);
    platform::HRESULT setPan3D(float x, float y);
    platform::HRESULT setLoopCount(int32_t loopCount);
    platform::HRESULT setSendLevel(float level);
    platform::HRESULT setLowPass(uint32_t cutoff);
    platform::HRESULT setHighPass(uint32_t cutoff);
    platform::HRESULT setFilter(uint32_t index, const S_FILTER_DESC& filter);
    platform::HRESULT setOutputMatrix(const float* matrix8x8);

private:
    enum Code : uint32_t {
        kPlay = 0,
        kStop = 1,
        kPause = 2,
        kSetVolume = 3,
        kSetTrackVolume = 4,
        kSetPitch = 5,
        kSetRatio = 6,
        kSetPan = 7,
        kSetPan3D = 8,
        kSetLoopCount = 9,
        kSetSendLevel = 10,
        kSetLowPass = 11,
        kSetHighPass = 12,
        kSetFilter = 13,
        kSetMatrix = 14,
        kQuit = 15,
    };

    struct Command {
        uint32_t code = 0;
        platform::HRESULT result = 0;
        CVxslStrSource* source = nullptr;
        uint32_t creationFlags = 0;
        float volume = 1.0f;
        float ratio = 1.0f;
        int32_t loopCount = 0;
        uint32_t playFlags = 0;
        uint32_t outputBus = 0;
        bool pause = false;
        int32_t track = 0;
        float value = 0.0f;
        float x = 0.0f, y = 0.0f;
        uint32_t cutoff = 0;
        uint32_t filterIndex = 0;
        S_BIQUAD_COEFFS coeffs{};
        const float* matrix = nullptr;
    };

    class StreamingVoiceContext final : public platform::IXAudio2VoiceCallback {
    public:
        void OnVoiceProcessingPassStart(uint32_t) override {}
        void OnVoiceProcessingPassEnd() override {}
        void OnStreamEnd() override {}
        void OnBufferStart(void* context) override;
        void OnBufferEnd(void* context) override;
        void OnLoopEnd(void*) override {}
        void OnVoiceError(void*, platform::HRESULT) override {}

        std::atomic<platform::Handle> semaphore{nullptr};
        // Buffers that played to their end and that the pump has not followed up yet.
        std::atomic<int32_t> finishedUnseen{0};
    };

    platform::HRESULT post(Command& command);
    static uint32_t threadMain(void* argument);
    void run();
    platform::HRESULT doPlay();
    platform::HRESULT doCommand();
    platform::HRESULT doPause(bool pause, bool* failed);
    void pump();
    platform::HRESULT submitOne();
    void setState(uint32_t state);
    void notify(uint32_t event, uint32_t state);
    void updatePosition(platform::XAUDIO2_VOICE_STATE* voiceState);
    uint32_t wrappedPosition(uint64_t samplesPlayed) const;
    void clearPosition();
    void endVoice();

    platform::CRITICAL_SECTION m_commandLock;
    platform::CRITICAL_SECTION m_positionLock;
    platform::CRITICAL_SECTION m_postLock; // one poster at a time, from its command to its result
    platform::Handle m_thread = nullptr;
    platform::Handle m_workEvent = nullptr;
    platform::Handle m_idleEvent = nullptr;
    CVxslDeviceCore* m_device = nullptr;
    CVxslStreamVoiceOutput m_output;
    StreamingVoiceContext m_context;
    CVxslStrSource* m_source = nullptr;
    uint32_t m_bufferIndex = 0;
    uint32_t m_descIndex = 0;
    uint32_t m_doneIndex = 0;
    bool m_endOfData = false;
    EventCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::atomic<uint32_t> m_state{kStopped};
    uint32_t m_position = 0;
    uint64_t m_samplesPlayed = 0;
    float m_level = 0.0f;
    uint32_t m_totalFrames = 0;
    uint32_t m_loopStart = 0;
    uint32_t m_playFlags = 0;
    int32_t m_loopCount = 0;
    bool m_loops = false;
    uint32_t m_startOffset = 0;
    Command m_command;
    // Set while the thread works between two waits.
    std::atomic<bool> m_busy{false};
    // A submission waits for the reader's data, or the stream's end waits for its tail.
    std::atomic<bool> m_owing{false};
    S_STREAM_BUFFER_DESC m_descs[kBufferCount];
    alignas(16) uint8_t m_buffers[kBufferCount][kBufferBytes];
};
