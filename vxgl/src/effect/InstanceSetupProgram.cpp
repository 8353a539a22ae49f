// The instance set-up program: its two passes and the steps' sub-tables.
#include "vxgl/effect/InstanceSetupProgram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "vxgl/effect/CellAnimation.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"

namespace vxgl {

namespace {

// Runs a counted list of steps that fills a new effect instance's record from its spawner, spawn
// matrix, spawn position and parent locator, and later derives parts of that record again. The
// set-up pass takes the steps forwards with those inputs in a SetupContext; the finishing pass
// takes them backwards with just the node and the instance, reading the parent out of the record.
// Steps find attribute fields by id through the node's offsets and skip those the element lacks.
// Generator values come through the table this pointer selects, or the spawner's own functions
// while it is null.
std::atomic<const S_SETUP_GENERATOR_OPS*> g_generatorOps{nullptr};

// These are field ids, not byte offsets: attributeOffset turns an id into a place in the record
// separately for each node. Some ids start a run that code reaches by adding to them: SF_RED + 0
// to 3 are the colour channels, SF_SIZE + 0 to 2 the sizes, and SF_PARENT_SIZE + 1 the second
// parent size.
enum SetupField : int32_t {
    SF_COLOUR = 1,
    SF_WORLD = 5,
    SF_POSITION = 6,
    SF_LOCAL = 7,
    SF_LOCAL_POSITION = 9,
    SF_DIRECTION = 10,
    SF_VELOCITY = 11,
    SF_SPAWN = 12,
    SF_PARAMETER_VECTOR = 14,
    SF_PIVOT = 15,
    SF_AREA_VECTOR = 16,
    SF_PARENT_ROTATION = 18,
    SF_PARENT = 27,
    SF_AREA_SCALAR = 28,
    SF_SIZE = 33,
    SF_RED = 36,
    SF_PARENT_SIZE = 61,
};

// The spawn context of one set-up pass; the finishing pass has only the parent.
struct SetupContext {
    uint8_t* generator = nullptr;
    // The defaults matter for steps run as actions: a spawn that hands over no matrix or no
    // position keeps the identity and the point (0, 0, 0, 1), where w 1 lets a matrix's
    // translation act on the position.
    Matrix4 spawnMatrix = Matrix4::identity();
    Vector4 spawnPosition{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t* parent = nullptr;
};

// --- The spawner's values ---

// Parameter roles 0 to 7 read the parameters of these numbers.
constexpr int32_t kParameterNumbers[8] = {4, 28, 29, 30, 40, 41, 31, 32};
constexpr uint32_t kColourPrograms[4] = {92, 96, 100, 104};

// Evaluates a parameter at the given position and keeps the first of the reader's four floats. A
// number without a reader gives 0, so callers need no check of their own.
float readParameterX(uint8_t* g, int32_t number, const Vector4& position) {
    const ExpressionParameterReader reader = findParameterReader(number);
    if (reader == nullptr)
        return 0.0f;
    const float at[4] = {position[0], position[1], position[2], position[3]};
    float out[4];
    reader(g, at, out);
    return out[0];
}

// Without a spawner the scale is 1, the neutral factor, whereas the other numeric readers, apart
// from the colour one, fall back to 0.
float spawnerScale(uint8_t* g) { return g != nullptr ? effectwords::loadFloat(g + kSpawnerRunDone) : 1.0f; }
float spawnerArea(uint8_t* g, const Vector4& position) {
    return g != nullptr ? readParameterX(g, 28, position) : 0.0f;
}
float spawnerParameter(uint8_t* g, int32_t role, const Vector4& position) {
    if (g == nullptr || role < 0 || role > 7)
        return 0.0f;
    return readParameterX(g, kParameterNumbers[role], position);
}
// A spawner without a colour program leaves the stored colour as it is.
float spawnerColour(uint8_t* g, int32_t channel, const Vector4& position) {
    // The factor 1 also covers a missing spawner and a channel outside 0 to 3. drawColour and
    // scaledColourWord multiply by it, so 1 leaves the stored byte alone; setupColourExpression
    // stores it directly, so there the field becomes 1.
    if (g == nullptr || channel < 0 || channel > 3 || !hasExpressionParameter(g, kColourPrograms[channel]))
        return 1.0f;
    return readParameterX(g, 36 + channel, position);
}
Vector4 spawnerDirection(uint8_t* g, const Vector4& position) {
    if (g == nullptr)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const float at[4] = {position[0], position[1], position[2], position[3]};
    float out[4];
    readDirectionParameter(g, at, out);
    return Vector4(out[0], out[1], out[2], out[3]);
}
Vector4 spawnerVelocity(uint8_t* g, const Vector4& position) {
    if (g == nullptr)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const float at[4] = {position[0], position[1], position[2], position[3]};
    float out[4];
    readScaledVectorParameter(g, at, out);
    // The spawner's own three velocity floats are added after the parameter has been read, so the
    // reader's scaling does not reach them. The w component stays what the reader gave.
    for (int c = 0; c < 3; ++c)
        out[c] += effectwords::loadFloat(g + kSpawnerVelocity + 4 * c);
    return Vector4(out[0], out[1], out[2], out[3]);
}
Matrix4 spawnerMatrix(uint8_t*) { return Matrix4::identity(); }
// The result depends on randomCount, so a second call may give another cell. Set-up therefore asks
// once and keeps the answer in the cell state, which the finishing pass reads instead of drawing
// again.
uint32_t spawnerStartCell(uint8_t* g) {
    if (g == nullptr)
        return 0;
    uint16_t base, range;
    std::memcpy(&base, g + kSpawnerStartCellBase, 2);
    std::memcpy(&range, g + kSpawnerStartCellRange, 2);
    return uint32_t(randomCount(base, range));
}
int32_t spawnerIndexOffset(uint8_t* g) {
    if (g == nullptr)
        return 0;
    // The base is signed and the range unsigned, so the offset can be negative; copyDrawHeader
    // adds it modulo 65536.
    int16_t base;
    uint16_t range;
    std::memcpy(&base, g + kSpawnerIndexBase, 2);
    std::memcpy(&range, g + kSpawnerIndexRange, 2);
    return randomCount(base, range);
}

// The order of the entries must follow the members of S_SETUP_GENERATOR_OPS, because the
// initialiser is positional.
const S_SETUP_GENERATOR_OPS kSpawnerOps = {spawnerScale,     spawnerArea,   spawnerParameter,
                                           spawnerColour,    spawnerDirection, spawnerVelocity,
                                           spawnerMatrix,    spawnerStartCell, spawnerIndexOffset};

// The acquire load pairs with the release store in setSetupGeneratorOps, so a table filled in
// before it is installed is seen complete here. The pointer is loaded again for each value, so a
// change during a pass takes effect from the next value on. The entries are called without a null
// check, so an installed table must supply the ones its steps use.
const S_SETUP_GENERATOR_OPS& generatorOps() {
    const S_SETUP_GENERATOR_OPS* ops = g_generatorOps.load(std::memory_order_acquire);
    return ops != nullptr ? *ops : kSpawnerOps;
}

float genScale(const SetupContext& c) { return generatorOps().scale(c.generator); }
float genArea(const SetupContext& c) { return generatorOps().area(c.generator, c.spawnPosition); }
float genParameter(const SetupContext& c, int32_t role) {
    return generatorOps().parameter(c.generator, role, c.spawnPosition);
}
float genColour(const SetupContext& c, int32_t channel) {
    return generatorOps().colour(c.generator, channel, c.spawnPosition);
}
Vector4 genDirection(const SetupContext& c) { return generatorOps().direction(c.generator, c.spawnPosition); }
Vector4 genVelocity(const SetupContext& c) { return generatorOps().velocity(c.generator, c.spawnPosition); }
Matrix4 genMatrix(const SetupContext& c) { return generatorOps().matrix(c.generator); }

// Returns null when the element has no such field, and the steps rely on that to leave out work.
// Offset 0 is a valid place, hence the test for a negative value.
uint8_t* setupField(uint8_t* node, uint8_t* instance, int32_t id) {
    const int32_t offset = attributeOffset(node, id);
    return offset >= 0 ? instance + offset : nullptr;
}
// The stored initial value of a field in the node's parameter block.
const uint8_t* storedField(uint8_t* node, int32_t id) {
    const int32_t offset = attributeOffset(node, id);
    uint8_t* parameters = elementParameters(node);
    return offset >= 0 && parameters != nullptr ? parameters + offset : nullptr;
}

// The record is raw bytes at offsets chosen per element, so these helpers go through memcpy and
// ask for no alignment.
Matrix4 setupLoadMatrix(const uint8_t* at) {
    Matrix4 m;
    std::memcpy(m.raw(), at, 64);
    return m;
}
void setupStoreMatrix(uint8_t* at, const Matrix4& m) { std::memcpy(at, m.raw(), 64); }
Vector4 setupLoadVector(const uint8_t* at) {
    Vector4 v;
    std::memcpy(&v, at, 16);
    return v;
}
void setupStoreVector(uint8_t* at, const Vector4& v) { std::memcpy(at, &v, 16); }
float setupLoadFloat(const uint8_t* at) {
    float f;
    std::memcpy(&f, at, 4);
    return f;
}
void setupStoreFloat(uint8_t* at, float f) { std::memcpy(at, &f, 4); }

Matrix4 times(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    Matrix4::multiply(&out, a, b);
    return out;
}
// Uses all four components, so a point with w 1 picks up the matrix's translation. Directions and
// velocities go through turned instead, which leaves the translation out.
Vector4 pointTimes(const Vector4& v, const Matrix4& m) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, v);
    return out;
}
// x, y, z through the 3 x 3 part; w kept.
Vector4 turned(const Vector4& v, const Matrix4& m) {
    // Vectors are rows here: component r is multiplied by row r of the matrix, and row 3 holds the
    // translation. In a product the left matrix is therefore the inner transform, as in placed
    // times parent.
    Vector4 out = v;
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c);
    return out;
}
// Meant for a matrix whose three axes are unit length and at right angles; for any other the
// result is not its inverse. restartOwnerRecord uses the affine inverse instead.
Matrix4 orthonormalInverse(const Matrix4& m) {
    Matrix4 out;
    Matrix4::invertOrthonormal(&out, m);
    return out;
}
float rowLength(const Matrix4& m, int row) {
    return std::sqrt(m.at(row, 0) * m.at(row, 0) + m.at(row, 1) * m.at(row, 1) + m.at(row, 2) * m.at(row, 2));
}
// The first three rows normalised, translation 0, w 1.
Matrix4 rotationPart(const Matrix4& m) {
    Matrix4 out = Matrix4::identity();
    for (int r = 0; r < 3; ++r) {
        const float length = rowLength(m, r);
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = length > 0.0f ? m.at(r, c) / length : 0.0f;
    }
    return out;
}

