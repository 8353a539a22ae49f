// Spawner runs, bursts, the override-block run and the spawner messages.
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EffectSpawner.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectValue.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

constexpr float kSpawnIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kAxisUnitLow = 0.9999881f;
constexpr float kAxisUnitHigh = 1.0000119f;
constexpr uint32_t kTargetFlagNoInherit = 0x2;
constexpr float kNearZeroAngle = 1.1920929e-5f;

// Computes a times b for row vectors, so a is applied first. The result is built in a local array,
// which lets out be the same memory as an input; runSpawner relies on that.
void multiplyRows(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// Follows the link stored at the given offset and steps over the block head to the first program
// word. Null means the record has no such program, and each caller picks its own fallback.
const uint32_t* spawnerProgram(const uint8_t* spawner, uint32_t at) {
    const uint8_t* block = resolveLink(const_cast<uint8_t*>(spawner), at);
    return block != nullptr ? reinterpret_cast<const uint32_t*>(block + kExpressionBlockHead) : nullptr;
}

// Evaluates the vector program linked at `at`, with the position in vector register 0 when given.
void evalVectorAt(uint8_t* record, uint32_t at, const float* position, float out[4]) {
    // Zeroing first makes a missing program read as the zero vector.
    std::memset(out, 0, 16);
    const uint32_t* program = spawnerProgram(record, at);
    if (program == nullptr)
        return;
    float* registers = expressionRegisters();
    float kept[4];
    // The registers are shared between evaluations, so register 0 is saved here and put back at
    // the end; otherwise an enclosing evaluation would go on with this position. With a null
    // position the program sees whatever the register already held.
    std::memcpy(kept, registers, sizeof kept);
    if (position != nullptr)
        std::memcpy(registers, position, 16);
    ExprCursor cursor = program;
    float storage[4];
    // The result is copied out before the registers are restored, so it stays correct even if the
    // evaluator returns a pointer into them.
    std::memcpy(out, evalVector(cursor, record, storage), 16);
    std::memcpy(registers, kept, sizeof kept);
}

float evalScalarAt(uint8_t* record, uint32_t at) {
    const uint32_t* program = spawnerProgram(record, at);
    if (program == nullptr)
        return 0.0f;
    ExprCursor cursor = program;
    return evalScalar(cursor, record);
}

// Puts the run's scale word back to 1 and drops the context pointer, so neither carries over into
// the next run. spawnFrame writes its scale to this same word before a run.
void endSpawnerRun(uint8_t* spawner) {
    effectwords::storeFloat(spawner + kSpawnerRunDone, 1.0f);
    storePointer(spawner + kSpawnerContext, nullptr);
}

} // namespace

// Turns a fractional count into a whole one that is right on average: 2.25 gives 2, or 3 when the
// draw falls below 0.25. The negated comparison also sends NaN to zero. A count of zero or less
// takes no random number, while a whole count such as 3.0 still takes one.
int32_t spawnCountFromExpression(float count) {
    if (!(count > 0.0f))
        return 0;
    const int32_t whole = truncToInt32(count);
    const float draw = float(nextRandom()) / 65535.0f;
    const float fraction = count - float(whole);
    return draw < fraction && whole < INT32_MAX ? whole + 1 : whole;
}

