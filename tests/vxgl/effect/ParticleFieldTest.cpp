// Force fields: the leaf formulas against hand-worked values, groups in a locator's space, weighted
// nodes, noise over time, resets of nested trees, parameter requests and the checks that refuse
// bad field sets.
#include "vxgl/effect/ParticleField.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/ParameterRequest.h"
#include "vxgl/effect/ParticleCurves.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::FieldNodeDesc;

// Builds the descriptor of a single field. The values are unnamed and their order depends on the
// kind: for FIELD_POINT the fifth is the core radius R and the sixth the strength S, so {0, 0, 0,
// 0, 1, 2} has R = 1 and S = 2.
FieldNodeDesc leaf(int32_t kind, std::vector<float> values) {
    FieldNodeDesc d;
    d.kind = kind;
    d.values = std::move(values);
    return d;
}

// The kind is not set here, so it keeps the descriptor's default; a weighted group has to
// overwrite it afterwards. An empty locator list gives a group without a space of its own.
FieldNodeDesc group(std::vector<FieldNodeDesc> children, std::vector<float> locator = {}) {
    FieldNodeDesc d;
    d.children = std::move(children);
    d.locator = std::move(locator);
    return d;
}

// Copies the 16 floats out, so a temporary matrix may be passed.
std::vector<float> matrixOf(const Matrix4& m) { return std::vector<float>(m.raw(), m.raw() + 16); }

// Checks only as many components as the list holds, each within an absolute 1e-5, so got must have
// at least that many floats.
void expectVector(const float* got, std::initializer_list<float> want, const std::string& name) {
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-5f) << name << " component " << i;
        ++i;
    }
}

// A sphere weight region of radius 1 round the origin (step falloff).
std::vector<uint8_t> unitSphereRegion() {
    // The region stays all zero except for its kind at byte 4 and its radius at byte 80 (64 + 16).
    std::vector<uint8_t> r(96, 0);
    const int32_t kind = REGION_SPHERE;
    const float radius = 1.0f;
    std::memcpy(r.data() + 4, &kind, 4);
    std::memcpy(r.data() + 64 + 16, &radius, 4);
    return r;
}

// A block holding one field set (linked to the block), verified (which binds its regions) and reset.
struct FieldBlock {
    // Takes the descriptor by value so that it can be marked as owned without changing the
    // caller's. The order matters: verification binds the regions, and the reset runs only on a
    // block that passed. A constructor cannot use ASSERT, so a test must check verified itself
    // before it touches set().
    explicit FieldBlock(FieldNodeDesc set) {
        set.owned = true;
        particlefile::ParticleBlock block;
        block.fieldSets = {particlefile::makeFieldNode(set)};
        bytes = particlefile::buildParticleBlock(block);
        std::string error;
        verified = verifyParticleSystem(bytes.data(), bytes.size(), &error);
        EXPECT_TRUE(verified) << error;
        if (verified)
            initFieldSet(this->set(), system());
    }
    S_PARTICLE_SYSTEM* system() { return reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes.data()); }
    uint8_t* set() { return particleElement(system(), ParticleList::FieldSets, 0); }
    // A child link is a signed byte offset counted from its own slot, not from the start of the
    // group: the link of child 1 counts from kFieldChildren + 4. Neither the index nor the link is
    // checked, so call it only on a verified block and with a valid index.
    uint8_t* child(uint8_t* group, uint32_t i) {
        int32_t link;
        std::memcpy(&link, group + kFieldChildren + 4 * i, 4);
        return group + kFieldChildren + 4 * i + link;
    }
    // Owns the block. The pointers from system(), set() and child() lead into this buffer, so it
    // must not be resized while they are in use.
    std::vector<uint8_t> bytes;
    bool verified = false;
};

// Copies the bytes instead of casting the pointer, which keeps the read valid at any alignment.
float floatAt(const uint8_t* node, uint32_t at) {
    float v;
    std::memcpy(&v, node + at, 4);
    return v;
}