// The parent's current matrix, when there is a parent.
bool parentMatrix(const uint8_t* parent, Matrix4* out) {
    if (parent == nullptr)
        return false;
    *out = locatorTransform(parent);
    return true;
}
// The finishing pass has no spawn context and finds the parent through this field. Null means
// either that the element has no parent field or that the instance was spawned without a parent;
// both count as no parent.
uint8_t* storedParent(uint8_t* node, uint8_t* instance) {
    const uint8_t* at = setupField(node, instance, SF_PARENT);
    return at != nullptr ? static_cast<uint8_t*>(loadPointer(at)) : nullptr;
}

// --- Placements ---

void placeWorldPosition(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    uint8_t* p = setupField(node, instance, SF_POSITION);
    if (p == nullptr)
        return;
    Matrix4 parent;
    setupStoreVector(p, parentMatrix(c.parent, &parent) ? pointTimes(c.spawnPosition, parent) : c.spawnPosition);
}

// Variants 5 to 7: M and L from the spawn matrix.
void placeLocalFromSpawn(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    placeWorldPosition(node, instance, c);
    uint8_t* m = setupField(node, instance, SF_SPAWN);
    uint8_t* l = setupField(node, instance, SF_LOCAL_POSITION);
    Matrix4 spawn = c.spawnMatrix;
    // The three variants split one position between M and L so that L times M gives it back. With
    // an unrotated spawn matrix translated by (1, 0, 0) and a spawn position of (3, 0, 0): variant
    // 5 puts (3, 0, 0) in M and the origin in L; variant 6 keeps (1, 0, 0) in M and puts (2, 0, 0)
    // in L; variant 7 has no translation in M and puts (3, 0, 0) in L.
    if (variant == 5) {
        spawn.row(3) = c.spawnPosition;
    } else if (variant == 7) {
        spawn.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (m != nullptr)
        setupStoreMatrix(m, spawn);
    if (l != nullptr)
        setupStoreVector(l, variant == 5 ? Vector4(0.0f, 0.0f, 0.0f, 1.0f)
                                         : pointTimes(c.spawnPosition, orthonormalInverse(spawn)));
}

// Variants 8 and 13 to 15: W and A from the generator's matrix.
void placeMatrices(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    uint8_t* w = setupField(node, instance, SF_WORLD);
    uint8_t* a = setupField(node, instance, SF_LOCAL);
    const Matrix4 own = genMatrix(c);
    Matrix4 placed = times(own, c.spawnMatrix);
    // The translation of the product is replaced, not added to: the instance sits at the spawn
    // position whatever translations the two matrices carry.
    placed.row(3) = c.spawnPosition;
    Matrix4 parent;
    const bool hasParent = parentMatrix(c.parent, &parent);
    if (variant == 9) {
        if (a != nullptr)
            setupStoreMatrix(a, placed);
        if (w != nullptr)
            setupStoreMatrix(w, hasParent ? times(placed, parent) : placed);
        return;
    }
    const Matrix4 world = hasParent ? times(placed, parent) : placed;
    if (w != nullptr)
        setupStoreMatrix(w, world);
    if (variant == 8) {
        if (a != nullptr && a != w)
            setupStoreMatrix(a, world);
        return;
    }
    if (a != nullptr)
        setupStoreMatrix(a, own);
    uint8_t* m = setupField(node, instance, SF_SPAWN);
    uint8_t* l = setupField(node, instance, SF_LOCAL_POSITION);
    Matrix4 spawn = c.spawnMatrix;
    if (variant == 13)
        spawn.row(3) = c.spawnPosition;
    else if (variant == 15)
        spawn.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    if (m != nullptr)
        setupStoreMatrix(m, spawn);
    if (l != nullptr && variant != 13)
        setupStoreVector(l, pointTimes(c.spawnPosition, orthonormalInverse(c.spawnMatrix)));
}

// Folds the parent's matrix of this moment into the stored spawn matrix, so it has to run after M
// has been written. Without a parent M stays as it is.
void spawnTimesParent(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    uint8_t* m = setupField(node, instance, SF_SPAWN);
    Matrix4 parent;
    if (m != nullptr && parentMatrix(c.parent, &parent))
        setupStoreMatrix(m, times(setupLoadMatrix(m), parent));
}

void setupPlacement(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    switch (variant) {
    case 0:
        placeWorldPosition(node, instance, c);
        break;
    case 1:
        placeWorldPosition(node, instance, c);
        if (uint8_t* l = setupField(node, instance, SF_LOCAL_POSITION))
            setupStoreVector(l, c.spawnPosition);
        break;
    // Variants 2 to 4 are 5 to 7 with the parent folded into M at once. An instance of 2 to 4 thus
    // keeps the parent's placement at spawn time, while one of 5 to 7 leaves the parent out of M
    // and has it applied anew by finishPlacement. Variant 3, for example, runs as 6 and then
    // multiplies M by the parent.
    case 2:
    case 3:
    case 4:
        placeLocalFromSpawn(node, instance, c, variant + 3);
        spawnTimesParent(node, instance, c);
        break;
    case 5:
    case 6:
    case 7:
        placeLocalFromSpawn(node, instance, c, variant);
        break;
    case 8:
    case 9:
    case 13:
    case 14:
    case 15:
        placeMatrices(node, instance, c, variant);
        break;
    // The same relation as between 2 to 4 and 5 to 7: 10 runs as 13, 11 as 14 and 12 as 15, and
    // then M takes in the parent's matrix.
    case 10:
    case 11:
    case 12:
        placeMatrices(node, instance, c, variant + 3);
        spawnTimesParent(node, instance, c);
        break;
    default:
        break;
    }
}

// Rebuilds the world position or world matrix from the local parts in the record, with the
// parent's matrix as it is now. Variants 0 and 8 have no local part to start from, so nothing
// happens and the instance stays where it is. Variants 1 and 9 also keep their value when there is
// no parent.
void finishPlacement(uint8_t* node, uint8_t* instance, int32_t variant) {
    Matrix4 parent;
    const bool hasParent = parentMatrix(storedParent(node, instance), &parent);
    uint8_t* p = setupField(node, instance, SF_POSITION);
    uint8_t* l = setupField(node, instance, SF_LOCAL_POSITION);
    uint8_t* m = setupField(node, instance, SF_SPAWN);
    uint8_t* w = setupField(node, instance, SF_WORLD);
    uint8_t* a = setupField(node, instance, SF_LOCAL);
    if (variant == 1) {
        if (p != nullptr && l != nullptr && hasParent)
            setupStoreVector(p, pointTimes(setupLoadVector(l), parent));
    } else if (variant >= 2 && variant <= 7) {
        if (p == nullptr || l == nullptr || m == nullptr)
            return;
        Vector4 position = pointTimes(setupLoadVector(l), setupLoadMatrix(m));
        // Only 5 to 7 apply the parent here. For 2 to 4 it is already inside M, and a second
        // multiplication would count it twice.
        if (variant >= 5 && hasParent)
            position = pointTimes(position, parent);
        setupStoreVector(p, position);
    } else if (variant == 9) {
        if (w != nullptr && a != nullptr && hasParent)
            setupStoreMatrix(w, times(setupLoadMatrix(a), parent));
    } else if (variant >= 10 && variant <= 15) {
        if (w == nullptr || a == nullptr || m == nullptr)
            return;
        Matrix4 world = times(setupLoadMatrix(a), setupLoadMatrix(m));
        // As above: for 10 to 12 the parent is already part of M, so only 13 to 15 multiply by it.
        if (variant >= 13 && hasParent)
            world = times(world, parent);
        setupStoreMatrix(w, world);
    }
}

// --- Directions, velocities, parent ---

void setupDirection(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    uint8_t* d = setupField(node, instance, SF_DIRECTION);
    if (d == nullptr || variant < 0 || variant > 2)
        return;
    Vector4 direction = genDirection(c);
    Matrix4 parent;
    if (variant == 0 && parentMatrix(c.parent, &parent))
        direction = turned(direction, parent);
    else if (variant == 2)
        direction = turned(direction, c.spawnMatrix);
    setupStoreVector(d, direction);
}

void setupVelocity(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    uint8_t* v = setupField(node, instance, SF_VELOCITY);
    if (v == nullptr || variant < 0 || variant > 2)
        return;
    Vector4 velocity = genVelocity(c);
    // Variants 0 and 1 go through the spawn matrix, and 2 stays as the generator gave it. Variant
    // 0 then adds the parent's turn, and its order is fixed: spawn space first, then the parent's.
    if (variant <= 1)
        velocity = turned(velocity, c.spawnMatrix);
    Matrix4 parent;
    if (variant == 0 && parentMatrix(c.parent, &parent))
        velocity = turned(velocity, rotationPart(parent));
    setupStoreVector(v, velocity);
}

// The parent reference, counted at the locator's offset 8. An instance spawned without a parent
// keeps a null reference and counts nothing.
void setupParent(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    uint8_t* at = setupField(node, instance, SF_PARENT);
    if (at == nullptr)
        return;
    // The finishing pass has no case for this step, so deriving a live instance again neither
    // replaces the reference nor raises the count a second time. Running the step twice in set-up
    // would count the parent twice.
    storePointer(at, c.parent);
    if (c.parent != nullptr) {
        int32_t count;
        std::memcpy(&count, c.parent + 8, 4);
        ++count;
        std::memcpy(c.parent + 8, &count, 4);
    }
}

// --- Parameters, scaling, colours ---

constexpr int32_t kParameterFields[8] = {4, 28, 29, 30, 40, 41, 31, 32};

void setupExpressionField(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t operand) {
    if (operand < 0 || operand > 7)
        return;
    if (uint8_t* at = setupField(node, instance, kParameterFields[operand]))
        setupStoreFloat(at, genParameter(c, operand));
}

// Colour bytes of field 1: operand 0 red (byte 2), 1 green (byte 1), 2 blue (byte 0), 3 alpha (byte 3).
constexpr int32_t kColourByteOf[4] = {2, 1, 0, 3};

// Turns one packed colour byte into its float field; operand 0 reads byte 2 of field 1 and writes
// field 36. In the finishing pass the same step goes the other way through packColour, so the
// float is then the source.
void unpackColour(uint8_t* node, uint8_t* instance, int32_t operand) {
    if (operand < 0 || operand > 3)
        return;
    uint8_t* packed = setupField(node, instance, SF_COLOUR);
    uint8_t* channel = setupField(node, instance, SF_RED + operand);
    if (packed != nullptr && channel != nullptr)
        setupStoreFloat(channel, unpackColourByte(packed[kColourByteOf[operand]]));
}

void packColour(uint8_t* node, uint8_t* instance, int32_t operand) {
    if (operand < 0 || operand > 3)
        return;
    uint8_t* packed = setupField(node, instance, SF_COLOUR);
    uint8_t* channel = setupField(node, instance, SF_RED + operand);
    if (packed != nullptr && channel != nullptr)
        packed[kColourByteOf[operand]] = packColourChannel(setupLoadFloat(channel));
}

// The factor is applied to the stored value, not to what the instance holds, so running the step
// again gives the same result instead of scaling twice: stored 2 with factor 3 gives 6 each time.
void scaleStoredFloat(uint8_t* node, uint8_t* instance, int32_t id, float s) {
    uint8_t* at = setupField(node, instance, id);
    const uint8_t* stored = storedField(node, id);
    if (at != nullptr && stored != nullptr)
        setupStoreFloat(at, s * setupLoadFloat(stored));
}

// x, y, z of the stored vector times k, w as stored.
void scaleStoredVector(uint8_t* node, uint8_t* instance, int32_t id, float k) {
    uint8_t* at = setupField(node, instance, id);
    const uint8_t* stored = storedField(node, id);
    if (at == nullptr || stored == nullptr)
        return;
    Vector4 v = setupLoadVector(stored);
    for (int c = 0; c < 3; ++c)
        v[c] *= k;
    setupStoreVector(at, v);
}

// Declared ahead because scaled operands 9 to 11 share the resets that SETUP_RESET_STATE runs by
// itself.
void resetAnimationEntry(uint8_t* node, uint8_t* instance, int32_t entry);

// One operand picks one kind of work: 1 to 3 scale that many size fields, 4 scales the parameter
// vector, 5 to 8 unpack the colour channels 0 to 3, and 9 to 11 pass to the animation resets.
// Other operands change nothing here. setupStepFieldUses repeats these ranges and must change with
// them.
void scaledParameters(uint8_t* node, uint8_t* instance, int32_t operand, float s) {
    if (operand >= 1 && operand <= 3) {
        for (int32_t i = 0; i < operand; ++i)
            scaleStoredFloat(node, instance, SF_SIZE + i, s);
    } else if (operand == 4) {
        scaleStoredVector(node, instance, SF_PARAMETER_VECTOR, s);
    } else if (operand >= 5 && operand <= 8) {
        unpackColour(node, instance, operand - 5);
    }
    resetAnimationEntry(node, instance, operand);
}

void pivotStep(uint8_t* node, uint8_t* instance, float s) {
    // The pivot has a flag of its own and gets the raw scale, so an element can scale its pivot
    // while its size list stays unscaled, or the reverse.
    const float k = (elementFlags(node) & kNodeFlagUnscaledPivot) != 0 ? 1.0f : s;
    scaleStoredVector(node, instance, SF_PIVOT, k);
    uint8_t* pivotAt = setupField(node, instance, SF_PIVOT);
    uint8_t* w = setupField(node, instance, SF_WORLD);
    if (pivotAt == nullptr || w == nullptr)
        return;
    const Vector4 pivot = setupLoadVector(pivotAt);
    Matrix4 world = setupLoadMatrix(w);
    // The pivot is turned by the world matrix's axes and then added to its translation, so the
    // placement step must come earlier in the program. With unrotated axes, a pivot of (1, 0, 0)
    // moves an instance at (5, 0, 0) to (6, 0, 0). Unlike the scaled fields this adds to a stored
    // result, so a second run would move it again.
    const Vector4 shift = turned(pivot, world);
    for (int c = 0; c < 3; ++c)
        world.at(3, c) += shift[c];
    // The pivot's w is added as stored, outside the scaling; a pivot with w 0 leaves the matrix's
    // w alone.
    world.at(3, 3) += pivot[3];
    setupStoreMatrix(w, world);
}

void areaStep(uint8_t* node, uint8_t* instance, const SetupContext& c, float s) {
    const uint8_t* scalar = setupField(node, instance, SF_AREA_SCALAR);
    // An area field in the record takes precedence over the generator. Where a
    // SETUP_EXPRESSION_FIELD step with operand 1 fills that field (28), it has to run before this
    // one.
    float area = scalar != nullptr ? setupLoadFloat(scalar) : genArea(c);
    if ((elementFlags(node) & kNodeFlagUnscaled) == 0)
        area = s * s * area;
    scaleStoredVector(node, instance, SF_AREA_VECTOR, area);
}

void setupScaled(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t op, int32_t operand) {
    const float s = genScale(c);
    // The unscaled flag is settled here for the size list alone. pivotStep and areaStep receive
    // the raw scale because each tests its own flag.
    const float listScale = (elementFlags(node) & kNodeFlagUnscaled) != 0 ? 1.0f : s;
    scaledParameters(node, instance, operand, listScale);
    if (op == SETUP_SCALED_PARAMETERS_PIVOT || op == SETUP_SCALED_PARAMETERS_PIVOT_AREA)
        pivotStep(node, instance, s);
    if (op == SETUP_SCALED_PARAMETERS_AREA || op == SETUP_SCALED_PARAMETERS_PIVOT_AREA)
        areaStep(node, instance, c, s);
}

void setupColourExpression(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t operand) {
    if (operand < 0 || operand > 3)
        return;
    if (uint8_t* at = setupField(node, instance, SF_RED + operand))
        setupStoreFloat(at, genColour(c, operand));
}

// --- Pairs ---

void pairStep(uint8_t* node, uint8_t* instance, int32_t op, int32_t operand) {
    // The operand names the destination and its partner the source, in both passes: operand 19
    // with SETUP_INVERT_PAIR writes the inverse of field 7 into field 19. An id without a partner
    // leaves both pointers null and the step ends.
    const int32_t partner = setupFieldPartner(operand);
    uint8_t* to = partner >= 0 ? setupField(node, instance, operand) : nullptr;
    const uint8_t* from = partner >= 0 ? setupField(node, instance, partner) : nullptr;
    if (to == nullptr || from == nullptr)
        return;
    switch (op) {
    case SETUP_INVERT_PAIR:
        setupStoreMatrix(to, orthonormalInverse(setupLoadMatrix(from)));
        break;
    case SETUP_COPY_MATRIX_PAIR:
        // memmove allows the two fields to overlap.
        std::memmove(to, from, 64);
        break;
    case SETUP_COPY_VECTOR_PAIR:
        std::memmove(to, from, 16);
        break;
    default:
        std::memmove(to, from, 4);
        break;
    }
}

// --- Collision, parent scale and rotation ---

void setupCollision(uint8_t* node, uint8_t* instance) {
    if (loadPointer(node + kElementCollisionHandler) == nullptr)
        return;
    // The handle is cleared before the attach call, so that no earlier bytes of the record pass
    // for a collision object.
    if (uint8_t* handle = setupField(node, instance, kAttributeCollisionObject))
        storePointer(handle, nullptr);
    attachCollisionObject(node, instance, nullptr, nullptr);
}

void setupParentScale(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    uint8_t* first = setupField(node, instance, SF_PARENT_SIZE);
    uint8_t* second = setupField(node, instance, SF_PARENT_SIZE + 1);
    Matrix4 parent;
    switch (variant) {
    case 0:
    case 1:
        // Variants 0 and 1 multiply what the fields already hold, so an earlier step must have
        // written them: a first size of 2 under a parent whose row 0 has length 3 becomes 6.
        // Without a parent the values stay. Variants 2 and 3 write the fields afresh from the size
        // fields.
        if (!parentMatrix(c.parent, &parent))
            return;
        if (first != nullptr)
            setupStoreFloat(first, setupLoadFloat(first) * rowLength(parent, 0));
        if (variant == 1 && second != nullptr)
            setupStoreFloat(second, setupLoadFloat(second) * rowLength(parent, 1));
        break;
    case 2:
    case 3: {
        const uint8_t* size = setupField(node, instance, SF_SIZE);
        const uint8_t* size2 = setupField(node, instance, SF_SIZE + 1);
        if (first != nullptr && size != nullptr)
            std::memcpy(first, size, 4);
        if (variant == 3 && second != nullptr && size2 != nullptr)
            std::memcpy(second, size2, 4);
        break;
    }
    default:
        break;
    }
}

void setupParentRotation(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t variant) {
    uint8_t* at = setupField(node, instance, SF_PARENT_ROTATION);
    if (at == nullptr || variant < 0 || variant > 1)
        return;
    // Both factors lose their scale before they are multiplied, so the stored matrix holds only
    // the turn. Variant 1 leaves the parent out; variant 0 without a parent gives the same result.
    Matrix4 rotation = rotationPart(c.spawnMatrix);
    Matrix4 parent;
    if (variant == 0 && parentMatrix(c.parent, &parent))
        rotation = times(rotation, rotationPart(parent));
    Matrix4 transposed;
    Matrix4::transpose(&transposed, rotation);
    transposed.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    for (int r = 0; r < 3; ++r)
        transposed.at(r, 3) = 0.0f;
    setupStoreMatrix(at, transposed);
}

// --- Draw records (op 0) and the animation resets (op 16, scaled entries 9 to 11) ---

// Draw kinds: 0 and 1 the quads, 2 the container (kind 3), 3 the textured strip, 4 the plain strip,
// 5 the blade (the wider strip record), 6 the mesh, 7 the spline container (kind 8), 8 the chain
// (kind 9), 11 the box decal (kind 12); 9 and 10 (the graphics-processor kinds) have no draw
// record. Where the fields of kinds 0 to 6 lie comes from the element's kind; kinds 2, 7, 8 and 11
// fill the record of their own element kind only.
enum DrawKind : int32_t {
    // The enumerators follow the operand numbers in the program, so their order is part of the
    // data format. The range tests in drawKindHasCallback and setupDrawRecord rely on it as well.
    DRAW_QUAD,
    DRAW_ORIENTED_QUAD,
    DRAW_CONTAINER,
    DRAW_TEXTURED_STRIP,
    DRAW_STRIP,
    DRAW_BLADE,
    DRAW_MESH,
    DRAW_SPLINE_CONTAINER,
    DRAW_CHAIN,
    DRAW_DECAL = 11,
};

constexpr uint32_t kDrawHeader = kParameterRenderState;
constexpr uint32_t kDrawHeaderIndex = kParameterExtraState;
constexpr uint32_t kDrawCallbackWords = 48;
constexpr uint32_t kDrawRecordEnd = 64;
// The quad's further stored word, copied when the record's primitive class is 0.
constexpr uint32_t kQuadExtraWord = 60;

bool drawKindShowsRect(int32_t kind) { return kind == DRAW_QUAD || kind == DRAW_ORIENTED_QUAD || kind == DRAW_MESH; }
bool drawKindHasCallback(int32_t kind) { return kind >= DRAW_TEXTURED_STRIP && kind <= DRAW_BLADE; }

// The element's draw fields when its record holds all of them (and the header with the callback
// words); false otherwise.
bool drawFieldsOf(uint8_t* node, S_LEAF_DRAW_FIELDS* fields) {
    if (!leafDrawFields(elementKind(node), fields) || elementParameters(node) == nullptr)
        return false;
    // The minimum covers the header, the callback words and the quad's extra word, which ends at
    // 60 + 4 = 64. A field with a negative offset is absent and adds no demand; a rectangle at
    // offset 80 raises the need to 96. The copies into the record below depend on this check.
    int64_t need = kDrawRecordEnd;
    auto holds = [&](int32_t at, int32_t bytes) {
        if (at >= 0)
            need = std::max<int64_t>(need, int64_t(at) + bytes);
    };
    holds(fields->colour, 4);
    holds(fields->timeRecord, 16);
    holds(fields->rect, 16);
    holds(fields->secondStart, 1);
    holds(fields->secondCurrent, 1);
    return instanceRecordSize(node) >= need;
}

const uint8_t* patternAnimator(uint8_t* node, const S_LEAF_DRAW_FIELDS& fields) {
    return fields.animator && fields.timeRecord >= 0 ? resolveLink(node, kLeafPatternAnimator) : nullptr;
}

void writeCellRect(const uint8_t* animator, uint8_t* instance, const S_LEAF_DRAW_FIELDS& fields, uint32_t cell) {
    if (fields.rect < 0)
        return;
    float rect[4];
    // The mode in the animator's data selects the functions that understand it, so the table is
    // looked up for each animator and never shared between two.
    cellAnimationOps(effectwords::load32(animator + kCellMode)).getCellRect(animator, rect, cell, 0.0f);
    std::memcpy(instance + fields.rect, rect, sizeof rect);
}

// The cell state starts at the generator's start cell with time 0; kinds that show a textured
// rectangle get the rectangle of that cell at time 0.
void startCell(uint8_t* node, uint8_t* instance, const SetupContext& c, const S_LEAF_DRAW_FIELDS& fields,
               bool withRect) {
    const uint8_t* animator = patternAnimator(node, fields);
    if (animator == nullptr)
        return;
    S_CELL_STATE state;
    // The state is read from the record first and written back whole, so members that setCell does
    // not set keep their value.
    std::memcpy(&state, instance + fields.timeRecord, sizeof state);
    cellAnimationOps(effectwords::load32(animator + kCellMode)).setCell(animator, &state, generatorOps().startCell(c.generator));
    state.time = 0.0f;
    std::memcpy(instance + fields.timeRecord, &state, sizeof state);
    if (withRect)
        writeCellRect(animator, instance, fields, state.start);
}

// The frame of the start cell in the second animator, into both of its bytes.
void startSecondFrame(uint8_t* node, uint8_t* instance, const S_LEAF_DRAW_FIELDS& fields) {
    const uint8_t* second = resolveLink(node, kLeafSecondAnimator);
    if (second == nullptr || fields.secondStart < 0 || fields.secondCurrent < 0 || fields.timeRecord < 0)
        return;
    S_CELL_STATE state;
    std::memcpy(&state, instance + fields.timeRecord, sizeof state);
    // Takes state.start out of the record, so startCell must already have run for this instance.
    const float frame = cellAnimationOps(effectwords::load32(second + kCellMode)).cellToFrame(second, state.start);
    // The range is tested before the conversion because turning an out-of-range float into an
    // integer is undefined: 3.7 gives 3, -1 gives 0 and 300 gives 255. A NaN fails both
    // comparisons and gives 255.
    const uint8_t byte = uint8_t(std::clamp(frame >= 0.0f && frame < 256.0f ? int32_t(frame) : frame < 0.0f ? 0 : 255, 0, 255));
    instance[fields.secondStart] = byte;
    instance[fields.secondCurrent] = byte;
}

uint8_t scaledColourByte(uint8_t stored, float factor) {
    const float v = factor * float(stored);
    // Written as a negated comparison so that a NaN gives 0 too. For example, 200 times 0.5 gives
    // 100, and 200 times 1.5 is limited to 255.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(int32_t(v));
}

// The stored colour bytes times the generator's colour factors (byte 2 red, 1 green, 0 blue, 3
// alpha), each limited to 0..255 and truncated.
void drawColour(uint8_t* node, uint8_t* instance, const SetupContext& c, const S_LEAF_DRAW_FIELDS& fields) {
    if (fields.colour < 0)
        return;
    // The factors go onto the stored bytes, not onto the instance's own, so the result does not
    // depend on what the record held before.
    const uint8_t* stored = elementParameters(node) + fields.colour;
    uint8_t* out = instance + fields.colour;
    for (int32_t channel = 0; channel < 4; ++channel) {
        const int32_t byte = kColourByteOf[channel];
        out[byte] = scaledColourByte(stored[byte], genColour(c, channel));
    }
}

// Header: three words as stored, the fourth with the generator's index offset added to its low half.
void copyDrawHeader(const uint8_t* parameters, uint8_t* instance, const SetupContext& c) {
    std::memcpy(instance + kDrawHeader, parameters + kDrawHeader, 12);
    uint32_t fourth = effectwords::loadU32(parameters + kDrawHeaderIndex);
    // The sum is cut to 16 bits so that a carry cannot reach the high half: a low half of 0xFFFE
    // plus 5 becomes 0x0003, and 2 plus -3 becomes 0xFFFF.
    fourth = (fourth & 0xFFFF0000u) | ((fourth + uint32_t(generatorOps().indexOffset(c.generator))) & 0xFFFFu);
    std::memcpy(instance + kDrawHeaderIndex, &fourth, 4);
}

// The stored colour word at `at` times the generator's colour factors, into the instance.
void scaledColourWord(const uint8_t* parameters, uint8_t* instance, const SetupContext& c, uint32_t at) {
    for (int32_t channel = 0; channel < 4; ++channel) {
        const int32_t byte = kColourByteOf[channel];
        instance[at + byte] = scaledColourByte(parameters[at + byte], genColour(c, channel));
    }
}

// The cell state at `timeRecord` starts at the generator's start cell with time 0.
void startCellAt(const uint8_t* animator, uint8_t* instance, uint32_t timeRecord, const SetupContext& c) {
    S_CELL_STATE state;
    std::memcpy(&state, instance + timeRecord, sizeof state);
    const uint32_t cell = generatorOps().startCell(c.generator);
    cellAnimationOps(effectwords::load32(animator + kCellMode)).setCell(animator, &state, cell);
    state.time = 0.0f;
    std::memcpy(instance + timeRecord, &state, sizeof state);
}

// Goes back to the start cell chosen at set-up, without asking the generator again, so the
// instance replays the same pattern.
void restartCellAt(uint8_t* instance, uint32_t timeRecord) {
    S_CELL_STATE state;
    std::memcpy(&state, instance + timeRecord, sizeof state);
    state.current = float(state.start);
    state.time = 0.0f;
    std::memcpy(instance + timeRecord, &state, sizeof state);
}

// The containers' owner record, laid out as a matrix locator: size word 224, the two words 1 (the
// owner's state: running; its reference count: the instance itself), the transform and its inverse
// the identity, the change per second zero.
void initOwnerRecord(uint8_t* owner) {
    effectwords::store32(owner, int32_t(kAttachmentFrameBytes));
    effectwords::store32(owner + kOwnerState, 1);
    effectwords::store32(owner + kOwnerCount, 1);
    setupStoreMatrix(owner + kOwnerTransform, Matrix4::identity());
    setupStoreMatrix(owner + kOwnerInverse, Matrix4::identity());
    std::memset(owner + kOwnerChange, 0, 64);
}

// The owner record follows the instance's start transform again: the transform copied, the change
// zero, the inverse that of the transform (left as it was for a singular one).
void restartOwnerRecord(uint8_t* instance, uint32_t owner, uint32_t startTransform) {
    // The state and reference count in front of the matrices are not touched, so references
    // already counted on the owner stay valid through a restart.
    std::memmove(instance + owner + kOwnerTransform, instance + startTransform, 64);
    std::memset(instance + owner + kOwnerChange, 0, 64);
    Matrix4 inverse = setupLoadMatrix(instance + owner + kOwnerInverse);
    Matrix4::invertAffine(&inverse, setupLoadMatrix(instance + owner + kOwnerTransform));
    setupStoreMatrix(instance + owner + kOwnerInverse, inverse);
}

// Kind 3's rate slots {first, second, carry} from kRateSlotBase; the count of slots in use, limited
// to the slots the record holds.
uint32_t containerSlotCount(const uint8_t* instance, int32_t recordBytes) {
    const int32_t behind = recordBytes - int32_t(kRateSlotBase);
    // Whole slots only: a record with room for two slots and a stored count of 5 gives 2, and a
    // negative count gives 0. Both container passes loop up to this number, which keeps them
    // inside the record.
    const uint32_t room = behind > 0 ? uint32_t(behind) / kRateSlotStride : 0;
    const int32_t count = effectwords::load32(instance + kContainerEmitterGroups);
    return count > 0 ? std::min(uint32_t(count), room) : 0;
}

// Draw kind 2 (the kind-3 container): the stored slot count, each slot (v, v, 0) from its stored
// first value v, and the owner record started.
void setupContainerRecord(uint8_t* node, uint8_t* instance) {
    const int32_t record = instanceRecordSize(node);
    if (elementKind(node) != 3 || record < int32_t(kRateSlotBase))
        return;
    const uint8_t* parameters = elementParameters(node);
    // Must come before containerSlotCount, which reads the count from the instance and not from
    // the stored parameters.
    std::memcpy(instance + kContainerEmitterGroups, parameters + kContainerEmitterGroups, 4);
    const uint32_t slots = containerSlotCount(instance, record);
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = kRateSlotBase + kRateSlotStride * i;
        std::memcpy(instance + at, parameters + at, 4);
        std::memcpy(instance + at + 4, parameters + at, 4);
        setupStoreFloat(instance + at + 8, 0.0f);
    }
    initOwnerRecord(instance + kContainerOwnerRecord);
}

