// Biquad designs (cookbook-style second-order sections with the library's own variants) and the
// kernels that run them. The fixed kernels handle groups of four channels at once; they compute
// every sample with the same float expression as the generic kernel, so all give equal output.
// One channel alone runs four frames at a time, in the generic kernel as in the fixed one.
#include "vxsl/effects/Biquad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHighestC = 0.49979165f; // 23,990 Hz at 48,000 Hz
constexpr float kShelfQ = 0.70710677f;

// Checks and clamps the normalised frequency; false when it lies outside (0, 0.5].
bool normalisedFrequency(float& c) {
    if (!(c > 0.0f && c <= 0.5f))
        return false;
    if (c > kHighestC)
        c = kHighestC;
    return true;
}

bool validQ(float q) {
    return q >= 0.05f && q <= 20.0f;
}
bool validGain(float gain) {
    return gain >= 0.0f && gain <= 10.0f;
}

// Divides by a0 and stores the feedback terms negated.
bool store(S_BIQUAD_COEFFS* out, float b0, float b1, float b2, float a0, float a1, float a2) {
    out->b0 = b0 / a0;
    out->b1 = b1 / a0;
    out->b2 = b2 / a0;
    out->na1 = -a1 / a0;
    out->na2 = -a2 / a0;
    out->valid = 1;
    return true;
}

struct Angles {
    float s, k;
};
Angles angles(float c) {
    const float w = kTwoPi * c;
    return {std::sin(w), std::cos(w)};
}

// The previous output's term is added last: each sample then waits on one multiply and one add
// of the sample before it, not on the whole sum, which is what bounds a single channel's speed.
inline float biquadStep(const S_BIQUAD_COEFFS& f, float x, float x1, float x2, float y1, float y2) {
    return (f.b0 * x + f.b1 * x1 + f.b2 * x2 + f.na2 * y2) + f.na1 * y1;
}

// Groups of four channels in the vector layout: group g's lanes are channels 4g .. 4g + 3 of a
// frame of `stride` channels; `lanes` of them are live (2 for the stereo kernel and the tail of
// the six-channel one).
template <int Lanes>
inline void vectorGroup(S_BIQUAD_STATE* state, int group, float* samples, uint32_t frames, uint32_t stride,
                        uint32_t firstChannel) {
    const S_BIQUAD_COEFFS f = state->coeffs;
    float x1[4], x2[4], y1[4], y2[4];
    float* xs = state->x + 8 * group;
    float* ys = state->y + 8 * group;
    for (int l = 0; l < 4; ++l) {
        x1[l] = xs[l];
        x2[l] = xs[4 + l];
        y1[l] = ys[l];
        y2[l] = ys[4 + l];
    }
    for (uint32_t n = 0; n < frames; ++n) {
        float* frame = samples + size_t(n) * stride + firstChannel;
        for (int l = 0; l < Lanes; ++l) {
            const float x = frame[l];
            const float y = biquadStep(f, x, x1[l], x2[l], y1[l], y2[l]);
            frame[l] = y;
            x2[l] = x1[l];
            x1[l] = x;
            y2[l] = y1[l];
            y1[l] = y;
        }
    }
    for (int l = 0; l < 4; ++l) {
        xs[l] = x1[l];
        xs[4 + l] = x2[l];
        ys[l] = y1[l];
        ys[4 + l] = y2[l];
    }
}

using BiquadFloat4 = float __attribute__((vector_size(16)));

inline BiquadFloat4 broadcastLane(BiquadFloat4 v, int lane) {
    return BiquadFloat4{v[lane], v[lane], v[lane], v[lane]};
}

// Four steps of the feedback's response to the feed-forward sums u[0..3] alone: lane k adds
// h[j] x u[k - j]; the lanes with k < j read the block before and are weighted 0.
inline BiquadFloat4 feedForward(const float* u, BiquadFloat4 h1, BiquadFloat4 h2, BiquadFloat4 h3) {
    BiquadFloat4 u0, um1, um2, um3;
    std::memcpy(&u0, u, sizeof u0);
    std::memcpy(&um1, u - 1, sizeof um1);
    std::memcpy(&um2, u - 2, sizeof um2);
    std::memcpy(&um3, u - 3, sizeof um3);
    return u0 + h1 * um1 + h2 * um2 + h3 * um3;
}