TEST(ParticleFieldTest, LeafFormulasMatchWorkedValues) {
    const float yAxis[4] = {0, 1, 0, 0};
    struct Case {
        const char* name;
        FieldNodeDesc node;
        std::vector<float> position;
        std::vector<float> expected;
    };
    // The vortex row follows the cross product of axis and offset: (0, 1, 0) x (1, 0, 0) = (0, 0,
    // -1). The line rows use only the part of the offset across the axis: 1 * 2 / 4 = 0.5 outside
    // the core and 1 * 0.5 / 1 = 0.5 inside it.
    const std::vector<Case> cases = {
        {"uniform", leaf(FIELD_UNIFORM, {1, 2, 3, 4}), {9, 9, 9, 0}, {1, 2, 3, 4}},
        // S = 2, R = 1: inverse square outside (2 * 2 / 8), linear in the core (2 * 0.5 / 1).
        {"point outside", leaf(FIELD_POINT, {0, 0, 0, 0, 1, 2}), {2, 0, 0, 0}, {0.5f, 0, 0, 0}},
        {"point core", leaf(FIELD_POINT, {0, 0, 0, 0, 1, 2}), {0.5f, 0, 0, 0}, {1, 0, 0, 0}},
        // On the moment's axis a dipole gives 2 S / r^3.
        {"dipole on axis", leaf(FIELD_DIPOLE, {0, 0, 0, 0, 1, 0, 0, 0, 1, 1}), {2, 0, 0, 0}, {0.25f, 0, 0, 0}},
        // The line through the origin along y: the height does not matter.
        {"line", leaf(FIELD_LINE, {0, 0, 0, 0, yAxis[0], yAxis[1], yAxis[2], yAxis[3], 1, 1}), {2, 5, 0, 0}, {0.5f, 0, 0, 0}},
        {"line lower", leaf(FIELD_LINE, {0, 0, 0, 0, 0, 1, 0, 0, 1, 1}), {2, -30, 0, 0}, {0.5f, 0, 0, 0}},
        {"line core", leaf(FIELD_LINE, {0, 0, 0, 0, 0, 1, 0, 0, 1, 1}), {0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}},
        {"vortex", leaf(FIELD_VORTEX, {0, 0, 0, 0, 0, 1, 0, 0, 0.01f, 1}), {1, 0, 0, 0}, {0, 0, -1, 0}},
        // Whirl with only its radial strength: n = (2, 0, 0), 1 / |n|^2 = 1/4.
        {"whirl radial", leaf(FIELD_WHIRL, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0}), {2, 7, 0, 0}, {0.5f, 0, 0, 0}},
        // Whirl lift: sqrt(u) v Sa along the axis = 2 * 1/4 * 1.
        {"whirl lift", leaf(FIELD_WHIRL, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1}), {2, 7, 0, 0}, {0, 0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        // A leaf is evaluated here as bare node bytes, with no block around it, no verification
        // and no reset.
        const std::vector<uint8_t> node = particlefile::fieldNodeBytes(c.node);
        float out[4];
        evaluateField(node.data(), out, c.position.data());
        expectVector(out, {c.expected[0], c.expected[1], c.expected[2], c.expected[3]}, c.name);
    }
}

