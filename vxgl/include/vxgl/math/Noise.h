// Gradient noise in three and four dimensions (the improved 2002 lattice scheme) with octave
// sums, for noise textures, rivers and the wind over grass. Every value follows from a 256-entry
// permutation filled by the engine's linear congruential generator, so a seed gives the same
// noise on every run. Index arithmetic into the table wraps at 256.
#pragma once

#include <cstdint>

#include "vxgl/math/Random.h"

namespace vxgl {

struct NoisePermutation {
    uint8_t p[256];
};

// Identity, then for i = 0..255 a swap of p[i] with p[next() & 255] of an LcgRandom started at
// seed.
constexpr void seedNoisePermutation(NoisePermutation* table, uint32_t seed) {
    for (int i = 0; i < 256; ++i)
        table->p[i] = uint8_t(i);
    LcgRandom random(seed);
    for (int i = 0; i < 256; ++i) {
        int j = int(random.next() & 255u);
        uint8_t t = table->p[i];
        table->p[i] = table->p[j];
        table->p[j] = t;
    }
}

// The table of seed 1.
constexpr void initNoisePermutation(NoisePermutation* table) { seedNoisePermutation(table, 1); }

// The table the engine's noise uses unless told otherwise (seed 1).
const NoisePermutation& defaultNoisePermutation();

inline int noisePermute(const NoisePermutation& table, int i) { return table.p[i & 255]; }
// 6t^5 - 15t^4 + 10t^3.
inline float noiseFade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float noiseLerp(float t, float a, float b) { return a + t * (b - a); }

// Dot product with one of 12 gradients (the cube's edge midpoints).
float noiseGrad3(int hash, float x, float y, float z);
// Dot product with one of 32 gradients.
float noiseGrad4(int hash, float x, float y, float z, float w);

// Roughly in [-1, 1]; 0 at every lattice point. Non-finite coordinates give NaN.
float noise3(const NoisePermutation& table, float x, float y, float z);
float noise4(const NoisePermutation& table, float x, float y, float z, float w);

// noise3 over the fixed permutation (FixedPermutation.h), which never changes with a seed: the
// same value for the same point in every run. The cloth wind, the swing bones' stiffness and the
// effect noise share it.
float gradientNoise3(float x, float y, float z);

// Sum over octaves of noise * amplitude, the coordinates doubling and the amplitude multiplied by
// persistence from one octave to the next.
float fractalNoise3(const NoisePermutation& table, float x, float y, float z, int octaves, float persistence);
float fractalNoise4(const NoisePermutation& table, float x, float y, float z, float w, int octaves,
                    float persistence);

} // namespace vxgl