// One channel, four frames at a time. A single channel's direct form waits on a multiply and an
// add of the sample before for every sample; here the four outputs of a block are written from
// the block's inputs and the two outputs before it only (the feedback unrolled over four steps),
// so the chain from block to block is one multiply and two adds for four samples. The outputs
// equal the direct form's up to rounding, and are the same on every machine (no fused
// operations). The feed-forward sums of a run of blocks are computed first, into a buffer, so
// the shifted copies the unrolled feedback needs are plain loads. Frames that do not fill a
// block finish with the direct form.
void monoBlocks(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    const S_BIQUAD_COEFFS f = state->coeffs;
    float x1 = state->x[0], x2 = state->x[1], y1 = state->y[0], y2 = state->y[1];
    // h: the feedback's impulse response; c and d: what y[n-1] and y[n-2] add to step k.
    float h[4], c[4], d[4];
    h[0] = 1.0f;
    h[1] = f.na1;
    h[2] = f.na1 * h[1] + f.na2 * h[0];
    h[3] = f.na1 * h[2] + f.na2 * h[1];
    float c1 = 1.0f, c2 = 0.0f, d1 = 0.0f, d2 = 1.0f;
    for (int k = 0; k < 4; ++k) {
        c[k] = f.na1 * c1 + f.na2 * c2;
        c2 = c1;
        c1 = c[k];
        d[k] = f.na1 * d1 + f.na2 * d2;
        d2 = d1;
        d1 = d[k];
    }
    const BiquadFloat4 h1 = {0.0f, h[1], h[1], h[1]};
    const BiquadFloat4 h2 = {0.0f, 0.0f, h[2], h[2]};
    const BiquadFloat4 h3 = {0.0f, 0.0f, 0.0f, h[3]};
    const BiquadFloat4 cv = {c[0], c[1], c[2], c[3]};
    const BiquadFloat4 dv = {d[0], d[1], d[2], d[3]};
    constexpr uint32_t kRun = 256;
    alignas(16) float input[kRun + 2];
    // The shifted loads reach three slots before the first sum; four keep the sums aligned.
    alignas(16) float forward[kRun + 4];
    std::fill(forward, forward + 4, 0.0f);
    uint32_t n = 0;
    while (frames - n >= 4) {
        const uint32_t run = std::min(kRun, (frames - n) & ~3u);
        float* block = samples + n;
        input[0] = x2;
        input[1] = x1;
        std::memcpy(input + 2, block, run * sizeof(float));
        float* u = forward + 4;
        for (uint32_t i = 0; i < run; i += 4) {
            BiquadFloat4 x0, xm1, xm2;
            std::memcpy(&x0, input + i + 2, sizeof x0);
            std::memcpy(&xm1, input + i + 1, sizeof xm1);
            std::memcpy(&xm2, input + i, sizeof xm2);
            const BiquadFloat4 sum = f.b0 * x0 + f.b1 * xm1 + f.b2 * xm2;
            std::memcpy(u + i, &sum, sizeof sum);
        }
        BiquadFloat4 previousY = {0.0f, 0.0f, y2, y1};
        for (uint32_t i = 0; i < run; i += 4) {
            const BiquadFloat4 part = feedForward(u + i, h1, h2, h3);
            previousY = part + (cv * broadcastLane(previousY, 3) + dv * broadcastLane(previousY, 2));
            std::memcpy(block + i, &previousY, sizeof previousY);
        }
        x1 = input[run + 1];
        x2 = input[run];
        y1 = previousY[3];
        y2 = previousY[2];
        n += run;
    }
    for (; n < frames; ++n) {
        const float x = samples[n];
        const float y = biquadStep(f, x, x1, x2, y1, y2);
        samples[n] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    state->x[0] = x1;
    state->x[1] = x2;
    state->y[0] = y1;
    state->y[1] = y2;
}

} // namespace