TEST(ParticleFieldTest, GroupsEvaluateInTheirLocatorsSpaceAndTurnTheSumBack) {
    // A pure translation T: the children see p - T and the sum comes back unchanged.
    Matrix4 shift = Matrix4::identity();
    // Row 3 of the matrix holds the translation. The point at x = 5 is then seen at x = 2 in local
    // space, which gives 2 * 2 / 8 = 0.5.
    shift.at(3, 0) = 3.0f;
    FieldBlock shifted(group({leaf(FIELD_POINT, {0, 0, 0, 1, 1, 2})}, matrixOf(shift)));
    ASSERT_TRUE(shifted.verified);
    const float p[4] = {5, 0, 0, 1};
    float out[4];
    evaluateField(shifted.set(), out, p);
    expectVector(out, {0.5f, 0, 0, 0}, "translated point");

    // A quarter turn about y: a uniform x field in local space is world -z.
    Matrix4 turn;
    Matrix4::rotationAxis(&turn, Vector3(0, 1, 0), float(M_PI / 2));
    // The translation must not show in the result. The two leaves add up to a fourth component of
    // 1, so transforming the sum as a point would add this 4 to z.
    turn.at(3, 2) = 4.0f;
    FieldBlock turned(group({leaf(FIELD_UNIFORM, {1, 0, 0, 0.5f}), leaf(FIELD_UNIFORM, {1, 0, 0, 0.5f})}, matrixOf(turn)));
    ASSERT_TRUE(turned.verified);
    evaluateField(turned.set(), out, p);
    // The expected direction is read from the matrix's first row, so the check does not depend on
    // the sign convention of rotationAxis. The fourth components, 0.5 + 0.5, come through
    // unturned.
    expectVector(out, {turn.at(0, 0) * 2, turn.at(0, 1) * 2, turn.at(0, 2) * 2, 1.0f}, "turned sum");

    // Bound to another locator for one evaluation, the group takes that locator's space instead.
    uint8_t locator[kLocatorBytes] = {};
    const uint16_t matrixKind = uint16_t(kLocatorMatrix);
    std::memcpy(locator + kLocatorKind, &matrixKind, 2);
    Matrix4 other = Matrix4::identity();
    other.at(3, 0) = 1.0f;
    setTransform(locator, &other, 0.0f);
    evaluateFieldBound(shifted.set(), locator, out, p);
    expectVector(out, {2.0f / 16.0f, 0, 0, 0}, "bound to another locator"); // at distance 4: 2 * 4 / 64
    evaluateFieldBound(shifted.set(), nullptr, out, p);
    expectVector(out, {2.0f / 25.0f, 0, 0, 0}, "bound to no locator"); // at distance 5: 2 / 25
    // The locator given to evaluateFieldBound may replace the group's own only for that call, so
    // the stored link must still be there after both calls.
    int32_t own;
    std::memcpy(&own, shifted.set() + kFieldLocator, 4);
    EXPECT_NE(own, 0) << "the group keeps its own locator";
}

TEST(ParticleFieldTest, WeightedNodesScaleByTheirRegionAndSkipWhereItIsZero) {
    // A weighted kind is the plain kind plus FIELD_WEIGHTED, and it needs a region to be accepted
    // by verification.
    FieldNodeDesc weightedLeaf = leaf(FIELD_WEIGHTED + FIELD_UNIFORM, {1, 2, 3, 4});
    weightedLeaf.region = unitSphereRegion();
    FieldNodeDesc weightedGroup = group({leaf(FIELD_UNIFORM, {0, 0, 5, 0})});
    weightedGroup.kind = FIELD_WEIGHTED + FIELD_GROUP;
    weightedGroup.region = unitSphereRegion();
    FieldBlock block(group({weightedLeaf, weightedGroup}));
    ASSERT_TRUE(block.verified);
    float out[4];
    const float inside[4] = {0.5f, 0, 0, 1};
    evaluateField(block.set(), out, inside);
    // At distance 0.5 both weights are 1, so the plain outer group adds (1, 2, 3, 4) and (0, 0, 5,
    // 0).
    expectVector(out, {1, 2, 8, 4}, "inside both regions");
    const float outside[4] = {3, 0, 0, 1};
    // The array still holds (1, 2, 8, 4) from the evaluation before, so a skipped node has to
    // write zeros and not just leave its output alone.
    evaluateField(block.child(block.set(), 0), out, outside);
    EXPECT_EQ(std::memcmp(out, std::vector<float>(4, 0.0f).data(), 16), 0) << "exactly zero outside";
    evaluateField(block.set(), out, outside);
    expectVector(out, {0, 0, 0, 0}, "group outside");
}

