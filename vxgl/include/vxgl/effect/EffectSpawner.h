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
// The start cell and the index offset the spawner gives the draw records of its instances: each
// a base plus a random value below a range (no draw from the generator for a range of 0).
inline constexpr uint32_t kSpawnerStartCellBase = 16;  // u16
inline constexpr uint32_t kSpawnerStartCellRange = 18; // u16
inline constexpr uint32_t kSpawnerIndexBase = 20;      // i16
inline constexpr uint32_t kSpawnerIndexRange = 22;     // u16
inline constexpr uint32_t kSpawnerTarget = 32;
inline constexpr uint32_t kSpawnerCount = 36;
inline constexpr uint32_t kSpawnerShape = 40;
inline constexpr uint32_t kSpawnerOverride = 44;
// Further range parameters: the count at 36 and these five make the six of the parameter messages.
inline constexpr uint32_t kSpawnerRangeB = 52;
inline constexpr uint32_t kSpawnerRangeC = 60;
inline constexpr uint32_t kSpawnerRangeD = 68;
inline constexpr uint32_t kSpawnerRangeE = 72;
inline constexpr uint32_t kSpawnerRangeF = 76;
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

// The (value, range, variable) form of a simple scalar program: a constant gives (value, 0), a
// random range value + range x [-1, 1] gives (value, range), a read of a field of the record is a
// variable (value and range 0).
struct S_RANGE_PARAMETER {
    float value = 0.0f;
    float range = 0.0f;
    uint32_t variable = 0;
};
// False (out untouched) for any other program.
bool readRangeParameter(const uint32_t* program, S_RANGE_PARAMETER* out);
// Stores the value into a constant, or the value and range into a random range. A constant cannot
// take a nonzero range in place and a variable has neither: false, the program unchanged.
bool writeRangeParameter(uint32_t* program, float value, float range);

// The record of the parameter messages 14 (set) and 15 (get), whose value is its address. The six
// range parameters are the programs at 36 (the count), 52, 60, 68, 76 and 72, in that order.
struct S_SPAWNER_RANGE {
    uint8_t enable = 0;   // set: write this parameter (14); a variable reference (15)
    float value = 0.0f;
    float range = 0.0f;
};
struct S_SPAWNER_PARAMETERS {
    uint32_t mode = 0;   // the orientation mode, the low 4 flag bits
    uint32_t shapeSet = 0;   // 14: take shape (else identity); 15: 1 when a constant shape exists
    float shape[16] = {};
    S_SPAWNER_RANGE ranges[6];
};
inline constexpr uint32_t kSpawnerRangeOffsets[6] = {kSpawnerCount, kSpawnerRangeB, kSpawnerRangeC,
                                                     kSpawnerRangeD, kSpawnerRangeF, kSpawnerRangeE};
void setSpawnerParameters(uint8_t* spawner, const S_SPAWNER_PARAMETERS& parameters);
void getSpawnerParameters(uint8_t* spawner, S_SPAWNER_PARAMETERS* parameters);

// The number of instances a count expression asks for: trunc(count), plus one when a draw of the
// shared generator falls below its fraction, so the mean is the count. NaN, negative and zero
// counts give 0.
int32_t spawnCountFromExpression(float count);

// Refusals in a row after which a run (or a container emitter's step) gives up: the instances
// and points before them are all tried.
inline constexpr int32_t kSpawnRefusalsBeforeStop = 4096;
// One run into the target element: every instance of the count is tried, past refused ones
// (a run ends early only after 4096 refusals in a row). Answers false when the target refused
// any instance.
bool runSpawner(uint8_t* spawner, const float parentMatrix[16], const float position[4], const float velocity[4],
                void* context, void* userData, float startAge);
// Message category 146: 1 reset, 5 burst (the value is the address of an S_SPAWN_BURST), 6 the
// value word from the value record whose address is the value (type 16 only), 14 and 15 set and
// get the parameters (the value is the address of an S_SPAWNER_PARAMETERS).
void handleSpawnerMessage(uint8_t* spawner, uint32_t code, void* value);
void resetSpawner(uint8_t* spawner);
void spawnBurst(uint8_t* spawner, const S_SPAWN_BURST& request);
// One run with the override parameter block replaced by identity transforms carrying the
// translation; the block is put back byte for byte afterwards.
void spawnAtTransform(uint8_t* spawner, const float matrix[16], const float translation[4], void* context);
// The same with the parent's change per second given (null: no inherited velocity).
void spawnAtTransformWithRate(uint8_t* spawner, const float matrix[16], const float translation[4], void* context,
                              const float* rate);

