// Second-order filter sections of the sound library: coefficient records, filter state, the
// designs by filter type (at the library's fixed rate of 48,000 Hz) and the kernels that run a
// section in place over interleaved float audio of 1 to 12 channels.
#pragma once

#include <cstdint>

#include "vxsl/device/VxslTypes.h"

// b0, b1, b2 and the feedback terms with their sign changed (so kernels add them), all over a0.
struct S_BIQUAD_COEFFS {
    uint32_t valid = 0;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, na1 = 0.0f, na2 = 0.0f;
};
static_assert(sizeof(S_BIQUAD_COEFFS) == 24);

// Histories for up to 12 channels. The one-channel and generic kernels keep per channel c
// x[n-1], x[n-2] at 2c, 2c + 1 (pair layout); the other fixed kernels keep, per group g of four
// channels, four x[n-1] at 8g .. 8g + 3 and four x[n-2] at 8g + 4 .. 8g + 7 (vector layout).
struct alignas(16) S_BIQUAD_STATE {
    float x[24] = {};
    float y[24] = {};
    S_BIQUAD_COEFFS coeffs;
};

inline constexpr float kBiquadSampleRate = 48000.0f;
inline constexpr uint32_t kBiquadMaxChannels = 12;

bool designBiquad(S_BIQUAD_COEFFS* out, const S_FILTER_DESC& desc);

bool designLowPass(S_BIQUAD_COEFFS* out, float c, float q);
bool designHighPass(S_BIQUAD_COEFFS* out, float c, float q);
bool designBandPassScaled(S_BIQUAD_COEFFS* out, float c, float gain);
bool designBandPass(S_BIQUAD_COEFFS* out, float c, float q);
bool designNotch(S_BIQUAD_COEFFS* out, float c, float q);
bool designLowShelf(S_BIQUAD_COEFFS* out, float c, float q, float gain);
bool designHighShelf(S_BIQUAD_COEFFS* out, float c, float q, float gain);
bool designPeaking(S_BIQUAD_COEFFS* out, float c, float q, float gain);
bool designLowPass1(S_BIQUAD_COEFFS* out, float c);
bool designHighPass1(S_BIQUAD_COEFFS* out, float c);
bool designAllPass(S_BIQUAD_COEFFS* out, float c, float q);
bool designLowPassCompensated(S_BIQUAD_COEFFS* out, float c, float q);
bool designBandPassSkirt(S_BIQUAD_COEFFS* out, float c, float q);

void setBiquadCoefficients(S_BIQUAD_COEFFS* out, float b0, float b1, float b2, float a1, float a2);
void clearBiquadState(S_BIQUAD_STATE* state);

void processBiquad1(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
void processBiquad2(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
void processBiquad4(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
void processBiquad6(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
void processBiquad8(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
void processBiquad12(S_BIQUAD_STATE* state, float* samples, uint32_t frames);
// Any channel count up to 12 (pair layout); more channels are left untouched.
void processBiquad(S_BIQUAD_STATE* state, uint32_t channels, float* samples, uint32_t frames);

using BiquadKernel = void (*)(S_BIQUAD_STATE*, float*, uint32_t);
// The fixed kernel for 1, 2, 4, 6, 8 or 12 channels, else null (use processBiquad).
BiquadKernel fixedBiquadKernel(uint32_t channels);