TEST(ParticleFieldTest, NoiseFollowsTheAxesOfItsMask) {
    // Mask 7 reads x, y, z only: the clock does not move it. Mask 8 reads the clock only.
    FieldNodeDesc spatial = leaf(FIELD_NOISE, {0.3f, 0.3f, 0.3f, 0, 0, 0, 0, 0, 1, 1});
    // The mask has one bit per axis: x is 1, y is 2, z is 4 and the clock is 8, so 7 selects the
    // three space axes.
    spatial.axisMask = 7;
    spatial.octaves = 3;
    // Copied after the octaves are set, so the two noises differ only in their mask.
    FieldNodeDesc temporal = spatial;
    temporal.axisMask = 8;
    FieldBlock block(group({spatial, temporal}));
    ASSERT_TRUE(block.verified);
    uint8_t* a = block.child(block.set(), 0);
    uint8_t* b = block.child(block.set(), 1);
    const float p[4] = {1.7f, 0.4f, 2.2f, 1}, q[4] = {-3.1f, 5.5f, 0.9f, 1};
    float a0[4], a1[4], b0[4], b1[4], bq[4];
    evaluateField(a, a0, p);
    evaluateField(b, b0, p);
    evaluateField(b, bq, q);
    // One update of the set moves the clocks of both children. The first samples must be taken
    // before it, or there would be nothing to compare the later ones with.
    updateFieldSet(block.set(), 0.37f);
    evaluateField(a, a1, p);
    evaluateField(b, b1, p);
    EXPECT_EQ(std::memcmp(a0, a1, 16), 0);
    EXPECT_EQ(std::memcmp(b0, bq, 16), 0) << "a clock-only noise is the same everywhere";
    EXPECT_NE(std::memcmp(b0, b1, 16), 0) << "and moves with the clock";
    EXPECT_FLOAT_EQ(floatAt(b, kFieldElapsed), 0.37f);
}

TEST(ParticleFieldTest, ResetRestoresEveryNestedValueAndClock) {
    FieldBlock block(group({leaf(FIELD_POINT, {1, 2, 3, 0, 1, 2}), group({leaf(FIELD_VORTEX, {0, 0, 0, 0, 0, 1, 0, 0, 1, 3})})}));
    ASSERT_TRUE(block.verified);
    uint8_t* set = block.set();
    uint8_t* point = block.child(set, 0);
    uint8_t* inner = block.child(set, 1);
    uint8_t* vortex = block.child(inner, 0);
    updateFieldSet(set, 0.25f);
    updateFieldSet(set, 0.25f);
    // Two steps of 0.25 must reach a leaf two levels below the set.
    EXPECT_FLOAT_EQ(floatAt(vortex, kFieldElapsed), 0.5f);
    const float changed = 42.0f;
    // These bytes hold live values that started as 1, 2, 3 and 0. Overwriting them with 42 makes
    // sure the checks below see restored values and not untouched ones.
    for (uint8_t* at : {point + 32, point + 68, vortex + 100, vortex + 48})
        std::memcpy(at, &changed, 4);
    // Clears the restart mark so that the 1 expected below can only come from the reset message,
    // not from the reset done when the block was built.
    std::memset(vortex + kFieldRestart, 0, 4);
    uint64_t none = 0;
    // Message 1 is the reset. It has to go down through the inner group to the vortex as well.
    handleFieldSetMessage(set, 1, &none);
    EXPECT_FLOAT_EQ(floatAt(point, 32), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(point, 68), 2.0f);
    EXPECT_FLOAT_EQ(floatAt(vortex, 100), 3.0f);
    EXPECT_FLOAT_EQ(floatAt(vortex, 48), 0.0f);
    for (uint8_t* node : {set, point, inner, vortex}) {
        EXPECT_EQ(floatAt(node, kFieldElapsed), 0.0f);
        uint32_t mark;
        std::memcpy(&mark, node + kFieldRestart, 4);
        EXPECT_EQ(mark, 1u);
    }
}

