// Wave format records as the audio engine and its effects read them: the 18-byte base record and
// the 40-byte extensible record with a channel mask and a sub-format GUID, both packed.
#pragma once

#include <cstdint>

#include "platform/audio/Com.h"

namespace platform {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
// xWMA (WMA 9 and WMA 10 Professional in a RIFF container), decoded by the engine itself.
constexpr uint16_t WAVE_FORMAT_WMAUDIO2 = 0x161;
constexpr uint16_t WAVE_FORMAT_WMAUDIO3 = 0x162;

constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Speaker bits of a channel mask.
constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;
constexpr uint32_t SPEAKER_FRONT_CENTER = 0x4;
constexpr uint32_t SPEAKER_LOW_FREQUENCY = 0x8;
constexpr uint32_t SPEAKER_BACK_LEFT = 0x10;
constexpr uint32_t SPEAKER_BACK_RIGHT = 0x20;
constexpr uint32_t SPEAKER_SIDE_LEFT = 0x200;
constexpr uint32_t SPEAKER_SIDE_RIGHT = 0x400;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    uint16_t wValidBitsPerSample;
    uint32_t dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// A 32-bit float format of the channel count and rate (extensible, so it carries the mask).
WAVEFORMATEXTENSIBLE makeFloatFormat(uint32_t channels, uint32_t sampleRate, uint32_t channelMask);

// The sample layout a format describes: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float.
struct SampleLayout {
    bool isFloat = false;
    uint32_t bits = 0;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t blockAlign = 0;  // of the decoded frames
    uint32_t channelMask = 0; // extensible formats: where the channels go, 0 = by count
    // MS ADPCM (tag 2, 1 or 2 channels): submitted blocks decode to 16-bit PCM frames.
    bool adpcm = false;
    uint32_t adpcmBlockAlign = 0;
    uint32_t samplesPerBlock = 0;
    // xWMA (tags 0x161, 0x162, or extensible with such a sub-format): submitted packets of
    // xwmaPacketBytes each, with their decoded-size table, play as 16-bit frames. There is no WMA
    // decoder on this machine: each packet plays as silence of its exact decoded length.
    bool xwma = false;
    uint32_t xwmaPacketBytes = 0;
};
// False for formats the engine cannot play (other tags, sizes, or a block size that does not fit).
bool describeFormat(const WAVEFORMATEX* format, SampleLayout* layout);

} // namespace platform