// Starts each slot again from the first value in the instance, not from the stored parameters, so
// a first value changed since set-up is kept.
void finishContainerRecord(uint8_t* node, uint8_t* instance) {
    const int32_t record = instanceRecordSize(node);
    if (elementKind(node) != 3 || record < int32_t(kRateSlotBase))
        return;
    const uint32_t slots = containerSlotCount(instance, record);
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = kRateSlotBase + kRateSlotStride * i;
        std::memmove(instance + at + 4, instance + at, 4);
        setupStoreFloat(instance + at + 8, 0.0f);
    }
    restartOwnerRecord(instance, kContainerOwnerRecord, kContainerStartTransform);
}

// Kind 8's single rate slot {first, second, carry} and the word behind it.
constexpr uint32_t kSplineSlotEnd = kSingleRateSlot + 16;

// Draw kind 7 (the kind-8 spline container): the slot's carry and the word behind it cleared, the
// stored first value into the slot's first and second words, the owner record started, the header,
// the start cell (no rectangle), the colour word at 48 and, when the container builds a spline,
// the spline buffer pointer at 56.
void setupSplineContainerRecord(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    // The instance needs the whole 16 bytes from the slot's start, although only the first 4 of
    // them are read from the stored parameters.
    if (elementKind(node) != 8 || instanceRecordSize(node) < int32_t(kSplineSlotEnd))
        return;
    const uint8_t* parameters = elementParameters(node);
    setupStoreFloat(instance + kSingleRateSlot + 8, 0.0f);
    setupStoreFloat(instance + kSingleRateSlot + 12, 0.0f);
    std::memcpy(instance + kSingleRateSlot, parameters + kSingleRateSlot, 4);
    std::memcpy(instance + kSingleRateSlot + 4, parameters + kSingleRateSlot, 4);
    initOwnerRecord(instance + kSplineOwnerRecord);
    copyDrawHeader(parameters, instance, c);
    if (const uint8_t* animator = resolveLink(node, kSplineContainerAnimator))
        startCellAt(animator, instance, kSplinePatternTime, c);
    scaledColourWord(parameters, instance, c, kSplineColour);
    // Copies the pointer value alone: the instances of this element refer to the same spline
    // buffer as the parameter block.
    if ((node[kSplineOptions] & kSplineBuild) != 0)
        std::memcpy(instance + kSplineContainerSpline, parameters + kSplineContainerSpline, 8);
}

