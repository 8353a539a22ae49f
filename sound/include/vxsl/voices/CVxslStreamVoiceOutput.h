// The voice output of a streaming voice: one source voice of 1 to 12 channels organised in
// tracks, its effect chain (an optional volume meter and up to two biquad filters), the speaker
// map of its channels onto the 8-channel main output with a free remapping, the effect and mono
// sends, per-track volumes, pitch and filters.
#pragma once

#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "vxsl/effects/Biquad.h"
#include "vxsl/effects/CVxslFXBiquadFilter.h"

class CVxslDeviceCore;

class CVxslStreamVoiceOutput {
public:
    static constexpr uint32_t kMaxChannels = 12;
    static constexpr uint32_t kMainChannels = 8;

    CVxslStreamVoiceOutput() = default;
    ~CVxslStreamVoiceOutput() { destroyVoice(); }
    CVxslStreamVoiceOutput(const CVxslStreamVoiceOutput&) = delete;
    CVxslStreamVoiceOutput& operator=(const CVxslStreamVoiceOutput&) = delete;

    // E_FAIL for channel and track shapes it cannot place (see the speaker map).
    platform::HRESULT createVoice(CVxslDeviceCore* device, const platform::WAVEFORMATEX* format,
                                  uint32_t channelMask, bool standardLayout, uint32_t trackCount,
                                  float lfeLevel, uint32_t filterCount, uint32_t flags, float maxRatio,
                                  platform::IXAudio2VoiceCallback* callback, uint32_t outputBus, bool meter,
                                  uint32_t operationSet);
    void destroyVoice();

    // Forwarders; 1 without a voice.
    platform::HRESULT start(uint32_t operationSet);
    platform::HRESULT stop(uint32_t operationSet);
    platform::HRESULT flush();
    platform::HRESULT getState(platform::XAUDIO2_VOICE_STATE* state);
    platform::HRESULT setVolume(float volume, uint32_t operationSet);
    platform::HRESULT setFrequencyRatio(float ratio, uint32_t operationSet);
    bool hasVoice() const { return m_voice != nullptr; }

    platform::HRESULT setPitch(float octaves, uint32_t operationSet);
    platform::HRESULT setTrackVolume(int32_t track, float volume, uint32_t operationSet);
    platform::HRESULT setPan(float pan, uint32_t operationSet);
    platform::HRESULT setPositionalPan(float x, float y, bool centre, uint32_t operationSet);
    platform::HRESULT setPositionalPanSpread(float x, float y, float spread, uint32_t operationSet);
    platform::HRESULT setSendLevel(float level, uint32_t operationSet);
    platform::HRESULT setLowPass(int32_t cutoff, uint32_t operationSet);
    platform::HRESULT setHighPass(int32_t cutoff, uint32_t operationSet);
    platform::HRESULT setFilter(uint32_t index, const S_BIQUAD_COEFFS& coeffs, uint32_t operationSet);
    // Null restores the identity; a matrix equal to the current one answers 1 and touches nothing.
    platform::HRESULT setRemapMatrix(const float* matrix8x8, uint32_t operationSet);
    // The root of the summed squares of the channels' RMS levels; 1 when a level was read.
    platform::HRESULT readLevel(float* level);

    platform::IXAudio2SourceVoice* voice() const { return m_voice; }
    uint32_t channelMask() const { return m_mask; }
    bool standardLayout() const { return m_standardLayout; }
    float octaves() const { return m_octaves; }

private:
    void buildSpeakerMap();
    platform::HRESULT applyMain(uint32_t operationSet);
    platform::HRESULT applySends(uint32_t operationSet);
    platform::HRESULT applyFilter(uint32_t index, const S_BIQUAD_COEFFS& coeffs, uint32_t operationSet);

    alignas(16) unsigned char m_filterMemory[2][sizeof(CVxslFXBiquadFilter)];
    S_BIQUAD_COEFFS m_coeffs[2];
    platform::IXAudio2SourceVoice* m_voice = nullptr;
    uint32_t m_channels = 0;
    uint32_t m_mask = 0;
    uint32_t m_tracks = 1;
    bool m_standardLayout = false;
    float m_octaves = 0.0f;
    float m_lfeLevel = 1.0f;
    float m_sendLevel = 0.0f;
    int32_t m_meterIndex = -1;
    int32_t m_filterIndex[2] = {-1, -1};
    float m_map[kMainChannels][kMainChannels] = {};   // main channel x channel of one track
    float m_remap[kMainChannels][kMainChannels] = {}; // main channel x main channel
    float m_mono[kMainChannels] = {};                 // the row of a one-channel voice
    float m_sendLeft[kMaxChannels] = {};
    float m_sendRight[kMaxChannels] = {};
    platform::XAUDIO2_SEND_DESCRIPTOR m_sends[3] = {};
    uint32_t m_sendCount = 0;
};