// Performs one run: stores context and velocity in the record, evaluates the count, then asks the
// target for that many instances. It returns true if no attempt was refused, which includes a run
// with a count of zero. A missing target counts as a refusal for each instance.
bool runSpawner(uint8_t* spawner, const float parentMatrix[16], const float position[4], const float velocity[4],
                void* context, void* userData, float startAge) {
    // The count and shape programs are evaluated against this record, so context and velocity have
    // to be in place before either runs.
    storePointer(spawner + kSpawnerContext, context);
    std::memcpy(spawner + kSpawnerVelocity, velocity, 16);
    uint8_t* target = resolveLink(spawner, kSpawnerTarget);
    int32_t n = 0;
    if (const uint32_t* count = spawnerProgram(spawner, kSpawnerCount)) {
        ExprCursor cursor = count;
        n = spawnCountFromExpression(evalScalar(cursor, spawner));
    }
    // Every one of the n instances is tried, a refused one included, so the shape's draws of the
    // shared generator stay those of the count; only a long unbroken run of refusals (a target
    // that cannot grow or take any more) ends the run early, so that a huge count from the data
    // cannot keep the frame spinning.
    bool accepted = true;
    int32_t refusedInRow = 0;
    auto spawnOne = [&](const float* matrix, const float* at) {
        const bool made = target != nullptr && spawnInstance(target, uint64_t(uintptr_t(spawner)), uint64_t(uintptr_t(matrix)),
                                                             uint64_t(uintptr_t(at)), uint64_t(uintptr_t(userData)),
                                                             startAge) != nullptr;
        accepted = accepted && made;
        // Only refusals in a row count towards the limit; one success starts the count over. The
        // accepted flag, once false, stays false for the run.
        refusedInRow = made ? 0 : refusedInRow + 1;
        return refusedInRow < kSpawnRefusalsBeforeStop;
    };
    const uint32_t* shape = spawnerProgram(spawner, kSpawnerShape);
    if (shape != nullptr) {
        effectwords::store32(spawner + kSpawnerRunCount, n);
        for (int32_t i = 0; i < n; ++i) {
            // The index is written before each evaluation, so the shape program can place every
            // instance differently by reading index and count from the record.
            effectwords::store32(spawner + kSpawnerRunIndex, i);
            ExprCursor cursor = shape;
            float storage[16];
            float transform[16];
            std::memcpy(transform, evalMatrix(cursor, spawner, storage), sizeof transform);
            float at[4];
            // The shape's offset is turned and scaled by the parent's upper rows and added to the
            // given position, which takes the place of the parent's own translation. With an
            // offset of (1, 0, 0), a first parent row of (2, 0, 0) and x position 5, the instance
            // lands at x = 7. This must come before multiplyRows, which overwrites transform.
            for (int c = 0; c < 3; ++c)
                at[c] = transform[12] * parentMatrix[c] + transform[13] * parentMatrix[4 + c] +
                        transform[14] * parentMatrix[8 + c] + position[c];
            at[3] = position[3];
            multiplyRows(transform, parentMatrix, transform);
            if (!spawnOne(transform, at))
                break;
        }
    } else {
        for (int32_t i = 0; i < n; ++i)
            if (!spawnOne(parentMatrix, position))
                break;
    }
    endSpawnerRun(spawner);
    return accepted;
}

void resetSpawner(uint8_t* spawner) {
    const uint32_t flags = uint32_t(effectwords::load32(spawner + kSpawnerFlags));
    // The run state is cleared only on the first reset, from the velocity through the eight bytes
    // of the context pointer. Later resets leave it alone and only set the word below to 1.
    if ((flags & kSpawnerFlagWasReset) == 0) {
        effectwords::store32(spawner + kSpawnerFlags, int32_t(flags | kSpawnerFlagWasReset));
        std::memset(spawner + kSpawnerVelocity, 0, kSpawnerContext + 8 - kSpawnerVelocity);
    }
    // The linked records and the expression blocks keep nothing between evaluations here (the
    // interpreter reads only their program words), so they have no state to reset.
    effectwords::storeFloat(spawner + kSpawnerRunDone, 1.0f);
}

