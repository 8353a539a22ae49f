// The MS ADPCM block decoder: a 7-byte header per channel (predictor, delta, two history
// samples) followed by 4-bit codes, high nibble first, channels interleaved nibble by nibble.
#include "platform/audio/AudioAdpcm.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Turns one MS ADPCM block into interleaved 16-bit frames and builds the matching format record.
// The decoder checks the requested frame count against what the block size can hold, loads one
// state per channel from the header, and then runs each 4-bit code through a step that updates
// that state. A block carries its own starting state, so blocks decode independently of one
// another. The coefficient table feeds both the decoder and the format record, which keeps the two
// in agreement.
const ADPCMCOEFSET kMsAdpcmCoefficients[MSADPCM_NUM_COEF] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                             {240, 0}, {460, -208}, {392, -232}};

namespace {

constexpr int32_t kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
constexpr uint32_t kAdpcmHeaderBytes = 7; // per channel

int16_t readAdpcmWord(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

struct AdpcmChannelState {
    int32_t coef1, coef2, delta, sample1, sample2;
};

int16_t adpcmStep(AdpcmChannelState& s, uint32_t code) {
    // Codes 8 to 15 stand for -8 to -1: 0xF gives -1, while 7 stays 7.
    const int32_t signedCode = code >= 8 ? int32_t(code) - 16 : int32_t(code);
    // Coefficients count in 1/256: the pair {512, -256} with samples 100 and 90 predicts (51200 -
    // 23040) >> 8 = 110.
    const int32_t predicted = (s.sample1 * s.coef1 + s.sample2 * s.coef2) >> 8;
    const int32_t value = std::clamp(predicted + signedCode * s.delta, -32768, 32767);
    s.sample2 = s.sample1;
    s.sample1 = value;
    // The table is indexed by the raw code, not the signed one. The floor of 16 keeps the step
    // from shrinking away: delta 16 with code 0 gives 230 * 16 >> 8 = 14, which is raised to 16.
    s.delta = std::max((kAdpcmAdaptation[code] * s.delta) >> 8, 16);
    return int16_t(value);
}

} // namespace

ADPCMWAVEFORMAT makeAdpcmFormat(uint32_t channels, uint32_t sampleRate, uint32_t blockAlign,
                                uint32_t samplesPerBlock) {
    ADPCMWAVEFORMAT f{};
    f.wfx.wFormatTag = WAVE_FORMAT_ADPCM;
    f.wfx.nChannels = uint16_t(channels);
    f.wfx.nSamplesPerSec = sampleRate;
    f.wfx.nBlockAlign = uint16_t(blockAlign);
    f.wfx.wBitsPerSample = 4;
    f.wfx.cbSize = 32;
    f.wfx.nAvgBytesPerSec =
        samplesPerBlock == 0 ? 0 : uint32_t(uint64_t(sampleRate) * blockAlign / samplesPerBlock);
    f.wSamplesPerBlock = uint16_t(samplesPerBlock);
    f.wNumCoef = MSADPCM_NUM_COEF;
    std::memcpy(f.aCoef, kMsAdpcmCoefficients, sizeof f.aCoef);
    return f;
}

uint32_t adpcmSamplesPerBlock(uint32_t channels, uint32_t blockAlign) {
    if (channels == 0 || blockAlign < kAdpcmHeaderBytes * channels)
        return 0;
    // The header itself holds two frames, and each byte after it holds two codes. A stereo block
    // of 140 bytes has (140 - 14) * 2 / 2 + 2 = 128 frames.
    return (blockAlign - kAdpcmHeaderBytes * channels) * 2 / channels + 2;
}

bool decodeAdpcmBlock(const uint8_t* block, uint32_t blockAlign, uint32_t channels, uint32_t samplesPerBlock,
                      int16_t* out) {
    // The state array has room for two channels, and the header yields two frames, hence these
    // limits.
    if (block == nullptr || out == nullptr || channels == 0 || channels > 2 || samplesPerBlock < 2 ||
        samplesPerBlock > adpcmSamplesPerBlock(channels, blockAlign))
        return false;
    AdpcmChannelState state[2]{};
    bool valid = true;
    for (uint32_t c = 0; c < channels; ++c) {
        const uint8_t predictor = block[c];
        if (predictor >= MSADPCM_NUM_COEF) {
            valid = false;
            break;
        }
        state[c].coef1 = kMsAdpcmCoefficients[predictor].iCoef1;
        state[c].coef2 = kMsAdpcmCoefficients[predictor].iCoef2;
        // Header fields are grouped by field, not by channel: in stereo the deltas start at byte
        // 2, the newer samples at 6 and the older ones at 10.
        state[c].delta = readAdpcmWord(block + channels + 2 * c);
        state[c].sample1 = readAdpcmWord(block + 3 * channels + 2 * c);
        state[c].sample2 = readAdpcmWord(block + 5 * channels + 2 * c);
    }
    if (!valid) {
        // An unknown predictor gives a silent block and still counts as decoded; false is kept for
        // unusable arguments.
        std::fill(out, out + size_t(samplesPerBlock) * channels, int16_t(0));
        return true;
    }
    // The older history sample is the first frame, the newer one the second.
    for (uint32_t c = 0; c < channels; ++c) {
        out[c] = int16_t(state[c].sample2);
        out[channels + c] = int16_t(state[c].sample1);
    }
    const uint8_t* codes = block + kAdpcmHeaderBytes * channels;
    const uint32_t total = (samplesPerBlock - 2) * channels;
    for (uint32_t i = 0; i < total; ++i) {
        const uint8_t byte = codes[i / 2];
        const uint32_t code = (i % 2 == 0) ? uint32_t(byte >> 4) : uint32_t(byte & 0x0F);
        out[2 * channels + i] = adpcmStep(state[i % channels], code);
    }
    return true;
}

} // namespace platform