// A minimal heap for the effect. Memory comes back zeroed, the tag is ignored, and a failed calloc
// is passed on as null.
class FieldTestHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return std::calloc(1, size); }
    void free(void* p) override { std::free(p); }
};

TEST(ParticleFieldTest, AParticleEffectStepsItsFieldSetsAndResetsThemOnCommand) {
    FieldNodeDesc set = group({leaf(FIELD_POINT, {0, 0, 0, 0, 1, 2})});
    set.owned = true;
    particlefile::ParticleBlock block;
    block.fieldSets = {particlefile::makeFieldNode(set)};
    const std::vector<uint8_t> record = particlefile::buildParticleRecord(block);
    FieldTestHeap heap;
    CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &heap, nullptr, nullptr);
    ASSERT_NE(effect, nullptr);
    uint8_t* live = particleElement(effect->getSystem(), ParticleList::FieldSets, 0);
    // Follows the link by hand, as FieldBlock::child does, because this block belongs to the
    // effect.
    int32_t link;
    std::memcpy(&link, live + kFieldChildren, 4);
    uint8_t* point = live + kFieldChildren + link;
    effect->update(0.5f);
    effect->update(0.25f);
    EXPECT_FLOAT_EQ(floatAt(live, kFieldElapsed), 0.75f);
    EXPECT_FLOAT_EQ(floatAt(point, kFieldElapsed), 0.75f);
    const float moved = 9.0f;
    std::memcpy(point + 32, &moved, 4);
    // The message word carries the field set group from bit 8 up and the command in the low byte.
    // Command 1 is the same reset that handleFieldSetMessage takes.
    effect->sendMessage((0xFFu << 24) | (kParticleMessageFieldSets << 8) | 1u, 0);
    EXPECT_EQ(floatAt(point, 32), 0.0f);
    EXPECT_EQ(floatAt(point, kFieldElapsed), 0.0f);
    // Must be worked out before release(), while live and the system can still be used. As an
    // offset from the system's start it also fits the record, where the block begins 84 bytes in.
    const size_t setAt = size_t(live - reinterpret_cast<uint8_t*>(effect->getSystem()));
    effect->release();

    // A block whose field set has a kind outside the table is refused before anything is bound.
    std::vector<uint8_t> bad = record;
    const uint32_t kind = 25;
    std::memcpy(bad.data() + 84 + setAt + 4, &kind, 4);
    EXPECT_EQ(CParticleEffect::createFromRecord(bad.data(), bad.size(), &heap, nullptr, nullptr), nullptr);
}

TEST(ParticleFieldTest, ParameterRequestsSetTheLocatorsAttachIndicesUnlessLocked) {
    FieldBlock block(group({leaf(FIELD_UNIFORM, {1, 0, 0, 0})}, matrixOf(Matrix4::identity())));
    ASSERT_TRUE(block.verified);
    uint8_t* set = block.set();
    int32_t link;
    std::memcpy(&link, set + kFieldLocator, 4);
    uint8_t* locator = set + kFieldLocator + link;
    // The request travels as its address inside a 64-bit value, so it must stay alive until the
    // message has been handled. Changing its fields is enough to send another one.
    S_PARAMETER_REQUEST request;
    request.id = 19;
    request.value = 5;
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(&request));
    handleFieldSetMessage(set, 6, &value);
    int32_t index;
    std::memcpy(&index, locator + kLocatorIndexB, 4);
    EXPECT_EQ(index, 5);
    // Sent while the set is still unlocked, so the lock cannot be the reason that this request
    // leaves the attach indices alone.
    request.id = 21; // not an attach index
    request.value = 9;
    handleFieldSetMessage(set, 6, &value);
    const uint32_t locked = 1;
    // With the lock set, id 17 must no longer write the first attach index. It keeps its -1, which
    // also shows that neither request stored the 9.
    std::memcpy(set + kFieldParameterLock, &locked, 4);
    request.id = 17;
    handleFieldSetMessage(set, 6, &value);
    std::memcpy(&index, locator + kLocatorIndexA, 4);
    EXPECT_EQ(index, -1);
}