namespace {

// The parent's change-per-second matrix, 152 bytes into the record the context refers to.
const float* contextRate(void* context) {
    if (context == nullptr)
        return nullptr;
    const auto* record = static_cast<const uint8_t*>(loadPointer(static_cast<const uint8_t*>(context) + 152));
    return record != nullptr ? reinterpret_cast<const float*>(record + 152) : nullptr;
}

// One run with the override block replaced: its length word, 12 bytes, then identity transforms;
// the first is `first`. The verifier bounds the length by the buffer it is saved in.
void runWithOverride(uint8_t* spawner, const float matrix[16], const float first[16], void* context,
                     const float* rateSource) {
    uint8_t saved[kMaxOverrideBlockBytes];
    uint8_t* block = resolveLink(spawner, kSpawnerOverride);
    uint32_t length = 0;
    if (block != nullptr) {
        length = uint32_t(effectwords::load32(block));
        // The length counts from the start of the block, its own word included. The clamp keeps
        // both the save and the restore inside the buffer.
        if (length > kMaxOverrideBlockBytes)
            length = kMaxOverrideBlockBytes;
        std::memcpy(saved, block, length);
        if (length > 4)
            std::memset(block + 4, 0, length - 4);
        // Transforms start at byte 16 and take 64 bytes each, so a block of 144 bytes holds two,
        // at 16 and 80. A remainder too short for a whole transform stays zero.
        for (uint32_t at = 16; at + sizeof kSpawnIdentity <= length; at += sizeof kSpawnIdentity)
            std::memcpy(block + at, kSpawnIdentity, sizeof kSpawnIdentity);
        if (length >= 16 + sizeof kSpawnIdentity)
            std::memcpy(block + 16, first, sizeof kSpawnIdentity);
    }
    float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const uint8_t* target = resolveLink(spawner, kSpawnerTarget);
    const uint32_t flags = uint32_t(effectwords::load32(spawner + kSpawnerFlags));
    // Velocity is inherited only if the spawner asks for it, the target does not refuse it and a
    // rate matrix is available. In all other cases the run starts with zero velocity.
    if (target != nullptr && (elementFlags(target) & kTargetFlagNoInherit) == 0 && (flags & kSpawnerFlagInherit) != 0 &&
        rateSource != nullptr) {
        float rate[16];
        std::memcpy(rate, rateSource, sizeof rate);
        const float factor = effectwords::loadFloat(spawner + kSpawnerInherit);
        // The matrix's translation row goes through the rate matrix, which gives the parent's
        // speed at that point, and the spawner's factor scales it.
        for (int c = 0; c < 3; ++c)
            velocity[c] = (matrix[12] * rate[c] + matrix[13] * rate[4 + c] + matrix[14] * rate[8 + c] +
                           matrix[15] * rate[12 + c]) *
                          factor;
    }
    runSpawner(spawner, matrix, matrix + 12, velocity, context, nullptr, 0.0f);
    // The block belongs to the spawner's data, so its old bytes return once the run is over and
    // the override affects this run alone.
    if (block != nullptr)
        std::memcpy(block, saved, length);
}

} // namespace

// The first override transform is an identity with only its last row replaced, so the translation
// needs four floats. spawnAtMatrix hands over a full matrix instead.
void spawnAtTransformWithRate(uint8_t* spawner, const float matrix[16], const float translation[4], void* context,
                              const float* rateSource) {
    float first[16];
    std::memcpy(first, kSpawnIdentity, sizeof first);
    std::memcpy(first + 12, translation, 16);
    runWithOverride(spawner, matrix, first, context, rateSource);
}

void spawnAtTransform(uint8_t* spawner, const float matrix[16], const float translation[4], void* context) {
    spawnAtTransformWithRate(spawner, matrix, translation, context, contextRate(context));
}

void spawnAtMatrix(uint8_t* spawner, const float matrix[16], const float source[16], void* context) {
    float first[16];
    std::memcpy(first, source, sizeof first);
    runWithOverride(spawner, matrix, first, context, contextRate(context));
}

// Repeats a run request.count times at one placement. Bit 1 reads the source as a full matrix and
// bit 0 alone as a four-float translation; with neither set nothing happens, and a null source
// leaves the identity. A count of zero or less makes no runs.
void spawnBurst(uint8_t* spawner, const S_SPAWN_BURST& request) {
    if ((request.flags & 3) == 0)
        return;
    float matrix[16];
    std::memcpy(matrix, kSpawnIdentity, sizeof matrix);
    if (request.source != nullptr) {
        if ((request.flags & 2) != 0)
            std::memcpy(matrix, request.source, sizeof matrix);
        else
            std::memcpy(matrix + 12, request.source, 16);
    }
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < request.count; ++i) {
        // Bits 2 and 3 choose how the second pointer is read: as a translation, or as a matrix of
        // which only the last row is used. Bit 2 wins when both are set. Both forms need the
        // pointer, so null ends the burst before its first run.
        if ((request.flags & 4) != 0) {
            if (request.second == nullptr)
                return;
            spawnAtTransform(spawner, matrix, request.second, nullptr);
        } else if ((request.flags & 8) != 0) {
            if (request.second == nullptr)
                return;
            spawnAtTransform(spawner, matrix, request.second + 12, nullptr);
        } else {
            // A refused run does not end the burst: the later runs make their own draws.
            runSpawner(spawner, matrix, matrix + 12, zero, nullptr, nullptr, 0.0f);
        }
    }
}

