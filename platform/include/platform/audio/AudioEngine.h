// The audio engine the sound library plays through, in the shape of the system engine it was
// written for (created through COM as CLSID_XAudio2): an engine with mastering, submix and source
// voices, buffers with play and loop regions, sends with output matrices, effect chains of audio
// processing objects, engine and voice callbacks, and operation sets that defer changes until
// they are committed. Audio is mixed in passes of 10 ms (480 frames at 48,000 Hz, 32-bit float)
// on the engine's own thread; platform/audio/Audio.h chooses the output and how passes are paced.
#pragma once

#include <cstdint>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Com.h"

namespace platform {

constexpr CLSID CLSID_XAudio2 = {0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
constexpr IID IID_IXAudio2 = {0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};

constexpr HRESULT XAUDIO2_E_INVALID_CALL = HRESULT(0x88960001u);
constexpr HRESULT XAUDIO2_E_XMA_DECODER_ERROR = HRESULT(0x88960002u);
constexpr HRESULT XAUDIO2_E_XAPO_CREATION_FAILED = HRESULT(0x88960003u);
constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = HRESULT(0x88960004u);

constexpr uint32_t XAUDIO2_DEFAULT_PROCESSOR = 0xFFFFFFFFu;
constexpr uint32_t XAUDIO2_COMMIT_NOW = 0;
constexpr uint32_t XAUDIO2_COMMIT_ALL = 0;
constexpr uint32_t XAUDIO2_VOICE_NOPITCH = 0x2;
constexpr uint32_t XAUDIO2_VOICE_NOSRC = 0x4;
constexpr uint32_t XAUDIO2_VOICE_USEFILTER = 0x8;
constexpr uint32_t XAUDIO2_SEND_USEFILTER = 0x80;
constexpr uint32_t XAUDIO2_END_OF_STREAM = 0x40;
constexpr uint32_t XAUDIO2_MAX_QUEUED_BUFFERS = 64;
constexpr uint32_t XAUDIO2_MAX_LOOP_COUNT = 254;
constexpr uint32_t XAUDIO2_LOOP_INFINITE = 255;
constexpr uint32_t XAUDIO2_MAX_CHANNELS = 64;
constexpr float XAUDIO2_MIN_FREQ_RATIO = 1.0f / 1024.0f;
constexpr float XAUDIO2_MAX_FREQ_RATIO = 1024.0f;
constexpr float XAUDIO2_DEFAULT_FREQ_RATIO = 2.0f;
constexpr uint32_t XAUDIO2_QUANTUM_FRAMES = 480; // one pass at 48,000 Hz
constexpr uint32_t XAUDIO2_MIX_RATE = 48000;

enum XAUDIO2_DEVICE_ROLE : uint32_t {
    NotDefaultDevice = 0x0,
    DefaultConsoleDevice = 0x1,
    DefaultMultimediaDevice = 0x2,
    DefaultCommunicationsDevice = 0x4,
    DefaultGameDevice = 0x8,
    GlobalDefaultDevice = 0xF,
};

struct XAUDIO2_DEVICE_DETAILS {
    char16_t DeviceID[256];
    char16_t DisplayName[256];
    XAUDIO2_DEVICE_ROLE Role;
    WAVEFORMATEXTENSIBLE OutputFormat;
};

struct XAUDIO2_VOICE_DETAILS {
    uint32_t CreationFlags;
    uint32_t InputChannels;
    uint32_t InputSampleRate;
};

class IXAudio2Voice;

struct XAUDIO2_SEND_DESCRIPTOR {
    uint32_t Flags;
    IXAudio2Voice* pOutputVoice;
};

// Null sends mean the mastering voice; a count of 0 means no output at all.
struct XAUDIO2_VOICE_SENDS {
    uint32_t SendCount;
    XAUDIO2_SEND_DESCRIPTOR* pSends;
};

struct XAUDIO2_EFFECT_DESCRIPTOR {
    IUnknown* pEffect;
    bool InitialState;
    uint32_t OutputChannels;
};

struct XAUDIO2_EFFECT_CHAIN {
    uint32_t EffectCount;
    XAUDIO2_EFFECT_DESCRIPTOR* pEffectDescriptors;
};

enum XAUDIO2_FILTER_TYPE : uint32_t { LowPassFilter, BandPassFilter, HighPassFilter, NotchFilter };

struct XAUDIO2_FILTER_PARAMETERS {
    XAUDIO2_FILTER_TYPE Type;
    float Frequency;
    float OneOverQ;
};

// Play region: PlayBegin and PlayLength frames (0: to the end). Loop region inside it: LoopBegin
// and LoopLength (0: to the play region's end), played LoopCount more times (255: forever).
struct XAUDIO2_BUFFER {
    uint32_t Flags;
    uint32_t AudioBytes;
    const uint8_t* pAudioData;
    uint32_t PlayBegin;
    uint32_t PlayLength;
    uint32_t LoopBegin;
    uint32_t LoopLength;
    uint32_t LoopCount;
    void* pContext;
};

// The decoded-size table of an xWMA buffer: for each packet, the decoded bytes up to its end.
struct XAUDIO2_BUFFER_WMA {
    const uint32_t* pDecodedPacketCumulativeBytes;
    uint32_t PacketCount;
};

struct XAUDIO2_VOICE_STATE {
    void* pCurrentBufferContext;
    uint32_t BuffersQueued;
    uint64_t SamplesPlayed;
};

class IXAudio2EngineCallback {
public:
    virtual void OnProcessingPassStart() = 0;
    virtual void OnProcessingPassEnd() = 0;
    virtual void OnCriticalError(HRESULT error) = 0;

protected:
    ~IXAudio2EngineCallback() = default;
};

class IXAudio2VoiceCallback {
public:
    virtual void OnVoiceProcessingPassStart(uint32_t bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* context) = 0;
    virtual void OnBufferEnd(void* context) = 0;
    virtual void OnLoopEnd(void* context) = 0;
    virtual void OnVoiceError(void* context, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

class IXAudio2Voice {
public:
    virtual void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) = 0;
    virtual HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* sends) = 0;
    virtual HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT EnableEffect(uint32_t index, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT DisableEffect(uint32_t index, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetEffectState(uint32_t index, bool* enabled) = 0;
    virtual HRESULT SetEffectParameters(uint32_t index, const void* parameters, uint32_t bytes,
                                        uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT GetEffectParameters(uint32_t index, void* parameters, uint32_t bytes) = 0;
    virtual HRESULT SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS* parameters,
                                        uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetFilterParameters(XAUDIO2_FILTER_PARAMETERS* parameters) = 0;
    virtual HRESULT SetVolume(float volume, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetVolume(float* volume) = 0;
    virtual HRESULT SetChannelVolumes(uint32_t channels, const float* volumes,
                                      uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetChannelVolumes(uint32_t channels, float* volumes) = 0;
    virtual HRESULT SetOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels,
                                    uint32_t destinationChannels, const float* levels,
                                    uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetOutputMatrix(IXAudio2Voice* destination, uint32_t sourceChannels, uint32_t destinationChannels,
                                 float* levels) = 0;
    // Refused (the voice stays) while another voice sends to this one.
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2Voice() = default;
};

class IXAudio2SourceVoice : public IXAudio2Voice {
public:
    virtual HRESULT Start(uint32_t flags = 0, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT Stop(uint32_t flags = 0, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const void* bufferWma = nullptr) = 0;
    // Removes the queued buffers (all of them when stopped, all but the one playing otherwise);
    // each removed buffer reports OnBufferEnd in the next pass, and nothing else.
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual HRESULT Discontinuity() = 0;
    virtual HRESULT ExitLoop(uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state) = 0;
    virtual HRESULT SetFrequencyRatio(float ratio, uint32_t operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetFrequencyRatio(float* ratio) = 0;
    virtual HRESULT SetSourceSampleRate(uint32_t sampleRate) = 0;

protected:
    ~IXAudio2SourceVoice() = default;
};

class IXAudio2SubmixVoice : public IXAudio2Voice {
protected:
    ~IXAudio2SubmixVoice() = default;
};

class IXAudio2MasteringVoice : public IXAudio2Voice {
protected:
    ~IXAudio2MasteringVoice() = default;
};

class IXAudio2 : public IUnknown {
public:
    virtual HRESULT GetDeviceCount(uint32_t* count) = 0;
    virtual HRESULT GetDeviceDetails(uint32_t index, XAUDIO2_DEVICE_DETAILS* details) = 0;
    // Starts the engine thread; passes run from then on at the pacing of platform/audio/Audio.h.
    virtual HRESULT Initialize(uint32_t flags, uint32_t processor) = 0;
    virtual HRESULT RegisterForCallbacks(IXAudio2EngineCallback* callback) = 0;
    virtual void UnregisterForCallbacks(IXAudio2EngineCallback* callback) = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, uint32_t flags,
                                      float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                                      const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, uint32_t channels, uint32_t sampleRate,
                                      uint32_t flags, uint32_t processingStage, const XAUDIO2_VOICE_SENDS* sends,
                                      const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, uint32_t channels, uint32_t sampleRate,
                                         uint32_t flags, uint32_t deviceIndex,
                                         const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT CommitChanges(uint32_t operationSet) = 0;

protected:
    ~IXAudio2() = default;
};

} // namespace platform