TEST(ParticleFieldTest, BadFieldSetsAreRefused) {
    FieldNodeDesc noise = leaf(FIELD_NOISE, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1});
    const FieldNodeDesc good = group({leaf(FIELD_POINT, {0, 0, 0, 0, 1, 1}), noise});
    particlefile::ParticleBlock block;
    block.fieldSets = {particlefile::makeFieldNode(good)};
    const std::vector<uint8_t> image = particlefile::buildParticleBlock(block);
    std::string error;
    // The unpatched image has to pass first; otherwise a refusal below could not be put down to
    // the patched word.
    ASSERT_TRUE(verifyParticleSystem(image.data(), image.size(), &error)) << error;
    // particleElement needs a writable system, so the offsets are worked out on a copy and the
    // image stays as built.
    std::vector<uint8_t> copy = image;
    auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(copy.data());
    const size_t setAt = size_t(particleElement(system, ParticleList::FieldSets, 0) - copy.data());
    int32_t link;
    std::memcpy(&link, image.data() + setAt + kFieldChildren, 4);
    const size_t pointAt = setAt + kFieldChildren + size_t(link);
    std::memcpy(&link, image.data() + setAt + kFieldChildren + 4, 4);
    const size_t noiseAt = setAt + kFieldChildren + 4 + size_t(link);

    // Changes one 32-bit word in a fresh copy, so the cases do not affect each other.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bad = image;
        std::memcpy(bad.data() + at, &value, 4);
        return bad;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* reason;
    };
    // Several patches sit just past a limit: kind 20 after 19, one octave above the maximum, and
    // mask 16 after the four axis bits, whose sum is 15. The overlap cases work through relative
    // links: a first child link of -kFieldChildren leads back to the group's own start, and a
    // locator link of -(kFieldLocator - 8) lands at byte 8 of the group.
    const std::vector<Case> cases = {
        {"leaf at the top", patched(setAt + 4, FIELD_POINT), "not a group"},
        {"kind 20", patched(pointAt + 4, 20), "outside 0 to 19"},
        {"child outside", patched(setAt + kFieldChildren, 0x40000000u), "outside the block"},
        {"child count past the node", patched(setAt + kFieldChildCount, 1000), "bytes"},
        {"noise octaves", patched(noiseAt + 104, kMaxFieldOctaves + 1), "octaves"},
        {"axis mask", patched(noiseAt + 108, 16), "axis mask"},
        {"region outside", patched(pointAt + kFieldRegion, 0x40000000u), "weight region"},
        {"weighted without a region", patched(pointAt + 4, FIELD_WEIGHTED + FIELD_POINT), "weight region"},
        {"locator outside", patched(setAt + kFieldLocator, 0x40000000u), "locator"},
        {"module table outside", patched(pointAt + kFieldModuleCount, 1), "module"},
        // A child that names its own group, and a node listed as two children: resets would write
        // through one into the other.
        {"cycle", patched(setAt + kFieldChildren, uint32_t(-int32_t(kFieldChildren))), "shares bytes"},
        {"child reached twice", patched(setAt + kFieldChildren + 4, uint32_t(int32_t(pointAt) - int32_t(setAt + kFieldChildren + 4))),
         "shares bytes"},
        // The frame rewrites a locator's placement: one laid over its own group would rewrite the links.
        {"locator over its group", patched(setAt + kFieldLocator, uint32_t(-int32_t(kFieldLocator - 8))),
         "shares bytes"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a message left from the one before cannot satisfy the
        // search.
        error.clear();
        EXPECT_FALSE(verifyParticleSystem(c.image.data(), c.image.size(), &error)) << c.name;
        // Looking for the reason as well catches a block that is refused by a different check than
        // the one the case aims at.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