// Reads a scalar program as value and range by its first word. A constant has range 0, a random
// program gives both numbers, and a field program sets only the variable mark. Other programs
// return false and leave the output untouched.
bool readRangeParameter(const uint32_t* program, S_RANGE_PARAMETER* out) {
    if (program == nullptr)
        return false;
    switch (int32_t(program[0])) {
    case SCALAR_CONST:
        *out = {std::bit_cast<float>(program[1]), 0.0f, 0};
        return true;
    case SCALAR_RANDOM:
        *out = {std::bit_cast<float>(program[1]), std::bit_cast<float>(program[2]), 0};
        return true;
    case SCALAR_FIELD:
        *out = {0.0f, 0.0f, 1};
        return true;
    default:
        return false;
    }
}

// Changes operands in place and never the kind of program, since a constant has only one operand
// word here. It therefore refuses a nonzero range, and field programs cannot be written at all.
bool writeRangeParameter(uint32_t* program, float value, float range) {
    if (program == nullptr)
        return false;
    switch (int32_t(program[0])) {
    case SCALAR_CONST:
        if (range != 0.0f)
            return false;
        program[1] = std::bit_cast<uint32_t>(value);
        return true;
    case SCALAR_RANDOM:
        program[1] = std::bit_cast<uint32_t>(value);
        program[2] = std::bit_cast<uint32_t>(range);
        return true;
    default:
        return false;
    }
}

namespace {

// The 16 floats of a constant shape program, or null when the shape is anything else.
float* constantShape(uint8_t* spawner) {
    uint8_t* block = resolveLink(spawner, kSpawnerShape);
    if (block == nullptr)
        return nullptr;
    uint8_t* program = block + kExpressionBlockHead;
    if (effectwords::load32(program) != MATRIX_CONST)
        return nullptr;
    // The second program word is a byte distance measured from that word itself. A distance of 4
    // puts the floats right behind it, 8 bytes into the program.
    return reinterpret_cast<float*>(program + 4 + effectwords::load32(program + 4));
}

uint32_t* rangeProgram(uint8_t* spawner, uint32_t at) {
    uint8_t* block = resolveLink(spawner, at);
    return block != nullptr ? reinterpret_cast<uint32_t*>(block + kExpressionBlockHead) : nullptr;
}

} // namespace

// Replaces the four mode bits and keeps the other flags: 0x35 with mode 2 becomes 0x32. A constant
// shape is overwritten, with the identity when none is given, while a computed shape stays as it
// is. Range results are not checked, so a range that a program cannot hold leaves that program
// unchanged.
void setSpawnerParameters(uint8_t* spawner, const S_SPAWNER_PARAMETERS& parameters) {
    const uint32_t flags = effectwords::loadU32(spawner + kSpawnerFlags);
    effectwords::store32(spawner + kSpawnerFlags, int32_t((flags & ~0xFu) | (parameters.mode & 0xFu)));
    if (float* shape = constantShape(spawner))
        std::memcpy(shape, parameters.shapeSet != 0 ? parameters.shape : kSpawnIdentity, 64);
    for (int i = 0; i < 6; ++i) {
        const S_SPAWNER_RANGE& range = parameters.ranges[i];
        if (range.enable != 0)
            writeRangeParameter(rangeProgram(spawner, kSpawnerRangeOffsets[i]), range.value, range.range);
    }
}

void getSpawnerParameters(uint8_t* spawner, S_SPAWNER_PARAMETERS* parameters) {
    parameters->mode = effectwords::loadU32(spawner + kSpawnerFlags) & 0xFu;
    const float* shape = constantShape(spawner);
    parameters->shapeSet = shape != nullptr ? 1 : 0;
    std::memcpy(parameters->shape, shape != nullptr ? shape : kSpawnIdentity, 64);
    for (int i = 0; i < 6; ++i) {
        S_RANGE_PARAMETER read;
        // A missing program or one of another kind is reported as zeros, so the caller does not
        // get uninitialised values.
        if (!readRangeParameter(rangeProgram(spawner, kSpawnerRangeOffsets[i]), &read))
            read = {};
        parameters->ranges[i] = {uint8_t(read.variable != 0 ? 1 : 0), read.value, read.range};
    }
}

