// The engine's own effects, created through COM: the reverb (two input channels, six output
// channels; it keeps the parameters it is given and outputs silence) and the volume meter (peak
// and RMS per channel of the last pass). The I3DL2-to-native reverb conversion is our own mapping,
// clamped to the native ranges.
#pragma once

#include <cstdint>

#include "platform/audio/Com.h"

namespace platform {

constexpr CLSID CLSID_AudioReverb = {0x6A93130E, 0x1D53, 0x41D1, {0xA9, 0xCF, 0xE7, 0x58, 0x80, 0x0B, 0xB1, 0x79}};
constexpr CLSID CLSID_AudioVolumeMeter = {
    0xC0C56F46, 0x29B1, 0x44E9, {0x99, 0x39, 0xA3, 0x2C, 0xE8, 0x68, 0x67, 0xE2}};

struct XAUDIO2FX_REVERB_PARAMETERS {
    float WetDryMix;
    uint32_t ReflectionsDelay;
    uint8_t ReverbDelay;
    uint8_t RearDelay;
    uint8_t PositionLeft;
    uint8_t PositionRight;
    uint8_t PositionMatrixLeft;
    uint8_t PositionMatrixRight;
    uint8_t EarlyDiffusion;
    uint8_t LateDiffusion;
    uint8_t LowEQGain;
    uint8_t LowEQCutoff;
    uint8_t HighEQGain;
    uint8_t HighEQCutoff;
    float RoomFilterFreq;
    float RoomFilterMain;
    float RoomFilterHF;
    float ReflectionsGain;
    float ReverbGain;
    float DecayTime;
    float Density;
    float RoomSize;
};
static_assert(sizeof(XAUDIO2FX_REVERB_PARAMETERS) == 52);

struct XAUDIO2FX_REVERB_I3DL2_PARAMETERS {
    float WetDryMix;
    int32_t Room;
    int32_t RoomHF;
    float RoomRolloffFactor;
    float DecayTime;
    float DecayHFRatio;
    int32_t Reflections;
    float ReflectionsDelay;
    int32_t Reverb;
    float ReverbDelay;
    float Diffusion;
    float Density;
    float HFReference;
};

// Every field is limited to its native range.
void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* i3dl2, XAUDIO2FX_REVERB_PARAMETERS* native);

// The volume meter's parameters: the client points at two arrays of ChannelCount floats.
struct XAUDIO2FX_VOLUMEMETER_LEVELS {
    float* pPeakLevels;
    float* pRMSLevels;
    uint32_t ChannelCount;
};

HRESULT CreateAudioVolumeMeter(IUnknown** effect);

} // namespace platform
