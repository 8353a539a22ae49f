// The voice output of one sound-effect voice slot: the source voice a slot keeps for mono sounds
// of one shape (re-used with a new sample rate), a voice made for one sound of another shape, the
// biquad low-pass on each, and the rows toward the device's sends (main output, stereo effect
// send, mono detector send). Multi-channel sounds play through the engine's default mapping by
// their speaker mask; the pan and placement calls apply to mono sounds only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "vxsl/effects/Biquad.h"
#include "vxsl/effects/CVxslFXBiquadFilter.h"

class CVxslDeviceCore;

class CVxslSeVoiceOutput {
public:
    CVxslSeVoiceOutput() = default;
    ~CVxslSeVoiceOutput();
    CVxslSeVoiceOutput(const CVxslSeVoiceOutput&) = delete;
    CVxslSeVoiceOutput& operator=(const CVxslSeVoiceOutput&) = delete;

    // The kept voice of the slot: CO_E_ALREADYINITIALIZED when it exists, E_INVALIDARG for no
    // format, E_FAIL for more than one channel, 1 for tags other than PCM, ADPCM and float.
    platform::HRESULT createSlotVoice(CVxslDeviceCore* device, const platform::WAVEFORMATEX* format,
                                      uint32_t flags, float maxRatio,
                                      platform::IXAudio2VoiceCallback* callback, uint32_t outputBus);
    // Prepares a voice for a new sound: the slot voice when its shape matches (a new sample rate,
    // re-routed when the bus differs), else a voice of its own. The row is placed by the mask.
    platform::HRESULT assign(CVxslDeviceCore* device, const platform::WAVEFORMATEX* format,
                             uint32_t speakerMask, float lfeLevel, uint32_t outputBus, uint32_t flags,
                             float maxRatio, platform::IXAudio2VoiceCallback* callback,
                             uint32_t operationSet);
    // Destroys both voices (their filters go with them).
    void releaseVoices();
    // The sound is over: the slot voice is stopped and flushed for re-use, a voice of its own destroyed.
    void finishSound();

    platform::IXAudio2SourceVoice* voice() const { return m_current; }
    platform::IXAudio2SourceVoice* slotVoice() const { return m_slotVoice; }
    bool usesSlotVoice() const { return m_current != nullptr && m_current == m_slotVoice; }
    uint64_t basePosition() const { return m_basePosition; }
    uint32_t channels() const { return m_channels; }

    // 1 when the call does not apply (no voice, or a multi-channel voice for the pans).
    platform::HRESULT setVolume(float volume, uint32_t operationSet);
    platform::HRESULT setFrequencyRatio(float ratio, uint32_t operationSet);
    platform::HRESULT setPitch(float octaves, uint32_t operationSet);
    platform::HRESULT setPan(float pan, uint32_t operationSet);
    platform::HRESULT setPositionalPan(float x, float y, bool centre, uint32_t operationSet);
    platform::HRESULT setPositionalPanSpread(float x, float y, float spread, uint32_t operationSet);
    platform::HRESULT setSendLevel(float level, uint32_t operationSet);
    // Hz; 0 and 24,000 open the filter; unchanged cut-offs do nothing.
    platform::HRESULT setLowPass(int32_t cutoff, uint32_t operationSet);

private:
    struct Shape {
        uint16_t tag = 0, channels = 0, blockAlign = 0, samplesPerBlock = 0;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const platform::WAVEFORMATEX* format);
    platform::HRESULT makeVoice(CVxslDeviceCore* device, const platform::WAVEFORMATEX* format, uint32_t flags,
                                float maxRatio, platform::IXAudio2VoiceCallback* callback, uint32_t outputBus,
                                bool forSlot, platform::IXAudio2SourceVoice** out);
    void destroySoundVoice();
    platform::HRESULT applyRow(uint32_t operationSet);
    platform::HRESULT applySend(uint32_t operationSet);

    // Filter memory: one object per voice; the voice's release destroys it in place.
    alignas(16) unsigned char m_slotFilter[sizeof(CVxslFXBiquadFilter)];
    alignas(16) unsigned char m_soundFilter[sizeof(CVxslFXBiquadFilter)];
    S_BIQUAD_COEFFS m_coeffs;
    uint64_t m_basePosition = 0;
    platform::IXAudio2SourceVoice* m_slotVoice = nullptr;
    platform::IXAudio2SourceVoice* m_soundVoice = nullptr;
    platform::IXAudio2SourceVoice* m_current = nullptr;
    Shape m_slotShape;
    uint32_t m_slotBus = 0;
    uint32_t m_currentBus = 0;
    uint32_t m_channels = 0;
    uint32_t m_speakerMask = 0;
    float m_octaves = 0.0f;
    float m_pan = 0.0f;
    float m_lfeLevel = 1.0f;
    float m_sendLevel = 0.0f;
    int32_t m_cutoff = 24000;
    float m_row[8] = {};
    float m_panLeft = 0.0f;
    float m_panRight = 0.0f;
    platform::XAUDIO2_SEND_DESCRIPTOR m_sends[3] = {};
    uint32_t m_sendCount = 0;
};