// The value points to an eight-byte word that in turn holds the address of the request, hence the
// two steps. A null value gives word 0, which the cases that need a request ignore. Only the low
// byte of the code counts, so 0x105 is handled as 5.
void handleSpawnerMessage(uint8_t* spawner, uint32_t code, void* value) {
    uint64_t word = 0;
    if (value != nullptr)
        std::memcpy(&word, value, 8);
    switch (code & 0xFF) {
    case 1:
        resetSpawner(spawner);
        break;
    case 5:
        if (word != 0)
            spawnBurst(spawner, *reinterpret_cast<const S_SPAWN_BURST*>(uintptr_t(word)));
        break;
    case 6:
        // The value is taken only if its type matches. Storing it also zeroes the cleared mark, so
        // the two words change together.
        if (auto* record = reinterpret_cast<S_EFFECT_VALUE*>(uintptr_t(word)); record != nullptr &&
                                                                             record->type == kSpawnerValueType) {
            const uint32_t v = readUint32(*record, nullptr);
            effectwords::store32(spawner + kSpawnerValue, int32_t(v));
            effectwords::store32(spawner + kSpawnerValueCleared, 0);
        }
        break;
    case 14:
        if (word != 0)
            setSpawnerParameters(spawner, *reinterpret_cast<const S_SPAWNER_PARAMETERS*>(uintptr_t(word)));
        break;
    case 15:
        if (word != 0)
            getSpawnerParameters(spawner, reinterpret_cast<S_SPAWNER_PARAMETERS*>(uintptr_t(word)));
        break;
    default:
        break;
    }
}

// Takes sine and cosine instead of the angle, and lays the matrix out for row vectors: around z
// with s = 1 and c = 0, the first row is (0, 1, 0), so x turns into y. The axis is normalised only
// when its squared length leaves a narrow band around 1, and a zero axis skips the division.
void axisAngleMatrix(float out[16], const float axis[3], float s, float c) {
    float n[3] = {axis[0], axis[1], axis[2]};
    const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if ((squared < kAxisUnitLow || squared > kAxisUnitHigh) && squared > 0.0f) {
        const float length = std::sqrt(squared);
        for (float& v : n)
            v /= length;
    }
    const float t = 1.0f - c;
    const float x = n[0], y = n[1], z = n[2];
    const float m[16] = {x * x * t + c,     x * y * t + z * s, x * z * t - y * s, 0.0f,
                         x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0.0f,
                         x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0.0f,
                         0.0f,              0.0f,              0.0f,              1.0f};
    std::memcpy(out, m, sizeof m);
}