void finishSplineContainerRecord(uint8_t* node, uint8_t* instance) {
    if (elementKind(node) != 8 || instanceRecordSize(node) < int32_t(kSplineSlotEnd))
        return;
    // The time record was started only when there is an animator, so without one its bytes are
    // left alone.
    if (resolveLink(node, kSplineContainerAnimator) != nullptr)
        restartCellAt(instance, kSplinePatternTime);
    std::memmove(instance + kSingleRateSlot + 4, instance + kSingleRateSlot, 4);
    setupStoreFloat(instance + kSingleRateSlot + 8, 0.0f);
    restartOwnerRecord(instance, kSplineOwnerRecord, kSplineStartTransform);
}

// Draw kind 8 (the kind-9 chain): the header, the draw callback and its context, the colour word
// at 64 and the stored width at 72.
void setupChainRecord(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    // The stored width is the last thing this step writes, so a record that reaches past it holds
    // the rest as well. The finishing pass has no work for a chain's draw record.
    if (elementKind(node) != 9 || instanceRecordSize(node) < int32_t(kChainStartWidth + 4))
        return;
    const uint8_t* parameters = elementParameters(node);
    copyDrawHeader(parameters, instance, c);
    std::memcpy(instance + kDrawCallbackWords, parameters + kDrawCallbackWords, 16);
    scaledColourWord(parameters, instance, c, kChainStartColour);
    std::memcpy(instance + kChainStartWidth, parameters + kChainStartWidth, 4);
}

