// Spawners, the elements of an effect body's second list: each run creates a counted number of
// instances in its target kind element, optionally placed by a shape expression that yields one
// transform per instance. Counts and shapes are expressions evaluated against the spawner record
// itself (the run's count at 152 and the index of the instance being made at 156 are readable
// there; the run's evaluation context is the pointer at 144).
#pragma once

#include <cstdint>

namespace vxgl {

inline constexpr uint32_t kSpawnerFlags = 4;
inline constexpr uint32_t kSpawnerValue = 8;
inline constexpr uint32_t kSpawnerValueCleared = 12;
inline constexpr uint32_t kSpawnerTarget = 32;
inline constexpr uint32_t kSpawnerCount = 36;
inline constexpr uint32_t kSpawnerShape = 40;
inline constexpr uint32_t kSpawnerOverride = 44;
inline constexpr uint32_t kSpawnerInherit = 112;
inline constexpr uint32_t kSpawnerRunDone = 124;
inline constexpr uint32_t kSpawnerVelocity = 128;
inline constexpr uint32_t kSpawnerContext = 144;
inline constexpr uint32_t kSpawnerRunCount = 152;
inline constexpr uint32_t kSpawnerRunIndex = 156;
inline constexpr uint32_t kSpawnerBytes = 160;
// An expression block: 12 bytes, then the program's words.
inline constexpr uint32_t kExpressionBlockHead = 12;
inline constexpr uint32_t kSpawnerFlagInherit = 0x10;
inline constexpr uint32_t kSpawnerFlagWasReset = 0x20;
// The override parameter block starts with its length; longer blocks are refused by the verifier.
inline constexpr uint32_t kMaxOverrideBlockBytes = 1024;
// Value type of the message that sets the spawner's value word.
inline constexpr uint16_t kSpawnerValueType = 16;

// A burst: count runs, each at the transform the flags name (bit 0: identity with the 16 bytes at
// source as translation; bit 1: the 4x4 matrix at source), through the override block with bit 2
// (the translation at second) or bit 3 (the translation row of the matrix at second).
struct S_SPAWN_BURST {
    int32_t count = 0;
    uint32_t flags = 0;
    const float* source = nullptr;
    const float* second = nullptr;
};

// The number of instances a count expression asks for: trunc(count), plus one when a draw of the
// shared generator falls below its fraction, so the mean is the count. NaN, negative and zero
// counts give 0.
int32_t spawnCountFromExpression(float count);

// One run into the target element. Answers false when the target refused an instance (the run
// stops there).
bool runSpawner(uint8_t* spawner, const float parentMatrix[16], const float position[4], const float velocity[4],
                void* context, void* userData, float startAge);
// Message category 146: 1 reset, 5 burst (the value is the address of an S_SPAWN_BURST), 6 the
// value word from the value record whose address is the value (type 16 only).
void handleSpawnerMessage(uint8_t* spawner, uint32_t code, void* value);
void resetSpawner(uint8_t* spawner);
void spawnBurst(uint8_t* spawner, const S_SPAWN_BURST& request);
// One run with the override parameter block replaced by identity transforms carrying the
// translation; the block is put back byte for byte afterwards.
void spawnAtTransform(uint8_t* spawner, const float matrix[16], const float translation[4], void* context);
// The same with the parent's change per second given (null: no inherited velocity).
void spawnAtTransformWithRate(uint8_t* spawner, const float matrix[16], const float translation[4], void* context,
                              const float* rate);

// The rotation about an axis (normalised unless its squared length is within 1.2e-5 of 1) with
// the given sine and cosine; translation row 0, last element 1.
void axisAngleMatrix(float out[16], const float axis[3], float sine, float cosine);
// base + (next random % range) when range is nonzero, else base.
int32_t randomCount(int32_t base, int32_t range);

// Graphics emission requests into an element simulated on the graphics processor: links to the
// effect and the spawner, the count added (and passed along the element's chain), or the amount
// added as a float without chaining.
void requestGpuEmission(uint8_t* element, const void* effect, const uint8_t* spawner, int32_t count);
void requestGpuEmissionRate(uint8_t* element, const void* effect, const uint8_t* spawner, float amount);

} // namespace vxgl