bool designLowPass(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, (1.0f - k) / 2.0f, 1.0f - k, (1.0f - k) / 2.0f, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designHighPass(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, (1.0f + k) / 2.0f, -(1.0f + k), (1.0f + k) / 2.0f, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designBandPassScaled(S_BIQUAD_COEFFS* out, float c, float gain) {
    if (!normalisedFrequency(c) || !validGain(gain) || gain <= 0.0f)
        return false;
    const auto [s, k] = angles(c);
    const float root = std::sqrt(gain);
    const float t = s / root;
    return store(out, s * root, 0.0f, -s * root, 2.0f + t, -4.0f * k, 2.0f - t);
}

bool designBandPass(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, alpha, 0.0f, -alpha, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designNotch(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, 1.0f, -2.0f * k, 1.0f, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designLowShelf(S_BIQUAD_COEFFS* out, float c, float q, float gain) {
    if (!normalisedFrequency(c) || !validQ(q) || !validGain(gain))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    const float a = std::sqrt(gain);
    const float root = 2.0f * std::sqrt(a) * alpha;
    return store(out, a * ((a + 1.0f) - (a - 1.0f) * k + root), 2.0f * a * ((a - 1.0f) - (a + 1.0f) * k),
                 a * ((a + 1.0f) - (a - 1.0f) * k - root), (a + 1.0f) + (a - 1.0f) * k + root,
                 -2.0f * ((a - 1.0f) + (a + 1.0f) * k), (a + 1.0f) + (a - 1.0f) * k - root);
}

bool designHighShelf(S_BIQUAD_COEFFS* out, float c, float q, float gain) {
    if (!normalisedFrequency(c) || !validQ(q) || !validGain(gain))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    const float a = std::sqrt(gain);
    const float root = 2.0f * std::sqrt(a) * alpha;
    return store(out, a * ((a + 1.0f) + (a - 1.0f) * k + root), -2.0f * a * ((a - 1.0f) + (a + 1.0f) * k),
                 a * ((a + 1.0f) + (a - 1.0f) * k - root), (a + 1.0f) - (a - 1.0f) * k + root,
                 2.0f * ((a - 1.0f) - (a + 1.0f) * k), (a + 1.0f) - (a - 1.0f) * k - root);
}

bool designPeaking(S_BIQUAD_COEFFS* out, float c, float q, float gain) {
    if (!normalisedFrequency(c) || !validQ(q) || !validGain(gain) || gain <= 0.0f)
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    const float a = std::sqrt(gain);
    return store(out, 1.0f + alpha * a, -2.0f * k, 1.0f - alpha * a, 1.0f + alpha / a, -2.0f * k,
                 1.0f - alpha / a);
}

bool designLowPass1(S_BIQUAD_COEFFS* out, float c) {
    if (!normalisedFrequency(c))
        return false;
    const auto [s, k] = angles(c);
    return store(out, s, s, 0.0f, 1.0f + k + s, s - (1.0f + k), 0.0f);
}

bool designHighPass1(S_BIQUAD_COEFFS* out, float c) {
    if (!normalisedFrequency(c))
        return false;
    const auto [s, k] = angles(c);
    return store(out, 1.0f + k, -(1.0f + k), 0.0f, 1.0f + k + s, s - (1.0f + k), 0.0f);
}

bool designAllPass(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, 1.0f - alpha, -2.0f * k, 1.0f + alpha, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designLowPassCompensated(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    float value = 1.0f - k;
    if (q > kShelfQ)
        value *= 1.0f / std::sqrt(std::sqrt(q * 1.4285715f));
    return store(out, value / 2.0f, value, value / 2.0f, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designBandPassSkirt(S_BIQUAD_COEFFS* out, float c, float q) {
    if (!normalisedFrequency(c) || !validQ(q))
        return false;
    const auto [s, k] = angles(c);
    const float alpha = s / (2.0f * q);
    return store(out, s / 2.0f, 0.0f, -s / 2.0f, 1.0f + alpha, -2.0f * k, 1.0f - alpha);
}

bool designBiquad(S_BIQUAD_COEFFS* out, const S_FILTER_DESC& desc) {
    if (out == nullptr || !isValidFilterDesc(desc))
        return false;
    const float c = desc.frequency / kBiquadSampleRate;
    switch (desc.type) {
    case 0:
        *out = S_BIQUAD_COEFFS{1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    case 1: return designLowPass(out, c, desc.q);
    case 2: return designHighPass(out, c, desc.q);
    case 3: return designBandPassScaled(out, c, desc.gain);
    case 4: return designBandPass(out, c, desc.q);
    case 5: return designNotch(out, c, desc.q);
    case 6: return designLowShelf(out, c, kShelfQ, desc.gain);
    case 7: return designHighShelf(out, c, kShelfQ, desc.gain);
    case 8: return designPeaking(out, c, desc.q, desc.gain);
    case 9: return designLowPass1(out, c);
    case 10: return designHighPass1(out, c);
    case 11: return designAllPass(out, c, desc.q);
    case 12: return designLowPassCompensated(out, c, desc.q);
    case 13: return designBandPassSkirt(out, c, desc.q);
    case 14: return designLowShelf(out, c, desc.q, desc.gain);
    case 15: return designHighShelf(out, c, desc.q, desc.gain);
    default: return false;
    }
}

void setBiquadCoefficients(S_BIQUAD_COEFFS* out, float b0, float b1, float b2, float a1, float a2) {
    *out = S_BIQUAD_COEFFS{1, b0, b1, b2, -a1, -a2};
}

void clearBiquadState(S_BIQUAD_STATE* state) {
    for (float& v : state->x)
        v = 0.0f;
    for (float& v : state->y)
        v = 0.0f;
}

void processBiquad1(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    monoBlocks(state, samples, frames);
}

void processBiquad2(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    vectorGroup<2>(state, 0, samples, frames, 2, 0);
}

void processBiquad4(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    vectorGroup<4>(state, 0, samples, frames, 4, 0);
}

void processBiquad6(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    vectorGroup<4>(state, 0, samples, frames, 6, 0);
    vectorGroup<2>(state, 1, samples, frames, 6, 4);
}

void processBiquad8(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    vectorGroup<4>(state, 0, samples, frames, 8, 0);
    vectorGroup<4>(state, 1, samples, frames, 8, 4);
}

void processBiquad12(S_BIQUAD_STATE* state, float* samples, uint32_t frames) {
    for (int g = 0; g < 3; ++g)
        vectorGroup<4>(state, g, samples, frames, 12, 4 * uint32_t(g));
}

void processBiquad(S_BIQUAD_STATE* state, uint32_t channels, float* samples, uint32_t frames) {
    if (channels == 0 || channels > kBiquadMaxChannels)
        return;
    if (channels == 1) {
        monoBlocks(state, samples, frames);
        return;
    }
    const S_BIQUAD_COEFFS f = state->coeffs;
    for (uint32_t ch = 0; ch < channels; ++ch) {
        float x1 = state->x[2 * ch], x2 = state->x[2 * ch + 1];
        float y1 = state->y[2 * ch], y2 = state->y[2 * ch + 1];
        float* p = samples + ch;
        uint32_t n = 0;
        for (; n + 4 <= frames; n += 4) {
            for (int u = 0; u < 4; ++u) {
                float& sample = p[size_t(n + u) * channels];
                const float x = sample;
                const float y = biquadStep(f, x, x1, x2, y1, y2);
                sample = y;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
            }
        }
        for (; n < frames; ++n) {
            float& sample = p[size_t(n) * channels];
            const float x = sample;
            const float y = biquadStep(f, x, x1, x2, y1, y2);
            sample = y;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        state->x[2 * ch] = x1;
        state->x[2 * ch + 1] = x2;
        state->y[2 * ch] = y1;
        state->y[2 * ch + 1] = y2;
    }
}

BiquadKernel fixedBiquadKernel(uint32_t channels) {
    switch (channels) {
    case 1: return &processBiquad1;
    case 2: return &processBiquad2;
    case 4: return &processBiquad4;
    case 6: return &processBiquad6;
    case 8: return &processBiquad8;
    case 12: return &processBiquad12;
    default: return nullptr;
    }
}