// Draw kind 11 (the kind-12 box decal; its decal record is the instance's bytes from 32): the
// record's first two half-words and its float, the start cell with its rectangle, the four
// texture words and the four colour floats, then the box size and the word behind it.
constexpr uint32_t kDecalInstance = 32;
constexpr uint32_t kDecalTimeRecord = 176;

void setupDecalRecord(uint8_t* node, uint8_t* instance, const SetupContext& c) {
    if (elementKind(node) != 12 || instanceRecordSize(node) < int32_t(kDecalTimeRecord + sizeof(S_CELL_STATE)))
        return;
    const uint8_t* parameters = elementParameters(node);
    const uint32_t rect = kDecalInstance + kDecalRectOffset;
    // Copies everything in the decal record ahead of the texture words, and does so before the
    // start cell is set, so that the rectangle written from the animator is the later write.
    // Without an animator the stored bytes stand.
    std::memcpy(instance + kDecalInstance, parameters + kDecalInstance, kDecalTextureOffset);
    if (const uint8_t* animator = resolveLink(node, kLeafPatternAnimator)) {
        startCellAt(animator, instance, kDecalTimeRecord, c);
        S_CELL_STATE state;
        std::memcpy(&state, instance + kDecalTimeRecord, sizeof state);
        float cell[4];
        cellAnimationOps(effectwords::load32(animator + kCellMode)).getCellRect(animator, cell, state.start, 0.0f);
        std::memcpy(instance + rect, cell, sizeof cell);
    }
    const uint32_t texture = kDecalInstance + kDecalTextureOffset;
    std::memcpy(instance + texture, parameters + texture, kDecalSizeOffset - kDecalTextureOffset);
    const uint32_t size = kDecalInstance + kDecalSizeOffset;
    std::memcpy(instance + size, parameters + size, 16);
}

