// The random generator and noise tables shared by the effect system and the particle code: one
// process-wide linear congruential state, a value table, a vector table and the fixed permutation,
// with value, vector and gradient noise over them. The lattice spacing is 1/16 and every index
// wraps at 256, so the noise repeats every 16 units. The GPU particle programs read the same
// three tables from buffers made here.
//
// The generator, the table generation and the buffer count are guarded by one noise lock. The
// noise functions read the tables without it; a table is generated on first use.
#pragma once

#include <cstdint>

#include "vxgl/math/FixedPermutation.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11Buffer;
class CDX11CriticalSection;
class CDX11GraphicsDevice;

// The lock object made by the engine system, counted: true when one exists afterwards.
bool acquireNoiseLock();
// Drops one reference; answers those left (0 when there was no lock).
int32_t releaseNoiseLock();
// The lock object, or null while nobody holds it.
CDX11CriticalSection* getNoiseLock();

// Adds a user of the three GPU tables and creates whichever buffer is missing (generating its
// table with seed 0 first when it never was). True when the count is non-zero.
bool acquireNoiseTextures(CDX11GraphicsDevice* device);
// Drops a user; the last one releases the buffers. Answers the users left.
int32_t releaseNoiseTextures();
// The buffers bound at texture registers 125 to 127 (null while nobody holds them).
CDX11Buffer* getNoisePermutationBuffer();
CDX11Buffer* getNoiseValueBuffer();
CDX11Buffer* getNoiseVectorBuffer();

inline constexpr uint32_t kNoiseTextureRegisterPermutation = 125;
inline constexpr uint32_t kNoiseTextureRegisterValue = 126;
inline constexpr uint32_t kNoiseTextureRegisterVector = 127;

// Sets the generator state.
void setNoiseSeed(uint32_t seed);
// One step of the shared generator: state * 69069 + 1, answering state >> 16 (0 to 65535). Every
// effect and particle draws from this one sequence.
uint32_t nextRandom();
// One step: (state >> 16) / 65535, in [0, 1].
float randomUnit();
// One step, mapped to [-1, 1].
float randomSigned();

// Generate the table from seed when it never was; otherwise nothing happens.
void seedValueNoiseTable(uint32_t seed);
void seedVectorNoiseTable(uint32_t seed);
// The tables, generated with seed 0 when they never were.
const float* getValueNoiseTable();
const Vector4* getVectorNoiseTable();

inline int32_t permute(int32_t i) { return fixedPermute(i); }
inline int32_t permute2(int32_t a, int32_t i) { return fixedPermute(a + fixedPermute(i)); }
inline int32_t permute3(int32_t a, int32_t b, int32_t i) { return fixedPermute(a + fixedPermute(b + fixedPermute(i))); }
// index = ints[0]; then index = P[index] + ints[k]; answers P[index].
int32_t permuteN(const int32_t* ints, int32_t n);
// (1 - s) a + s b with s = (3 - 2t) t^2.
float smoothLerp(float a, float b, float t);
// Leaves the fractional part in x and answers the floor (8-bit wrapped for huge values).
int32_t splitFloor(float& x);
inline bool testBits(uint32_t a, uint32_t b) { return ((a & b) & 0xFFFFu) != 0; }

float valueNoise(float x);
float signedValueNoise(float x);
// As many octaves as asked (0 gives 0), the frequency doubling and the amplitude halving.
float fractalValueNoise(float x, int32_t octaves);
float fractalSignedValueNoise(float x, int32_t octaves);
Vector4 vectorNoise(float x, int32_t offset);
// Always evaluates the first octave.
Vector4 fractalVectorNoise(float x, int32_t octaves, int32_t offset);
// Linear blend over the 2^dims corners of the lattice cell (dims 1 to 4).
Vector4 vectorNoiseN(const Vector4& point, int32_t dims);
Vector4 fractalVectorNoiseN(const Vector4& point, float amplitude, int32_t octaves, int32_t dims);
// Differences of the value lattice along x, y and z, blended over w; w of the result is 0.
Vector4 latticeGradientNoise(const Vector4& point);
Vector4 fractalLatticeGradientNoise(const Vector4& point, float amplitude, int32_t octaves);

} // namespace vxgl