// Draws from base up to base + range - 1 for a positive range: base 5 and range 3 give 5, 6 or 7.
// A range of zero takes no random number, which also avoids a modulo by zero. The sum is formed in
// 64 bits and capped at the largest int32_t.
int32_t randomCount(int32_t base, int32_t range) {
    if (range == 0)
        return base;
    const int64_t n = int64_t(base) + int64_t(nextRandom() % uint32_t(range));
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

int32_t randomCountAt(const uint8_t* record, uint32_t at) {
    return randomCount(effectwords::load32(record + at), effectwords::load32(record + at + 4));
}

// Adds the owner's count to the stored base before the draw. The sum is held within int32_t at
// both ends, so a large count cannot wrap round to a negative one.
int32_t randomCountAfter(const uint8_t* record, uint32_t at, int32_t ownerCount) {
    const int64_t base = int64_t(effectwords::load32(record + at)) + ownerCount;
    const int32_t held = base > INT32_MAX ? INT32_MAX : base < INT32_MIN ? INT32_MIN : int32_t(base);
    return randomCount(held, effectwords::load32(record + at + 4));
}

void transformByRecordMatrix(const uint8_t* record, const float v[4], float out[4]) {
    float m[16];
    std::memcpy(m, record + kRecordTransform, sizeof m);
    // The result is gathered locally because out may be the same array as v, whose four components
    // are needed for each column.
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
    std::memcpy(out, r, sizeof r);
}

// Spawns from a moving parent: builds the basis from the frame and the spawner's low four flag
// bits, derives the inherited velocity from the sample point and the motion change, then makes one
// run at the start position. Here the velocity has four components, while runWithOverride fills
// three.
bool spawnFrame(uint8_t* spawner, const float start[4], const float sample[4], const float frame[16],
                const uint8_t* parentElement, uint8_t* parent, uint8_t* parentFrame, const float motionChange[16],
                float startAge) {
    const uint32_t spawnerFlags = effectwords::loadU32(spawner + kSpawnerFlags);
    float basis[16];
    spawnFrameBasis(frame, sample, frame + 12, spawnerFlags & 0xF, basis);
    float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const uint8_t* target = resolveLink(spawner, kSpawnerTarget);
    if (target != nullptr && (spawnerFlags & kSpawnerFlagInherit) != 0 &&
        (elementFlags(target) & kTargetFlagNoInherit) == 0) {
        const float factor = effectwords::loadFloat(spawner + kSpawnerInherit);
        for (int c = 0; c < 4; ++c)
            velocity[c] = (sample[0] * motionChange[c] + sample[1] * motionChange[4 + c] +
                           sample[2] * motionChange[8 + c] + sample[3] * motionChange[12 + c]) *
                          factor;
    }
    // The scale is 1 unless the parent has a spawn-scale attribute; a negative offset means it has
    // none.
    float scale = 1.0f;
    if (parentElement != nullptr && parent != nullptr) {
        const int32_t at = attributeOffset(parentElement, kAttributeSpawnScale);
        if (at >= 0)
            scale = effectwords::loadFloat(parent + at);
    }
    // This must be written before the run, because readPlacedPosition takes its scale from this
    // word. The end of the run sets it back to 1.
    effectwords::storeFloat(spawner + kSpawnerRunDone, scale);
    // The parent's frame block is the parent locator of the set-up steps: the child counts itself
    // in it and follows its transform.
    return runSpawner(spawner, basis, start, velocity, parent, parentFrame, startAge);
}

void expressionRotation(uint8_t* record, float out[16], const float position[4]) {
    const float angle = evalScalarAt(record, kRotationAngle);
    // Written as a negated comparison so that a NaN angle also gives the identity, as does a
    // missing angle program, which evaluates to 0.
    if (!(std::fabs(angle) > kNearZeroAngle)) {
        std::memcpy(out, kSpawnIdentity, sizeof kSpawnIdentity);
        return;
    }
    float axis[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    // The check keeps the default z axis. evalVectorAt zeroes its output first, so calling it
    // without a program would replace the default with a zero axis.
    if (spawnerProgram(record, kRotationAxis) != nullptr)
        evalVectorAt(record, kRotationAxis, position, axis);
    axisAngleMatrix(out, axis, std::sin(angle), std::cos(angle));
}

namespace {

// The template argument is the byte offset of the program's link in the record. Each offset thus
// gets its own plain function, which is what the table below needs for its entries.
template <uint32_t At>
void readPlacedVector(uint8_t* record, const float position[4], float out[4]) {
    evalVectorAt(record, At, position, out);
}

// Passes no position on, so the program finds register 0 as the caller left it.
template <uint32_t At>
void readFreeVector(uint8_t* record, const float*, float out[4]) {
    evalVectorAt(record, At, nullptr, out);
}

void readOne(uint8_t*, const float*, float out[4]) {
    out[0] = 1.0f;
    out[1] = out[2] = out[3] = 0.0f;
}

} // namespace

// Pairs each reader with a parameter number: number 40 runs the program linked at byte 52 with the
// position supplied. Lookup goes by number, so the order of entries has no meaning.
const S_PARTICLE_PARAMETER_ENTRY kParticleParameterTable[kParticleParameterCount] = {
    {readPlacedVector<52>, 40}, {readFreeVector<64>, 28},  {readPlacedVector<68>, 4},   {readPlacedVector<72>, 29},
    {readPlacedVector<80>, 30}, {readPlacedVector<84>, 31}, {readPlacedVector<88>, 32}, {readFreeVector<92>, 36},
    {readFreeVector<96>, 37},   {readFreeVector<100>, 38},  {readFreeVector<104>, 39},  {readOne, 41},
};

// Returns null for a number not in the table, which the caller has to check before calling the
// reader.
ExpressionParameterReader findParameterReader(int32_t number) {
    for (const S_PARTICLE_PARAMETER_ENTRY& entry : kParticleParameterTable)
        if (entry.number == number)
            return entry.reader;
    return nullptr;
}

void readScalarParameter(uint8_t* record, const float*, float out[4]) {
    out[0] = evalScalarAt(record, 76);
    out[1] = out[2] = out[3] = 0.0f;
}

// A missing scale program evaluates to 0, so the result is then the zero vector and not the
// unscaled one. readDirectionParameter reads the same vector without a scale.
void readScaledVectorParameter(uint8_t* record, const float position[4], float out[4]) {
    evalVectorAt(record, 56, position, out);
    const float scale = evalScalarAt(record, 60);
    for (int c = 0; c < 4; ++c)
        out[c] *= scale;
}

void readDirectionParameter(uint8_t* record, const float position[4], float out[4]) {
    evalVectorAt(record, 56, position, out);
}

bool hasExpressionParameter(const uint8_t* record, uint32_t at) { return spawnerProgram(record, at) != nullptr; }

// Turns the vector by the matrix, multiplies it by the run's scale and then adds the offset stored
// at byte 128, which is not scaled. With an identity matrix, vector x = 1, scale 2 and offset 5,
// the result is 7.
void readPlacedPosition(uint8_t* record, const float position[4], const float matrix[16], float out[4]) {
    float v[4];
    evalVectorAt(record, 44, position, v);
    const float scale = effectwords::loadFloat(record + kSpawnerRunDone);
    for (int c = 0; c < 3; ++c)
        out[c] = (v[0] * matrix[c] + v[1] * matrix[4 + c] + v[2] * matrix[8 + c]) * scale +
                 effectwords::loadFloat(record + 128 + 4 * c);
    out[3] = 0.0f;
}

namespace {

// A self-relative link from `at` to `to`, 0 for null or a distance a link cannot hold.
int32_t emissionLinkTo(const uint8_t* at, const void* to) {
    if (to == nullptr)
        return 0;
    const int64_t distance = static_cast<const uint8_t*>(to) - at;
    return distance >= INT32_MIN && distance <= INT32_MAX ? int32_t(distance) : 0;
}

void setEmissionSources(uint8_t* element, const void* effect, const uint8_t* spawner) {
    // A link is relative to the address of its own field, so the same target needs a different
    // number in every element. That is why the chain walk below works the links out again instead
    // of copying them.
    effectwords::store32(element + kElementEmissionEffect, emissionLinkTo(element + kElementEmissionEffect, effect));
    effectwords::store32(element + kElementEmissionSpawner, emissionLinkTo(element + kElementEmissionSpawner, spawner));
}

} // namespace

// Adds the count to the element and to each element chained behind it, on top of what is already
// pending there.
void requestGpuEmission(uint8_t* element, const void* effect, const uint8_t* spawner, int32_t count) {
    // The verifier keeps chains acyclic; the depth bound only guards a chain built at run time.
    for (int depth = 0; element != nullptr && depth < 64; ++depth) {
        setEmissionSources(element, effect, spawner);
        effectwords::store32(element + kElementEmissionNew, effectwords::load32(element + kElementEmissionNew) + count);
        uint8_t* chained = resolveLink(element, kElementChain);
        // The emission word is handed down one link at a time, so the first element's word reaches
        // the whole chain that is walked.
        if (chained != nullptr)
            std::memcpy(chained + kElementEmissionWord, element + kElementEmissionWord, 4);
        element = chained;
    }
}

// Adds a fractional amount to this element only and does not follow the chain. The pending field
// is read and written as a float here but as an integer in requestGpuEmission, so one element must
// not get both kinds of request while an amount is pending.
void requestGpuEmissionRate(uint8_t* element, const void* effect, const uint8_t* spawner, float amount) {
    setEmissionSources(element, effect, spawner);
    effectwords::storeFloat(element + kElementEmissionNew, effectwords::loadFloat(element + kElementEmissionNew) + amount);
}

} // namespace vxgl