// The mesh element's alternative for a new instance, by its selection mode, from its key list:
// mode 1 walks the list as weights from its last entry down, taking the first whose weight exceeds
// what is left of a random draw (the last entry when none does), and stores that index; modes 3
// and 5 store entry floor(n r) - 1 of the list as a float time offset (0 when floor(n r) is 0).
// Other modes draw nothing and store nothing.
void selectMeshAlternative(uint8_t* node, uint8_t* instance) {
    if (elementKind(node) != 7 || instanceRecordSize(node) < int32_t(kMeshInstanceSelection + 4))
        return;
    uint16_t mode, count;
    std::memcpy(&mode, node + kMeshSelectionMode, 2);
    std::memcpy(&count, node + kMeshKeyCount, 2);
    const uint8_t* keys = resolveLink(node, kMeshKeyTable);
    // An empty list or a missing table leaves the selection word unwritten.
    if (count == 0 || keys == nullptr)
        return;
    const int32_t n = int32_t(count);
    auto key = [&](int32_t i) { return effectwords::loadFloat(keys + 4 * i); };
    if (mode == 1) {
        // With weights 0.2, 0.3, 0.5 and a draw of 0.6, the walk starts at index 2: 0.5 does not
        // exceed 0.6, which leaves 0.1; at index 1, 0.3 exceeds 0.1, so 1 is stored. The
        // comparison assumes weights that add up to about 1.
        float r = randomUnit();
        int32_t chosen = n - 1;
        for (int32_t i = n - 1; i >= 0; --i) {
            if (key(i) > r) {
                chosen = i;
                break;
            }
            r -= key(i);
        }
        effectwords::store32(instance + kMeshInstanceSelection, chosen);
    } else if (mode == 3 || mode == 5) {
        // With four entries, a draw of 0.6 gives floor(2.4) = 2 and stores entry 1, while a draw
        // below 0.25 stores 0. The limit n keeps the index inside the list should the draw reach
        // 1. The same word holds an integer in mode 1 and a float here, so a reader must go by the
        // mode.
        const int32_t entry = std::min(int32_t(std::floor(float(n) * randomUnit())), n);
        effectwords::storeFloat(instance + kMeshInstanceSelection, entry == 0 ? 0.0f : key(entry - 1));
    }
}

void setupDrawRecord(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t kind) {
    switch (kind) {
    case DRAW_CONTAINER:
        setupContainerRecord(node, instance);
        return;
    case DRAW_SPLINE_CONTAINER:
        setupSplineContainerRecord(node, instance, c);
        return;
    case DRAW_CHAIN:
        setupChainRecord(node, instance, c);
        return;
    case DRAW_DECAL:
        setupDecalRecord(node, instance, c);
        return;
    default:
        break;
    }
    // Enumerators 2, 7, 8 and 11 have returned above, each after checking its own element kind.
    // What is left uses the field table of the element's kind, and the operand decides only which
    // parts are filled.
    if (kind < DRAW_QUAD || kind > DRAW_MESH)
        return;
    S_LEAF_DRAW_FIELDS fields;
    if (!drawFieldsOf(node, &fields))
        return;
    const uint8_t* parameters = elementParameters(node);
    copyDrawHeader(parameters, instance, c);
    if (drawKindHasCallback(kind))
        std::memcpy(instance + kDrawCallbackWords, parameters + kDrawCallbackWords, kDrawRecordEnd - kDrawCallbackWords);
    // The plain strip has no cell pattern. For the others the start cell must be set before
    // startSecondFrame, which derives its frame from it.
    if (kind != DRAW_STRIP)
        startCell(node, instance, c, fields, drawKindShowsRect(kind));
    if (kind == DRAW_TEXTURED_STRIP || kind == DRAW_BLADE)
        startSecondFrame(node, instance, fields);
    drawColour(node, instance, c, fields);
    if (kind == DRAW_MESH)
        selectMeshAlternative(node, instance);
    if (kind == DRAW_QUAD) {
        int16_t primitiveClass;
        std::memcpy(&primitiveClass, parameters + kDrawHeader, 2);
        // The first half-word of the stored header is the primitive class. drawFieldsOf has
        // already made sure that the record reaches past the extra word.
        if (primitiveClass == 0)
            std::memcpy(instance + kQuadExtraWord, parameters + kQuadExtraWord, 4);
    }
}