// One run with the override block's first transform replaced by the 4x4 matrix at source (the
// others identity); put back byte for byte afterwards.
void spawnAtMatrix(uint8_t* spawner, const float matrix[16], const float source[16], void* context);

// The size attribute of a container instance that scales its children's runs.
inline constexpr int32_t kAttributeSpawnScale = 33;
// The start of a child spawned by a container emitter for its sample point: the emitter frame's
// basis turned by the spawner's orientation mode (spawnFrameBasis); the inherited velocity, the
// sample through the parent's change per second times the inherit factor, when the spawner
// inherits and the target does not keep its sample point; the parent's size as the run's scale
// (the float at 124, 1 when the parent has none, put back to 1 by the run); then the run from
// start with the parent as context and its frame block (the owner record its children refer to)
// as user data. False when the target refused.
bool spawnFrame(uint8_t* spawner, const float start[4], const float sample[4], const float frame[16],
                const uint8_t* parentElement, uint8_t* parent, uint8_t* parentFrame, const float motionChange[16],
                float startAge);

// A rotation from a record laid out like a spawner: the angle is the scalar program linked at 52;
// at most 1.2e-5 in size it gives the identity, otherwise the rotation about the axis the vector
// program linked at 48 answers (it sees the position in vector register 0; no program: the z
// axis).
inline constexpr uint32_t kRotationAxis = 48;
inline constexpr uint32_t kRotationAngle = 52;
void expressionRotation(uint8_t* record, float out[16], const float position[4]);

// The rotation about an axis (normalised unless its squared length is within 1.2e-5 of 1) with
// the given sine and cosine; translation row 0, last element 1.
void axisAngleMatrix(float out[16], const float axis[3], float sine, float cosine);
// base + (next random % range) when range is nonzero, else base; held inside the int32 range.
int32_t randomCount(int32_t base, int32_t range);
// randomCount with (base, range) read as two int32 at the record's offset `at`; the second adds
// the owner record's count to the base first, held inside the int32 range.
int32_t randomCountAt(const uint8_t* record, uint32_t at);
int32_t randomCountAfter(const uint8_t* record, uint32_t at, int32_t ownerCount);
// v (a row vector) through the 4x4 matrix kept at the record's offset 304.
inline constexpr uint32_t kRecordTransform = 304;
void transformByRecordMatrix(const uint8_t* record, const float v[4], float out[4]);

// Expression parameters of records laid out like spawners (programs behind self-relative links,
// evaluated against the record): each reader writes four floats. Readers of a position-dependent
// vector give the position to the program in vector register 0 (put back afterwards); scalar
// readers answer in out[0] (the rest 0). A missing program reads as zeros.
using ExpressionParameterReader = void (*)(uint8_t* record, const float position[4], float out[4]);
struct S_PARTICLE_PARAMETER_ENTRY {
    ExpressionParameterReader reader;
    int32_t number;
};
// The table the particle effect looks its parameters up in, by parameter number.
inline constexpr int32_t kParticleParameterCount = 12;
extern const S_PARTICLE_PARAMETER_ENTRY kParticleParameterTable[kParticleParameterCount];
// The reader of a parameter number, or null. Number 41 always reads 1.
ExpressionParameterReader findParameterReader(int32_t number);
// Readers called directly: the scalar at 76, and the vector at 56 scaled by the scalar at 60.
void readScalarParameter(uint8_t* record, const float position[4], float out[4]);
void readScaledVectorParameter(uint8_t* record, const float position[4], float out[4]);
// The vector program at 56 alone (with the position): the direction the scaled reader scales.
void readDirectionParameter(uint8_t* record, const float position[4], float out[4]);
// Whether the record links a program at `at` (the readers read zeros for one it lacks).
bool hasExpressionParameter(const uint8_t* record, uint32_t at);
// The vector program at 44 (with the position) turned by the 3x3 part of matrix, multiplied by
// the float at 124, moved by the floats at 128 to 136; w 0.
void readPlacedPosition(uint8_t* record, const float position[4], const float matrix[16], float out[4]);

// Graphics emission requests into an element simulated on the graphics processor: links to the
// effect and the spawner, the count added (and passed along the element's chain), or the amount
// added as a float without chaining.
void requestGpuEmission(uint8_t* element, const void* effect, const uint8_t* spawner, int32_t count);
void requestGpuEmissionRate(uint8_t* element, const void* effect, const uint8_t* spawner, float amount);

} // namespace vxgl
