// The radix-2 transform of the choppy water tile.
#include "vxgl/water/ChoppyWaterFft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace vxgl {

// Runs an in-place, unscaled complex FFT over separate real and imaginary arrays, either on one
// strided sequence or on a block of neighbouring columns at once. Table entry i holds
// cos(2*pi*i/n) and -sin(2*pi*i/n) for the first n/2 angles, and both transforms index these
// tables, so they must be built beforehand for the same n. Each transform reorders by bit
// reversal, then runs butterflies of doubling span. n must be a power of two; below 2 the data
// stays untouched.
void buildChoppyTwiddles(float* cosTable, float* minusSinTable, uint32_t n) {
    // The library's sine and cosine rather than the engine's polynomial pair: its 1e-3 error would
    // be multiplied through log2(n) butterfly stages.
    for (uint32_t i = 0; i < n / 2; ++i) {
        const double angle = 2.0 * std::numbers::pi * double(i) / double(n);
        cosTable[i] = float(std::cos(angle));
        minusSinTable[i] = float(-std::sin(angle));
    }
}

void choppyFft(float* real, float* imag, uint32_t n, uint32_t stride, const float* cosTable,
               const float* minusSinTable) {
    if (n < 2)
        return;
    // Bit-reversal permutation of the complex elements.
    for (uint32_t i = 1, j = 0; i < n; ++i) {
        // j counts in bit-reversed order: clearing set bits from the top and setting the next one
        // is a mirrored carry. For n = 8, i = 1, 2, 3, 4 gives j = 4, 2, 6, 1.
        uint32_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Without this test the pair (1, 4) of n = 8 would be swapped back at i = 4.
        if (i < j) {
            std::swap(real[uint64_t(i) * stride], real[uint64_t(j) * stride]);
            std::swap(imag[uint64_t(i) * stride], imag[uint64_t(j) * stride]);
        }
    }
    for (uint32_t span = 2; span <= n; span <<= 1) {
        const uint32_t half = span >> 1;
        // With n = 8 and span = 4 the step is 2, so t = 0, 1 reads entries 0 and 2; the index
        // stays below n / 2.
        const uint32_t tableStep = n / span;
        for (uint32_t start = 0; start < n; start += span) {
            for (uint32_t t = 0; t < half; ++t) {
                const float wr = cosTable[t * tableStep];
                const float wi = minusSinTable[t * tableStep];
                const uint64_t u = uint64_t(start + t) * stride;
                const uint64_t v = uint64_t(start + t + half) * stride;
                const float vr = real[v] * wr - imag[v] * wi;
                const float vi = real[v] * wi + imag[v] * wr;
                // The old upper value is saved because real[u] and imag[u] are overwritten before
                // the difference is formed.
                const float ur = real[u];
                const float ui = imag[u];
                real[u] = ur + vr;
                imag[u] = ui + vi;
                real[v] = ur - vr;
                imag[v] = ui - vi;
            }
        }
    }
}

void choppyFftColumns(float* real, float* imag, uint32_t n, uint32_t rowStride, uint32_t firstColumn, uint32_t count,
                      const float* cosTable, const float* minusSinTable) {
    if (n < 2 || count == 0)
        return;
    // After this shift c counts from firstColumn, and row r begins at r * rowStride.
    real += firstColumn;
    imag += firstColumn;
    for (uint32_t i = 1, j = 0; i < n; ++i) {
        uint32_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            float* ri = real + uint64_t(i) * rowStride;
            float* rj = real + uint64_t(j) * rowStride;
            float* ii = imag + uint64_t(i) * rowStride;
            float* ij = imag + uint64_t(j) * rowStride;
            for (uint32_t c = 0; c < count; ++c) {
                std::swap(ri[c], rj[c]);
                std::swap(ii[c], ij[c]);
            }
        }
    }
    for (uint32_t span = 2; span <= n; span <<= 1) {
        const uint32_t half = span >> 1;
        const uint32_t tableStep = n / span;
        for (uint32_t start = 0; start < n; start += span) {
            for (uint32_t t = 0; t < half; ++t) {
                // One twiddle serves a whole pair of rows, since each column is at the same step
                // of its own transform; the inner loop then walks adjacent floats.
                const float wr = cosTable[t * tableStep];
                const float wi = minusSinTable[t * tableStep];
                float* ur = real + uint64_t(start + t) * rowStride;
                float* ui = imag + uint64_t(start + t) * rowStride;
                float* vr = real + uint64_t(start + t + half) * rowStride;
                float* vi = imag + uint64_t(start + t + half) * rowStride;
                for (uint32_t c = 0; c < count; ++c) {
                    const float xr = vr[c] * wr - vi[c] * wi;
                    const float xi = vr[c] * wi + vi[c] * wr;
                    const float ar = ur[c];
                    const float ai = ui[c];
                    ur[c] = ar + xr;
                    ui[c] = ai + xi;
                    vr[c] = ar - xr;
                    vi[c] = ai - xi;
                }
            }
        }
    }
}

} // namespace vxgl