// Scaled entries 9 and 10: the trail history of the strip record and of the blade record starts
// again (head and tail 0, the first entry's age -1).
void resetTrailState(uint8_t* node, uint8_t* instance, bool blade) {
    // The record must hold the ring and at least one entry, because clearing the history also
    // writes the first entry's age.
    if (instanceRecordSize(node) < int32_t((blade ? kBladeRing + kBladeEntryBytes : kStripRing + kStripEntryBytes)))
        return;
    if (blade)
        clearBladeHistory(instance);
    else
        clearStripHistory(instance);
}

// Scaled entry 11: a chain instance takes the spline-container instance that drives its parent's
// emitters (the pointer the container keeps in the chain element while it runs them); the chain
// draws its segments with that instance's render state, width, pattern and spline.
void takeDrivingInstance(uint8_t* node, uint8_t* instance) {
    if (elementKind(node) == 9 && instanceRecordSize(node) >= int32_t(kChainShapeBlock + 8))
        storePointer(instance + kChainShapeBlock, loadPointer(node + kChildCurrentParent));
}

void resetAnimationEntry(uint8_t* node, uint8_t* instance, int32_t entry) {
    if (entry == 9 || entry == 10)
        resetTrailState(node, instance, entry == 10);
    else if (entry == 11)
        takeDrivingInstance(node, instance);
}

void finishDrawRecord(uint8_t* node, uint8_t* instance, int32_t kind) {
    if (kind == DRAW_CONTAINER) {
        finishContainerRecord(node, instance);
        return;
    }
    if (kind == DRAW_SPLINE_CONTAINER) {
        finishSplineContainerRecord(node, instance);
        return;
    }
    // The chain (8) and the box decal (11) also end here, so what set-up wrote for them stays
    // unchanged.
    if (kind < DRAW_QUAD || kind > DRAW_MESH)
        return;
    S_LEAF_DRAW_FIELDS fields;
    if (!drawFieldsOf(node, &fields))
        return;
    if (kind != DRAW_STRIP) {
        if (const uint8_t* animator = patternAnimator(node, fields)) {
            S_CELL_STATE state;
            std::memcpy(&state, instance + fields.timeRecord, sizeof state);
            // The start cell is kept, not drawn again, so the same random choice is shown from its
            // beginning; the rectangle is then computed again for that cell at time 0.
            state.current = float(state.start);
            state.time = 0.0f;
            std::memcpy(instance + fields.timeRecord, &state, sizeof state);
            if (drawKindShowsRect(kind))
                writeCellRect(animator, instance, fields, state.start);
        }
    }
    if (kind == DRAW_TEXTURED_STRIP || kind == DRAW_BLADE) {
        if (fields.secondStart >= 0 && fields.secondCurrent >= 0)
            instance[fields.secondCurrent] = instance[fields.secondStart];
    }
    // At set-up the trail is cleared by a step of its own, whose operand tells strip from blade.
    // Here the draw step does it, and element kind 6 marks the blade layout.
    if (drawKindHasCallback(kind))
        resetTrailState(node, instance, elementKind(node) == 6);
}

void runSetupStep(uint8_t* node, uint8_t* instance, const SetupContext& c, int32_t op, int32_t operand) {
    switch (op) {
    case SETUP_PLACEMENT:
        setupPlacement(node, instance, c, operand);
        break;
    case SETUP_DIRECTION:
        setupDirection(node, instance, c, operand);
        break;
    case SETUP_VELOCITY:
        setupVelocity(node, instance, c, operand);
        break;
    case SETUP_PARENT:
        setupParent(node, instance, c);
        break;
    case SETUP_EXPRESSION_FIELD:
        setupExpressionField(node, instance, c, operand);
        break;
    case SETUP_SCALED_PARAMETERS:
    case SETUP_SCALED_PARAMETERS_PIVOT:
    case SETUP_SCALED_PARAMETERS_AREA:
    case SETUP_SCALED_PARAMETERS_PIVOT_AREA:
        setupScaled(node, instance, c, op, operand);
        break;
    case SETUP_COLOUR_FROM_BYTES:
        unpackColour(node, instance, operand);
        break;
    case SETUP_COLOUR_EXPRESSIONS:
        setupColourExpression(node, instance, c, operand);
        break;
    case SETUP_INVERT_PAIR:
    case SETUP_COPY_MATRIX_PAIR:
    case SETUP_COPY_VECTOR_PAIR:
    case SETUP_COPY_SCALAR_PAIR:
        pairStep(node, instance, op, operand);
        break;
    case SETUP_COLLISION:
        setupCollision(node, instance);
        break;
    case SETUP_PARENT_SCALE:
        setupParentScale(node, instance, c, operand);
        break;
    case SETUP_PARENT_ROTATION:
        setupParentRotation(node, instance, c, operand);
        break;
    case SETUP_DRAW_RECORD:
        setupDrawRecord(node, instance, c, operand);
        break;
    case SETUP_RESET_STATE:
        resetAnimationEntry(node, instance, operand);
        break;
    default:
        break;
    }
}

// Only steps that can be repeated from the record itself appear here. Those that need the spawner
// or would act twice, such as the parent count, the pivot shift or the collision object, are left
// out.
void runFinishStep(uint8_t* node, uint8_t* instance, int32_t op, int32_t operand) {
    switch (op) {
    case SETUP_DRAW_RECORD:
        finishDrawRecord(node, instance, operand);
        break;
    case SETUP_PLACEMENT:
        finishPlacement(node, instance, operand);
        break;
    case SETUP_COLOUR_FROM_BYTES:
        packColour(node, instance, operand);
        break;
    case SETUP_INVERT_PAIR:
    case SETUP_COPY_MATRIX_PAIR:
    case SETUP_COPY_VECTOR_PAIR:
    case SETUP_COPY_SCALAR_PAIR:
        pairStep(node, instance, op, operand);
        break;
    default:
        break;
    }
}

void readStep(const uint8_t* program, uint32_t i, int32_t* op, int32_t* operand) {
    int16_t halves[2];
    // A step takes 4 bytes after the 4-byte count, two signed half-words: opcode, then operand.
    // Step 2 therefore starts at byte 12.
    std::memcpy(halves, program + 4 + 4 * i, 4);
    *op = halves[0];
    *operand = halves[1];
}

uint32_t stepCount(const uint8_t* program) {
    uint32_t count;
    std::memcpy(&count, program, 4);
    return count;
}

} // namespace

// Passing null brings the spawner's own functions back. Only the pointer is stored, so the table
// must stay alive for as long as a pass may use it.
void setSetupGeneratorOps(const S_SETUP_GENERATOR_OPS* ops) { g_generatorOps.store(ops, std::memory_order_release); }

int32_t setupFieldPartner(int32_t id) {
    // Pairs named "and" map both ways; "to" only from the first id.
    switch (id) {
    case 7:
        return 19;
    case 19:
        return 7;
    case 8:
        return 7;
    case 13:
        return 12;
    case 61:
        return 48;
    case 62:
        return 49;
    default:
        break;
    }
    // The remaining pairs are blocks a fixed distance apart, each mapped in both directions: 9 and
    // 20, 14 and 23, 28 and 43, 63 and 68 are the first of each block. Field 48 leads back to 33,
    // not to 61, so the chain 61 from 48 from 33 runs one way only.
    if (id >= 9 && id <= 11)
        return id + 11;
    if (id >= 20 && id <= 22)
        return id - 11;
    if (id >= 14 && id <= 17)
        return id + 9;
    if (id >= 23 && id <= 26)
        return id - 9;
    if (id >= 28 && id <= 41)
        return id + 15;
    if (id >= 43 && id <= 56)
        return id - 15;
    if (id >= 63 && id <= 67)
        return id + 5;
    if (id >= 68 && id <= 72)
        return id - 5;
    return -1;
}

