// Volume affectors: placement, the per-particle test and the five reactions.
#include "vxgl/effect/VolumeAffector.h"

#include <cstring>

#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EmitterShape.h"

namespace vxgl {
namespace {

namespace ew = effectwords;

// Tests particles against a placed volume and carries out the reaction that the affector's data
// selects. An affector is raw bytes, so every field is read and written at a fixed offset, and its
// stored world-to-volume matrix links placement to testing. One of the two init functions must set
// that matrix before applyVolumeAffector reads it, and updateAffector rebuilds it after the
// locator moves. The test brings the particle's position into volume space, asks the shape whether
// it lies inside and passes the answer to a reaction from the table. Reactions return 1 for inside
// and 0 for outside.
Matrix4 volAffectorMatrix(const uint8_t* affector, uint32_t at) {
    Matrix4 m;
    std::memcpy(m.raw(), affector + at, 64);
    return m;
}

// Folds the locator's inverse and the placement into one stored matrix, so each particle costs a
// single transform. The result goes stale when either input changes.
void volPlaceVolume(uint8_t* affector) {
    Matrix4 w;
    Matrix4::multiply(&w, locatorInverse(affector + kAffectorLocator), volAffectorMatrix(affector, kAffectorPlacement));
    std::memcpy(affector + kAffectorWorldToVolume, w.raw(), 64);
}

// Treats the point as a row vector, so row 3 is the translation and counts in proportion to p[3].
// The output must not overlap the input, which is still read after out[0] is written.
void volTransformPoint(const Matrix4& m, const float* p, float* out) {
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.at(0, c) + p[1] * m.at(1, c) + p[2] * m.at(2, c) + p[3] * m.at(3, c);
}

// The inverse of a matrix whose rows are orthogonal: each row over its squared length, transposed,
// and the translation brought along.
Matrix4 volOrthogonalInverse(const Matrix4& m) {
    Matrix4 out = Matrix4::identity();
    for (int r = 0; r < 3; ++r) {
        const float l2 = m.at(r, 0) * m.at(r, 0) + m.at(r, 1) * m.at(r, 1) + m.at(r, 2) * m.at(r, 2);
        // A zero-length row gives a zero column instead of a division by zero. For a row (2, 0,
        // 0), l2 is 4 and k is 0.25, so the inverse holds 0.5.
        const float k = l2 > 0.0f ? 1.0f / l2 : 0.0f;
        for (int c = 0; c < 3; ++c)
            out.at(c, r) = m.at(r, c) * k;
    }
    // Needs the finished 3x3 part. With that row and a translation of 6 along x, the new
    // translation is -3: x = 1 maps to 8, and 8 * 0.5 - 3 gives 1 again.
    for (int c = 0; c < 3; ++c)
        out.at(3, c) = -(m.at(3, 0) * out.at(0, c) + m.at(3, 1) * out.at(1, c) + m.at(3, 2) * out.at(2, c));
    return out;
}

uint32_t volReactRemove(const uint8_t*, const S_AFFECTOR_NODE& node, uint8_t* particle, bool inside, const float*) {
    if (inside)
        return 1;
    // Without a block the particle outside stays alive, but the result is still 0.
    if (node.block != nullptr)
        killInstance(node.node, particle, node.block);
    return 0;
}

uint32_t volReactFlagA(const uint8_t*, const S_AFFECTOR_NODE&, uint8_t* particle, bool inside, const float*) {
    setParticleInsideA(particle, inside);
    return inside ? 1 : 0;
}

uint32_t volReactFlagB(const uint8_t*, const S_AFFECTOR_NODE&, uint8_t* particle, bool inside, const float*) {
    setParticleInsideB(particle, inside);
    return inside ? 1 : 0;
}

// The entered mark in the particle's first word remembers an earlier test that found it inside.
// Actions are requested on every inside test, but run just on the first outside test after one,
// because clearing the mark stops a repeat.
uint32_t volReactEvents(const uint8_t*, const S_AFFECTOR_NODE& node, uint8_t* particle, bool inside, const float*) {
    const S_EFFECT_ELEMENT_OPS& ops = effectElementOps(elementKind(node.node));
    const uint32_t first = ew::loadU32(particle);
    if (inside) {
        ops.requestActions(node.node, particle);
        // The word is loaded again instead of reusing the earlier copy, so that bits changed
        // during requestActions are kept.
        ew::store32(particle, int32_t(ew::loadU32(particle) | kParticleEnteredMark));
        return 1;
    }
    if ((first & kParticleEnteredMark) != 0) {
        ops.runActions(node.node, particle);
        clearParticleEnteredMark(particle);
    }
    return 0;
}

uint32_t volReactWrap(const uint8_t* affector, const S_AFFECTOR_NODE& node, uint8_t* particle, bool inside,
                   const float* local) {
    if (inside)
        return 1;
    const uint8_t* shape = affector + kAffectorShape;
    float wrapped[4];
    emitterShapeOps(shapeKind(shape)).wrapPoint(shape, wrapped, local);
    float world[4];
    // The shape wraps in volume space, so the point must go back through the inverse before it
    // replaces the particle's position. That inverse holds only while the stored matrix has
    // orthogonal rows. All four floats are overwritten.
    volTransformPoint(volOrthogonalInverse(volAffectorMatrix(affector, kAffectorWorldToVolume)), wrapped, world);
    std::memcpy(particle + node.positionOffset, world, 16);
    return 0;
}

using volReaction = uint32_t (*)(const uint8_t*, const S_AFFECTOR_NODE&, uint8_t*, bool, const float*);
// The order is part of the data format: the affector's reaction number indexes this table
// directly.
constexpr volReaction kReactions[kVolumeReactions] = {volReactRemove, volReactFlagA, volReactFlagB, volReactEvents, volReactWrap};

void volPrepareAffector(uint8_t* affector) {
    bindShapeOps(affector + kAffectorShape);
    const uint64_t one = 1;
    std::memcpy(affector + kAffectorLocator + kLocatorMark, &one, 8);
}

} // namespace

// Goes through memcpy because the byte pointer promises no 16-bit alignment. The word's other bits
// are kept.
void setFlagBits(uint8_t* at, uint16_t bits, bool on) {
    uint16_t word;
    std::memcpy(&word, at, 2);
    word = on ? uint16_t(word | bits) : uint16_t(word & ~bits);
    std::memcpy(at, &word, 2);
}

void setParticleInsideA(uint8_t* particle, bool on) { setFlagBits(particle + kParticleFlagWord, kParticleInsideA, on); }

void setParticleInsideB(uint8_t* particle, bool on) { setFlagBits(particle + kParticleFlagWord, kParticleInsideB, on); }

uint16_t particleFlags(const uint8_t* particle) {
    uint16_t word;
    std::memcpy(&word, particle + kParticleFlagWord, 2);
    return word;
}

void clearParticleEnteredMark(uint8_t* particle) {
    ew::store32(particle, int32_t(ew::loadU32(particle) & ~kParticleEnteredMark));
}

void initAffector(uint8_t* affector, const S_EFFECT_ATTACH_LIST* list) {
    volPrepareAffector(affector);
    // The attach points are resolved first because the matrix is built from the locator.
    resolveAttachPoints(affector + kAffectorLocator, list);
    volPlaceVolume(affector);
}

// With no attach list, the placement alone serves as the world-to-volume matrix.
void initAffectorUnattached(uint8_t* affector) {
    volPrepareAffector(affector);
    std::memset(affector + kAffectorLocator + kLocatorPointA, 0, 16);
    std::memcpy(affector + kAffectorWorldToVolume, affector + kAffectorPlacement, 64);
}

void updateAffector(uint8_t* affector, const S_EFFECT_ATTACH_LIST* list, float dt) {
    uint8_t* locator = affector + kAffectorLocator;
    resolveAttachPoints(locator, list);
    recompute(locator, dt);
    volPlaceVolume(affector);
}

uint32_t applyVolumeAffector(const uint8_t* affector, const S_AFFECTOR_NODE& node, uint8_t* particle) {
    const uint32_t mask = ew::loadU32(affector + kAffectorMask);
    // The counter thins out the tests: one runs only when the old count shares no bit with the
    // mask. Mask 3 tests at counts 0, 4 and 8 and skips 1, 2 and 3. A skipped call returns the new
    // count, not an inside answer.
    if (mask != 0 && node.counterOffset >= 0) {
        const uint32_t c = ew::loadU32(particle + node.counterOffset);
        ew::store32(particle + node.counterOffset, int32_t(c + 1));
        if ((mask & c) != 0)
            return c + 1;
    }
    float local[4];
    volTransformPoint(volAffectorMatrix(affector, kAffectorWorldToVolume),
                   reinterpret_cast<const float*>(particle + node.positionOffset), local);
    const uint8_t* shape = affector + kAffectorShape;
    const bool inside = emitterShapeOps(shapeKind(shape)).contains(shape, local);
    // The index is not checked here, so the affector must have passed verifyVolumeAffector.
    return kReactions[ew::load32(affector + kAffectorReaction)](affector, node, particle, inside, local);
}

bool verifyVolumeAffector(const uint8_t* block, uint32_t length, int64_t at, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // Ensures that the fixed fields and the shape's first 8 bytes lie in the block before any of
    // them is read.
    if (at < 0 || at % 4 != 0 || at + kAffectorShape + 8 > int64_t(length))
        return fail("volume affector outside the block");
    const uint8_t* a = block + at;
    const uint32_t bytes = ew::loadU32(a);
    if (bytes < kAffectorShape + 8 || at + int64_t(bytes) > int64_t(length))
        return fail("volume affector of " + std::to_string(bytes) + " bytes does not fit");
    const int32_t reaction = ew::load32(a + kAffectorReaction);
    if (reaction < 0 || reaction >= kVolumeReactions)
        return fail("volume affector reaction " + std::to_string(reaction) + " outside 0 to 4");
    if (getLocatorKind(a + kAffectorLocator) >= kLocatorKinds)
        return fail("volume affector locator kind outside 0 and 1");
    if (!verifyEmitterShape(block, length, at + kAffectorShape, error))
        return false;
    // The shape was checked against the block; this holds it to the affector's own size. The
    // subtraction cannot wrap, since bytes is at least kAffectorShape + 8.
    if (ew::loadU32(a + kAffectorShape) > bytes - kAffectorShape)
        return fail("volume affector shape runs past the affector");
    return true;
}

} // namespace vxgl
