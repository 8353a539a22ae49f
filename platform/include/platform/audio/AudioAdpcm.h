// MS ADPCM: the wave format record the audio engine accepts for it (tag 2, seven coefficient
// pairs) and the block decoder its source voices use to turn submitted blocks into 16-bit PCM.
#pragma once

#include <cstdint>

#include "platform/audio/AudioFormat.h"

namespace platform {

constexpr uint16_t WAVE_FORMAT_ADPCM = 2;
constexpr uint32_t MSADPCM_NUM_COEF = 7;

struct ADPCMCOEFSET {
    int16_t iCoef1;
    int16_t iCoef2;
};

#pragma pack(push, 1)
struct ADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    uint16_t wSamplesPerBlock;
    uint16_t wNumCoef;
    ADPCMCOEFSET aCoef[MSADPCM_NUM_COEF];
};
#pragma pack(pop)
static_assert(sizeof(ADPCMWAVEFORMAT) == 50);

// The standard coefficient table every MS ADPCM stream of this engine uses.
extern const ADPCMCOEFSET kMsAdpcmCoefficients[MSADPCM_NUM_COEF];

// A complete MS ADPCM format record (extra size 32, 4 bits per sample).
ADPCMWAVEFORMAT makeAdpcmFormat(uint32_t channels, uint32_t sampleRate, uint32_t blockAlign,
                                uint32_t samplesPerBlock);
// The samples a block of `blockAlign` bytes holds per channel (0 when the block cannot hold its header).
uint32_t adpcmSamplesPerBlock(uint32_t channels, uint32_t blockAlign);

// Decodes one block of 1 or 2 channels into samplesPerBlock interleaved frames. A predictor index
// outside the table makes the block silent; false when the block is too short for its header or
// the samples asked for.
bool decodeAdpcmBlock(const uint8_t* block, uint32_t blockAlign, uint32_t channels, uint32_t samplesPerBlock,
                      int16_t* out);

} // namespace platform