// Lists the attribute fields a step may touch, with their sizes, and returns how many it wrote; a
// caller can use that to check offsets against a record's size. The array needs room for seven
// entries: operand 3 of the pivot and area form lists three sizes, two pivot fields and two area
// fields. The stored mark means the field is also read from the parameter block. Draw, collision
// and reset steps give 0.
int setupStepFieldUses(int32_t op, int32_t operand, S_SETUP_FIELD_USE* out) {
    int n = 0;
    auto use = [&](int32_t id, uint32_t bytes, bool stored = false) { out[n++] = S_SETUP_FIELD_USE{id, bytes, stored}; };
    switch (op) {
    case SETUP_PLACEMENT:
        // Every variant of either pass keeps to these.
        use(SF_POSITION, 16);
        use(SF_LOCAL_POSITION, 16);
        use(SF_SPAWN, 64);
        use(SF_WORLD, 64);
        use(SF_LOCAL, 64);
        use(SF_PARENT, 8);
        break;
    case SETUP_DIRECTION:
        use(SF_DIRECTION, 16);
        break;
    case SETUP_VELOCITY:
        use(SF_VELOCITY, 16);
        break;
    case SETUP_PARENT:
        use(SF_PARENT, 8);
        break;
    case SETUP_EXPRESSION_FIELD:
        if (operand >= 0 && operand <= 7)
            use(kParameterFields[operand], 4);
        break;
    case SETUP_SCALED_PARAMETERS:
    case SETUP_SCALED_PARAMETERS_PIVOT:
    case SETUP_SCALED_PARAMETERS_AREA:
    case SETUP_SCALED_PARAMETERS_PIVOT_AREA:
        if (operand >= 1 && operand <= 3) {
            for (int32_t i = 0; i < operand; ++i)
                use(SF_SIZE + i, 4, true);
        } else if (operand == 4) {
            use(SF_PARAMETER_VECTOR, 16, true);
        } else if (operand >= 5 && operand <= 8) {
            use(SF_COLOUR, 4);
            use(SF_RED + operand - 5, 4);
        }
        if (op == SETUP_SCALED_PARAMETERS_PIVOT || op == SETUP_SCALED_PARAMETERS_PIVOT_AREA) {
            use(SF_PIVOT, 16, true);
            use(SF_WORLD, 64);
        }
        if (op == SETUP_SCALED_PARAMETERS_AREA || op == SETUP_SCALED_PARAMETERS_PIVOT_AREA) {
            use(SF_AREA_SCALAR, 4);
            use(SF_AREA_VECTOR, 16, true);
        }
        break;
    case SETUP_COLOUR_FROM_BYTES:
        if (operand >= 0 && operand <= 3) {
            use(SF_COLOUR, 4);
            use(SF_RED + operand, 4);
        }
        break;
    case SETUP_COLOUR_EXPRESSIONS:
        if (operand >= 0 && operand <= 3)
            use(SF_RED + operand, 4);
        break;
    case SETUP_INVERT_PAIR:
    case SETUP_COPY_MATRIX_PAIR:
    case SETUP_COPY_VECTOR_PAIR:
    case SETUP_COPY_SCALAR_PAIR: {
        const int32_t partner = setupFieldPartner(operand);
        if (partner < 0)
            break;
        // Matches the sizes in pairStep: the inverse and the matrix copy both move 64 bytes.
        const uint32_t bytes = op == SETUP_COPY_VECTOR_PAIR ? 16 : op == SETUP_COPY_SCALAR_PAIR ? 4 : 64;
        use(operand, bytes);
        use(partner, bytes);
        break;
    }
    case SETUP_PARENT_SCALE:
        use(SF_PARENT_SIZE, 4);
        use(SF_PARENT_SIZE + 1, 4);
        use(SF_SIZE, 4);
        use(SF_SIZE + 1, 4);
        break;
    case SETUP_PARENT_ROTATION:
        use(SF_PARENT_ROTATION, 64);
        break;
    default:
        break;
    }
    return n;
}

// Gives how many bytes of the stored parameters the draw step of a container, chain or decal may
// read. A draw kind on an element of another kind gives 0, since its set-up function returns at
// once. Kinds 0 to 6 other than the container also give 0 here; their reach depends on the leaf
// field table.
int32_t setupDrawStoredBytes(int32_t elementKind, int32_t drawKind, int32_t recordBytes) {
    switch (drawKind) {
    case DRAW_CONTAINER:
        // The slot count and as many slots as the record holds.
        return elementKind == 3 ? std::max(recordBytes, 0) : 0;
    case DRAW_SPLINE_CONTAINER:
        return elementKind == 8 ? int32_t(kSingleRateSlot + 4) : 0;
    case DRAW_CHAIN:
        return elementKind == 9 ? int32_t(kChainStartWidth + 4) : 0;
    case DRAW_DECAL:
        return elementKind == 12 ? int32_t(kDecalInstance + kDecalSizeOffset + 16) : 0;
    default:
        return 0;
    }
}

// Rounds up to a multiple of 1/4096, so that 0 and 255 give exactly 0 and 1. Byte 128 gives
// floor(524542 / 255) = 2057, or about 0.5022; packColourChannel turns that into 128.06 + 0.5 and
// cuts it to 128. The excess stays below 255/4096, so each byte survives the trip there and back.
float unpackColourByte(uint32_t byte) { return std::floor((float(byte) * 4096.0f + 254.0f) / 255.0f) / 4096.0f; }

uint8_t packColourChannel(float value) {
    const float scaled = value * 255.0f + 0.5f;
    // The negated comparison sends a NaN to 0 together with negative values. The upper limit comes
    // before the conversion, so 1.0, which scales to 255.5, gives 255.
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(int32_t(scaled));
}

void runSetupProgram(const uint8_t* program, uint8_t* node, uint8_t* instance, uint8_t* generator,
                     const Matrix4& spawnMatrix, const Vector4& spawnPosition, uint8_t* parent) {
    if (program == nullptr)
        return;
    SetupContext context;
    context.generator = generator;
    context.spawnMatrix = spawnMatrix;
    context.spawnPosition = spawnPosition;
    context.parent = parent;
    const uint32_t count = stepCount(program);
    // The steps run in stored order, and later ones build on earlier results: the pivot shift
    // needs the world matrix, and a pair copy needs its source field written. A program whose
    // count is 0 changes nothing.
    for (uint32_t i = 0; i < count; ++i) {
        int32_t op, operand;
        readStep(program, i, &op, &operand);
        runSetupStep(node, instance, context, op, operand);
    }
}

namespace {

// One step as an action of an element's action list. A spawn hands over (spawner, spawn matrix,
// spawn position, parent locator): the set-up step runs, with the identity for a missing matrix and
// the origin for a missing position. A list run with no arguments at all (the element's runActions
// on a live instance) re-derives the instance: the finishing step runs, so that the instance keeps
// its place instead of being set up again at the origin without its parent.
void runSetupStepAction(uint8_t* element, uint8_t* record, int32_t argument, int32_t number,
                        const uint64_t arguments[4]) {
    // The fourth argument, the parent, is not part of the test: a call that hands over just a
    // parent also runs the finishing step, which takes the parent from the record instead.
    if (arguments[0] == 0 && arguments[1] == 0 && arguments[2] == 0) {
        // Action numbers are one higher than opcodes, as installSetupStepActions registers them,
        // so 1 is taken off in both branches.
        runFinishStep(element, record, number - 1, argument);
        return;
    }
    SetupContext context;
    context.generator = reinterpret_cast<uint8_t*>(uintptr_t(arguments[0]));
    if (const auto* matrix = reinterpret_cast<const float*>(uintptr_t(arguments[1])))
        std::memcpy(context.spawnMatrix.raw(), matrix, sizeof(float) * 16);
    if (const auto* position = reinterpret_cast<const float*>(uintptr_t(arguments[2])))
        context.spawnPosition = Vector4(position[0], position[1], position[2], position[3]);
    context.parent = reinterpret_cast<uint8_t*>(uintptr_t(arguments[3]));
    runSetupStep(element, record, context, number - 1, argument);
}

} // namespace

void installSetupStepActions() {
    // One function serves all opcodes and tells them apart by the action number it is called with.
    // Until this has run, action lists do not reach the set-up steps through it.
    for (int32_t op = 0; op < kSetupOpcodes; ++op)
        setEffectAction(op + 1, &runSetupStepAction);
}

void runFinishProgram(const uint8_t* program, uint8_t* node, uint8_t* instance) {
    if (program == nullptr)
        return;
    // Backwards, so that a step which set-up ran later has its value in place before an earlier
    // one reads it. With the steps "unpack red" and then "copy into field 36 from its partner 51",
    // the copy runs first here and the red byte is packed from the copied value. The loop counts
    // down before its body, so a count of 0 ends at once.
    for (uint32_t i = stepCount(program); i-- > 0;) {
        int32_t op, operand;
        readStep(program, i, &op, &operand);
        runFinishStep(node, instance, op, operand);
    }
}

} // namespace vxgl
