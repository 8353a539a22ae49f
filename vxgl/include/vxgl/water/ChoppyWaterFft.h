// The choppy water tile's transform: an in-place iterative radix-2 decimation-in-time FFT over one
// row or column of a split complex array (real and imaginary parts in separate arrays), with the
// negative-sign twiddles of a table and no 1/N scaling. The tile's alternating sign pattern turns
// the result into the centred inverse transform of its spectrum.
#pragma once

#include <cstdint>

namespace vxgl {

// Fills cos(2π·i/n) and −sin(2π·i/n) for i below n/2.
void buildChoppyTwiddles(float* cosTable, float* minusSinTable, uint32_t n);

// Transforms the n complex elements real[k·stride], imag[k·stride] (n a power of two, at least 1)
// with the tables of length n/2 built for n: X[m] = Σ x[k]·e^(−2πi·k·m/n).
void choppyFft(float* real, float* imag, uint32_t n, uint32_t stride, const float* cosTable,
               const float* minusSinTable);

// The same transform down `count` adjacent columns at once: column c (firstColumn ≤ c < firstColumn +
// count) holds the n elements real[k·rowStride + c]. Each column gets exactly the arithmetic of
// choppyFft; walking the columns side by side keeps the memory access along rows.
void choppyFftColumns(float* real, float* imag, uint32_t n, uint32_t rowStride, uint32_t firstColumn, uint32_t count,
                      const float* cosTable, const float* minusSinTable);

} // namespace vxgl
