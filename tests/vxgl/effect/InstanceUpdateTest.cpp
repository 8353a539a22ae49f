// The per-frame instance step on bodies made by the particle writer: life and fade kills, the draw
// bit, the hook and the collision object, frozen containers, container emitters (rates, carries,
// spread spawns moved back along the parent's motion), pool compaction and the verifier's checks
// of the fields the step follows.
#include "vxgl/effect/InstanceUpdate.h"

#include "EffectTestBody.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/TrailHistory.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace vxgl;
using effecttest::appendBytes;
using effecttest::Body;
using effecttest::floatAt;
using effecttest::linkWithin;
using effecttest::putFloat;
using effecttest::putWord;
using effecttest::setFloatAt;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

// The tests place their leaf fields by hand inside these 128 bytes. The highest is the 16-byte
// start position stored at 112, which ends exactly at 128, so a smaller record would let that copy
// run past the instance.
constexpr int32_t kLeafRecord = 128;

// Writes {word, rate, carry} of rate slot `index` of a container instance of recordBytes bytes;
// false (nothing written) when the slot lies outside the record.
bool setRateSlot(uint8_t* parent, int32_t recordBytes, uint32_t index, uint32_t word, float rate,
                 float carry) {
    // Worked out in 64 bits so that a large index cannot wrap round to a small offset and pass the
    // range test.
    const uint64_t at = kRateSlotBase + uint64_t(kRateSlotStride) * index;
    // The sign is tested before the cast, because a negative size turned into uint64_t would
    // become huge and let every slot through. The whole slot has to fit, not just its start.
    if (recordBytes < 0 || at + kRateSlotStride > uint64_t(recordBytes))
        return false;
    // The three fields sit 4 bytes apart. Tests that use slot 0 read its carry back as the float
    // at 340 of the parent.
    effectwords::store32(parent + at, int32_t(word));
    effectwords::storeFloat(parent + at + 4, rate);
    effectwords::storeFloat(parent + at + 8, carry);
    return true;
}

// A kind-0 element of four records with the given update options; age at 108, life at 104, the
// opacity byte at 51.
ParticleElement leafElement(uint32_t options, int32_t perBlock = 4) {
    // The record size goes into the word right behind the kind's own header, so its offset depends
    // on the kind. The verifier test overwrites the same word of a kind-4 node to make a record
    // too short.
    ParticleElement e = particlefile::makeNode(0, kElementFlagUpdated);
    putWord(e, kElementPerBlock, perBlock);
    putWord(e, kindHeaderBytes(0), kLeafRecord);
    putWord(e, kLeafUpdateOptions, int32_t(options));
    return e;
}

// A timed-key track reading the age at 108 and writing `value` into the float at `to` when the
// age passes 0.15 s or 10 s (the first step of a new instance, dt 0.1, passes the first).
std::vector<uint8_t> keyTrack(int32_t to, float value) {
    // The buffer holds the module's fixed fields and two (time, value) keys of 8 bytes each. Its
    // first word is its own size in bytes. Both keys carry the same value, so the result does not
    // depend on which of them was passed last.
    std::vector<uint8_t> m(kModuleKeys + 16, 0);
    auto put = [&](uint32_t at, uint32_t v) { std::memcpy(m.data() + at, &v, 4); };
    put(0, uint32_t(m.size()));
    put(kModuleKind, 5);
    put(kModuleDestination, uint32_t(to));
    put(kModuleSource, 108);
    put(kModuleKeyCount, 2);
    const float keys[4] = {0.15f, value, 10.0f, value};
    std::memcpy(m.data() + kModuleKeys, keys, sizeof keys);
    return m;
}

// Gives the element one track in the list whose count and table words are given.
void addTrack(ParticleElement& e, uint32_t countAt, uint32_t tableAt, const std::vector<uint8_t>& track) {
    // The table is a single 8-byte entry that links on to the module. Both blocks are appended
    // before any link is written, since a link needs the final offset of its target. Offsets also
    // stay valid when an append moves the payload, where pointers into it would not.
    const uint32_t table = appendBytes(e, std::vector<uint8_t>(8, 0));
    const uint32_t module = appendBytes(e, track);
    putWord(e, countAt, 1);
    linkWithin(e, tableAt, table);
    linkWithin(e, table, module);
}

// A behaviour hook of the motion kind that does nothing by itself.
void addHook(ParticleElement& e, uint32_t hookAt) {
    // The block starts with its own size, followed by a kind that moves nothing. Tests that want
    // to see the calls bind it in the built body and then set recordHook on the element, so
    // whatever they observe comes from the update and not from a motion.
    std::vector<uint8_t> hook(32, 0);
    const int32_t kind = MOTION_NONE;
    const uint32_t size = 32;
    std::memcpy(hook.data(), &size, 4);
    std::memcpy(hook.data() + kMotionKind, &kind, 4);
    linkWithin(e, hookAt, appendBytes(e, hook));
}

// Collision operations that record where objects were put.
struct PlacedObject {
    // positions counts placements by position alone, and rotations those by position and rotation
    // together. Keeping them apart lets a test tell which of the two ways the update took. The
    // arrays hold only the latest call's values.
    int positions = 0, rotations = 0, detached = 0, released = 0;
    float position[4] = {};
    float rotation[4] = {};
};
// A global because the operations are plain function pointers and cannot capture a test's locals.
// It keeps its counts from one test to the next, so each test that reads it resets it first.
PlacedObject g_placed;

// The entries are matched to the struct's members by position, so their order must follow its
// declaration. The one entry that returns a pointer returns null, so the objects in these tests
// are the ones the tests store into the instances themselves.
const S_EFFECT_COLLISION_OPS kPlacingOps = {
    [](void*, void*) {},
    [](void*, void*) { ++g_placed.detached; },
    [](void*) {},
    [](void*, int32_t) -> void* { return nullptr; },
    [](void*, void*, void*, uint8_t*) {},
    [](void*) { ++g_placed.released; },
    [](uint8_t*) {},
    [](void*, const float* p) {
        // Copies the four floats during the call, so the test does not depend on the caller's
        // buffer afterwards.
        ++g_placed.positions;
        std::memcpy(g_placed.position, p, 16);
    },
    [](void*, const float* p, const float* q) {
        // Also records the position but leaves the positions count alone, so an object placed from
        // a matrix shows up as one rotation and no further position.
        ++g_placed.rotations;
        std::memcpy(g_placed.position, p, 16);
        std::memcpy(g_placed.rotation, q, 16);
    },
    nullptr,
    nullptr,
};

// Runs `steps` once over the shared runtime rows and once over the game's element rows, and
// puts back afterwards whatever rows were registered before: the instance step must behave the
// same under both, and a test that runs after one that registers the game's rows sees them.
template <class Steps>
void withEachElementRowSet(Steps steps) {
    // Saved per kind, since a kind may have a row of its own while others fall back on the shared
    // one.
    const S_EFFECT_ELEMENT_OPS* before[kEffectElementKinds];
    for (int32_t kind = 0; kind < kEffectElementKinds; ++kind) {
        const S_EFFECT_ELEMENT_OPS* row = &effectElementOps(kind);
        // A kind without its own row reports the shared one. It is remembered as null, the value
        // that clears a kind, so that restoring it does not register the shared row as if it were
        // the kind's own.
        before[kind] = row == &sharedElementOps() ? nullptr : row;
    }
    // The shared rows come first, the game's rows second. Every kind is cleared at the start of
    // each pass, so neither pass depends on what was registered before.
    for (const bool game : {false, true}) {
        SCOPED_TRACE(game ? "the game's element rows" : "the shared runtime rows");
        for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
            setEffectElementOps(kind, nullptr);
        if (game)
            installEffectElementKinds();
        // A failing ASSERT inside the callable returns only from the callable, so the rows are
        // still restored below. For the same reason the callable must return void, and it runs
        // twice, so any global it counts in needs a reset or a difference inside it.
        steps();
    }
    for (int32_t kind = 0; kind < kEffectElementKinds; ++kind)
        setEffectElementOps(kind, before[kind]);
}

// The heap is a member, so it outlives the bodies that the tests create as locals. Those are
// destroyed when the test function ends, before TearDown runs, which is why any block still listed
// there is a leak.
class InstanceUpdateTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    effecttest::TestHeap m_heap;
};

// The options word, the life at 104 and the age at 108 decide the outcome. A kill is seen in two
// ways: the live count drops to 0 and the collision operations report one release.
TEST_F(InstanceUpdateTest, LifeLimitKillsAtLifeAndWithinTheRoundingFactor) {
    struct Case {
        const char* name;
        uint32_t options;
        float life, age, dt;
        bool killed;
    };
    // In the first row 0.75 + 0.25 reaches the life of 1 exactly. The next two use dt 0, so the
    // age stays as written and the rows bracket the tolerance: 0.99999 of the life ends the
    // instance, 0.9999 does not. The last row is five times past its life and survives because the
    // option is off.
    const Case cases[] = {
        {"age reaching life", kUpdateLifeLimit, 1.0f, 0.75f, 0.25f, true},
        {"short by 0.001 %", kUpdateLifeLimit, 1.0f, 0.99999f, 0.0f, true},
        {"short by 0.01 %", kUpdateLifeLimit, 1.0f, 0.9999f, 0.0f, false},
        {"no life limit", 0, 1.0f, 5.0f, 0.25f, false},
    };
    // The killed instance leaves in the same update, and its collision object with it.
    g_placed = {};
    setEffectCollisionOps(&kPlacingOps);
    // Only its address matters. It serves as handler and as object, because the recording
    // operations never look behind the pointers they are given.
    int handler = 0;
    withEachElementRowSet([&] {
        for (const Case& c : cases) {
            ParticleBlock block;
            block.nodes = {leafElement(c.options)};
            // The attribute table has one 4-byte word per attribute, holding that attribute's byte
            // offset in the instance record. This one says that the object pointer lives at 120.
            putWord(block.nodes[0], kElementAttributes + 4 * kAttributeCollisionObject, 120);
            Body body(block, &m_heap);
            ASSERT_TRUE(body.ok());
            uint8_t* element = body.node(0);
            storePointer(element + kElementCollisionHandler, &handler);
            uint8_t* instance = allocateInstance(element);
            ASSERT_NE(instance, nullptr);
            storePointer(instance + 120, &handler);
            setFloatAt(instance + 104, c.life);
            setFloatAt(instance + 108, c.age);
            // The counter runs on through all cases and both row sets, so each case compares the
            // growth since this point rather than the total.
            const int released = g_placed.released;
            updateElement(element, c.dt, 0);
            EXPECT_EQ(countLiveInstances(element), c.killed ? 0 : 1) << c.name;
            EXPECT_EQ(g_placed.released - released, c.killed ? 1 : 0) << c.name;
            // Only a survivor is looked at again, as a killed instance has already left the pool.
            // Its object pointer is cleared so that the body's destruction finds no object there.
            if (!c.killed) {
                EXPECT_FLOAT_EQ(floatAt(instance + 108), c.age + c.dt) << c.name;
                storePointer(instance + 120, nullptr);
            }
        }
    });
    // The operations are registered for the whole process, so they are taken out again for the
    // tests that follow.
    setEffectCollisionOps(nullptr);
}

// Both options are set in every case, so the differences come from the track and the opacity byte
// alone. Opacity 1 still counts as faded out and 2 does not, which pins the kill threshold between
// them.
TEST_F(InstanceUpdateTest, FadeKillAndDrawBitNeedATrack) {
    struct Case {
        const char* name;
        bool track;
        uint8_t opacity;
        bool alive, drawn;
    };
    // The draw bit starts cleared; with tracks it follows the opacity byte.
    const Case cases[] = {
        {"no tracks: no fade kill, draw bit untouched", false, 0, true, false},
        {"no tracks, opaque: draw bit still untouched", false, 200, true, false},
        {"a track and opacity 1: faded out", true, 1, false, false},
        {"a track and opacity 2: drawn", true, 2, true, true},
    };
    withEachElementRowSet([&] {
        for (const Case& c : cases) {
            ParticleBlock block;
            block.nodes = {leafElement(kUpdateFadeKill | kUpdateDrawFollowsOpacity)};
            // The track writes to 112, away from the opacity byte at 51, so the opacity tested is
            // the one the case sets.
            if (c.track)
                addTrack(block.nodes[0], kLeafTrackCount, kLeafTrackTable, keyTrack(112, 0.5f));
            Body body(block, &m_heap);
            ASSERT_TRUE(body.ok());
            uint8_t* element = body.node(0);
            uint8_t* instance = allocateInstance(element);
            instance[51] = c.opacity;
            // Cleared by hand so that an untouched bit and a bit set by the update can be told
            // apart.
            setInstanceDrawn(instance, false);
            updateElement(element, 0.1f, 0);
            EXPECT_EQ(countLiveInstances(element), c.alive ? 1 : 0) << c.name;
            if (c.alive) {
                EXPECT_EQ((instance[kInstanceFlags] & kInstanceDraw) != 0, c.drawn) << c.name;
                if (c.track) {
                    EXPECT_EQ(floatAt(instance + 112), 0.5f) << c.name << ": the track ran";
                }
            }
        }
    });
}

// Opacity 0 would end the instance if a track in the second list counted for the fade kill. It
// survives, and the 3 at 116 proves that the second list ran although the first is empty.
TEST_F(InstanceUpdateTest, TheSecondTrackListRunsWithoutTheFirst) {
    ParticleBlock block;
    block.nodes = {leafElement(kUpdateFadeKill)};
    addTrack(block.nodes[0], kLeafSecondTrackCount, kLeafSecondTrackTable, keyTrack(116, 3.0f));
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* instance = allocateInstance(body.node(0));
    instance[51] = 0;
    updateElement(body.node(0), 0.1f, 0);
    EXPECT_EQ(countLiveInstances(body.node(0)), 1) << "the fade test looks at the first list only";
    EXPECT_EQ(floatAt(instance + 116), 3.0f);
}

// One entry per hook call, so the size is the number of calls and the entries are the time steps
// handed over. Tests clear it before they start counting.
std::vector<float> g_hookDts;
void recordHook(uint8_t*, uint8_t*, float dt) { g_hookDts.push_back(dt); }

// The two elements cover both sources of a placement: a bare position, which moves the object
// only, and a world matrix, which also turns it. The update options are 0, so no life or fade test
// can remove the instances between the steps.
TEST_F(InstanceUpdateTest, CollisionObjectsFollowTheirInstancesEvenWhenTheHookIsSkipped) {
    g_placed = {};
    g_hookDts.clear();
    setEffectCollisionOps(&kPlacingOps);
    ParticleBlock block;
    block.nodes = {leafElement(0), leafElement(0)};
    // Element 0 has a position at 80, element 1 a world matrix at 24 (the shape adds no offset).
    putWord(block.nodes[0], kElementAttributes + 4 * kAttributePosition, 80);
    putWord(block.nodes[1], kElementAttributes + 4 * kAttributeMatrix, 24);
    for (ParticleElement& e : block.nodes) {
        putWord(e, kElementAttributes + 4 * kAttributeCollisionObject, 120);
        addHook(e, kLeafHook);
    }
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    int handler = 0;
    void* const object = &handler;
    uint8_t* first = allocateInstance(body.node(0));
    uint8_t* second = allocateInstance(body.node(1));
    // Handlers, operators and hooks are set on the built body, because they are live pointers that
    // the block description does not hold.
    for (uint32_t i = 0; i < 2; ++i) {
        storePointer(body.node(i) + kElementCollisionHandler, &handler);
        bindMotionOperator(resolveLink(body.node(i), kLeafHook), true);
        setMotionHook(body.node(i), recordHook);
    }
    storePointer(first + 120, object);
    storePointer(second + 120, object);
    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    std::memcpy(first + 80, position, 16);
    // The flag belongs to this one instance and holds back only the hook call. The collision
    // object must still be moved, or it would stay behind its instance.
    first[kInstanceFlags] |= kInstanceSkipHook;
    updateElement(body.node(0), 0.1f, 0);
    EXPECT_TRUE(g_hookDts.empty()) << "the hook was skipped";
    EXPECT_EQ(g_placed.positions, 1) << "but the object moved";
    EXPECT_EQ(g_placed.position[1], 2.0f);

    // A rotated, moved instance: the object gets the translation and the rotation of the matrix.
    Matrix4 world;
    // The quaternion (0, √½, 0, √½) is a quarter turn about y, as √½ is both the sine and the
    // cosine of half of 90 degrees. The operation should receive these same four numbers,
    // recovered from the matrix.
    Matrix4::composeRotationTranslation(&world, Quaternion(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)), Vector3(4, 5, 6));
    std::memcpy(second + 24, world.raw(), 64);
    updateElement(body.node(1), 0.1f, 0);
    // A single entry: the first element's update added none, so this call is the second element's.
    ASSERT_EQ(g_hookDts.size(), 1u);
    EXPECT_FLOAT_EQ(g_hookDts[0], 0.1f);
    EXPECT_EQ(g_placed.rotations, 1);
    EXPECT_EQ(g_placed.position[0], 4.0f);
    EXPECT_EQ(g_placed.position[2], 6.0f);
    EXPECT_NEAR(g_placed.rotation[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(g_placed.rotation[3], std::sqrt(0.5f), 1e-6f);

    // An instance that asks for it loses its object.
    second[kInstanceFlags] |= kInstanceDetachCollision;
    updateElement(body.node(1), 0.1f, 0);
    EXPECT_EQ(g_placed.detached, 1);
    EXPECT_EQ(g_placed.released, 1);
    EXPECT_EQ(loadPointer(second + 120), nullptr);
    storePointer(first + 120, nullptr);
    setEffectCollisionOps(nullptr);
}

TEST_F(InstanceUpdateTest, AttachingPlacesTheObjectAnInstanceAlreadyHolds) {
    g_placed = {};
    setEffectCollisionOps(&kPlacingOps);
    ParticleBlock block;
    block.nodes = {leafElement(0)};
    putWord(block.nodes[0], kElementAttributes + 4 * kAttributePosition, 80);
    putWord(block.nodes[0], kElementAttributes + 4 * kAttributeCollisionObject, 120);
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    int handler = 0;
    storePointer(body.node(0) + kElementCollisionHandler, &handler);
    uint8_t* instance = allocateInstance(body.node(0));
    storePointer(instance + 120, &handler);
    const float position[4] = {7.0f, 8.0f, 9.0f, 1.0f};
    std::memcpy(instance + 80, position, 16);
    // Called directly, with no update in between, so the one placement counted can only come from
    // the attach itself. The instance keeps the pointer it already had.
    attachCollisionObject(body.node(0), instance, nullptr, nullptr);
    EXPECT_EQ(g_placed.positions, 1) << "no new object, but the held one is moved";
    EXPECT_EQ(g_placed.position[0], 7.0f);
    EXPECT_EQ(g_placed.position[2], 9.0f);
    EXPECT_EQ(loadPointer(instance + 120), &handler);
    storePointer(instance + 120, nullptr);
    setEffectCollisionOps(nullptr);
}

// A container (kind 3) with one emitter whose targets are the body's spawners; the emitter's
// rate slot is slot 0 of the instance. Target node 1 is a kind-0 element whose action 64 stores
// the start position it was given.
struct ContainerEmitterScene {
    // The number of a process-wide action slot that the constructor fills and the destructor
    // empties. Two scenes alive at once would share it, and the first to go would take the action
    // from the other, so the tests keep one scene at a time.
    static constexpr int32_t kAction = 64;
    // 16 bytes from here end exactly at the 128-byte record's end.
    static constexpr uint32_t kStoredAt = 112;
    // The callback patches the finished bytes, because the distance from the target table to a
    // spawner is only known once the whole body is laid out. Links are relative to their own
    // place, so the value stored is the spawner's address minus the entry's.
    explicit ContainerEmitterScene(effecttest::TestHeap* heap, uint32_t emitterFlags, uint32_t targetFlags = 0)
        : body(makeBlock(emitterFlags, targetFlags), heap, [](std::vector<uint8_t>& bytes, S_PARTICLE_SYSTEM* s) {
              // The emitter's target table entry leads to spawner 0.
              uint8_t* container = particleElement(s, ParticleList::Nodes, 0);
              // Two steps lead to the emitter: the container's field leads to a table, and the
              // table's first entry is itself a link, relative to that entry, to the emitter
              // record.
              uint8_t* emitters = resolveLink(container, kContainerEmitterTable);
              uint8_t* table = resolveLink(emitters + effectwords::load32(emitters), kChildEmitterRecordTargets);
              const int32_t link = int32_t(particleElement(s, ParticleList::Generators, 0) - table);
              std::memcpy(table, &link, 4);
              (void)bytes;
          }) {
        // arguments[2] carries the address of the start position as an integer. Copying its four
        // floats into the record lets a test read where each child was started after the run is
        // over.
        setEffectAction(kAction, [](uint8_t*, uint8_t* record, int32_t, int32_t, const uint64_t arguments[4]) {
            std::memcpy(record + kStoredAt, reinterpret_cast<const void*>(uintptr_t(arguments[2])), 16);
        });
        // The parent instance is allocated here, but the emitter's own parent field is not set.
        // Tests pass the parent to runEmitterFor, and the one on rate messages writes the field
        // itself.
        container = body.node(0);
        parent = allocateInstance(container);
        emitter = resolveLink(container, kContainerEmitterTable);
        emitter += effectwords::load32(emitter);
    }
    ~ContainerEmitterScene() { setEffectAction(kAction, nullptr); }

    static ParticleBlock makeBlock(uint32_t emitterFlags, uint32_t targetFlags) {
        ParticleBlock block;
        ParticleElement c = particlefile::makeNode(3, kElementFlagUpdated);
        // The extra 8 bytes behind the record hold the one-entry target table.
        std::vector<uint8_t> record(kChildEmitterRecordBytes + 8, 0);
        std::memcpy(record.data() + kChildEmitterRecordFlags, &emitterFlags, 4);
        const uint32_t one = 1;
        std::memcpy(record.data() + kChildEmitterRecordTargetCount, &one, 4);
        const uint32_t emitterAt = appendBytes(c, record);
        // The target table sits right behind the record; spawner links are patched after the build.
        linkWithin(c, emitterAt + kChildEmitterRecordTargets, emitterAt + kChildEmitterRecordBytes);
        // A placeholder only; the constructor's callback replaces it with the real link.
        putWord(c, emitterAt + kChildEmitterRecordBytes, 8);
        const uint32_t table = appendBytes(c, std::vector<uint8_t>(8, 0));
        putWord(c, kContainerEmitterCount, 1);
        linkWithin(c, kContainerEmitterTable, table);
        linkWithin(c, table, emitterAt);
        // 16 records per block is the limit of a target that may not grow. The flags word written
        // next replaces the one from leafElement and allows growth, so by default spawns are not
        // cut off at 16.
        ParticleElement target = leafElement(0, 16);
        putWord(target, kElementFlags, int32_t(kElementFlagUpdated | kElementFlagGrowFromAllocator | targetFlags));
        // An action list is a 32-bit count followed by 16-bit action numbers, here a single one.
        std::vector<uint8_t> actions(8, 0);
        const int32_t count = 1;
        const int16_t number = kAction;
        std::memcpy(actions.data(), &count, 4);
        std::memcpy(actions.data() + 4, &number, 2);
        linkWithin(target, kElementActions, appendBytes(target, actions));
        // The order matters: the constructor and the tests reach the container as node 0, the
        // target as node 1 and the spawner as generator 0.
        block.nodes = {c, target};
        block.generators = {particlefile::makeSpawner(0, 1, 1.0f)};
        return block;
    }

    Body body;
    uint8_t* container = nullptr;
    uint8_t* parent = nullptr;
    uint8_t* emitter = nullptr;
};

TEST_F(InstanceUpdateTest, EmitterRatesCarryTheirFractions) {
    struct Case {
        const char* name;
        uint32_t mode;
        float rate, dt;
        int32_t spawns[4];
        float carries[4];
    };
    // Mode 1 adds 3 x 0.25 = 0.75 per update: 0.75 gives 0, 1.5 gives 1 and leaves 0.5, 1.25 gives
    // 1 and leaves 0.25, 1.0 gives 1 and leaves nothing. Mode 0 adds 2.5 whatever the time step: 2
    // and a half left, then 3.0 gives 3.
    const Case cases[] = {
        {"mode 1: rate x dt", 1, 3.0f, 0.25f, {0, 1, 1, 1}, {0.75f, 0.5f, 0.25f, 0.0f}},
        {"mode 0: per update", 0, 2.5f, 0.25f, {2, 3, 2, 3}, {0.5f, 0.0f, 0.5f, 0.0f}},
        {"mode 0 ignores dt", 0, 2.5f, 3.0f, {2, 3, 2, 3}, {0.5f, 0.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        // The mode sits in the low bits of the emitter's flags word, so the case's number can be
        // passed as the flags directly.
        ContainerEmitterScene scene(&m_heap, c.mode);
        ASSERT_TRUE(scene.body.ok());
        ASSERT_TRUE(setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, c.rate, 0.0f));
        int32_t total = 0;
        for (int frame = 0; frame < 4; ++frame) {
            const int32_t spawned = runEmitterFor(scene.emitter, scene.parent, c.dt);
            total += spawned;
            EXPECT_EQ(spawned, c.spawns[frame]) << c.name << " frame " << frame;
            EXPECT_NEAR(floatAt(scene.parent + 340), c.carries[frame], 1e-6f) << c.name << " frame " << frame;
        }
        // The returned counts are checked against the pool as well, so a spawn that is counted but
        // never made would show.
        EXPECT_EQ(countLiveInstances(scene.body.node(1)), total) << c.name;
    }
}

TEST_F(InstanceUpdateTest, BadAmountsSpawnNothingAndARefusingTargetStillSeesEveryPoint) {
    // The carry of 0.25 must neither be spent nor altered. NaN needs its own case because every
    // ordered comparison with it is false, so a check written only for negative amounts would let
    // it pass, and a NaN carry would spoil all later updates.
    for (float rate : {-2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ContainerEmitterScene scene(&m_heap, 0);
        ASSERT_TRUE(scene.body.ok());
        setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, rate, 0.25f);
        EXPECT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.1f), 0) << rate;
        EXPECT_EQ(floatAt(scene.parent + 340), 0.25f) << "the carry is kept";
    }
    // A target that cannot grow takes 16 instances; the other points of a rate of 40 are still
    // offered, so the spawner's count draws once per point (40 draws), not once per accepted one.
    ContainerEmitterScene scene(&m_heap, 0);
    ASSERT_TRUE(scene.body.ok());
    // Drops the grow flag, which leaves the target with the room of its one block of 16.
    setElementFlags(scene.body.node(1), kElementFlagUpdated);
    setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, 40.0f, 0.0f);
    setNoiseSeed(4321);
    EXPECT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.1f), 16);
    // Takes the draw that follows the run. The same seed and 40 counts drawn by hand must lead to
    // the same number; if only accepted points drew, this would be draw 17 instead of draw 41.
    const uint32_t afterStep = nextRandom();
    EXPECT_EQ(countLiveInstances(scene.body.node(1)), 16);
    setNoiseSeed(4321);
    for (int i = 0; i < 40; ++i)
        spawnCountFromExpression(1.0f);
    EXPECT_EQ(afterStep, nextRandom());
    // A huge amount into the full target gives up after a long run of refused points.
    setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, 1e9f, 0.0f);
    EXPECT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.1f), 0);
}

TEST_F(InstanceUpdateTest, TheRateMessageSetsAndReadsTheEmittersSlot) {
    ContainerEmitterScene scene(&m_heap, 0);
    ASSERT_TRUE(scene.body.ok());
    const float rate = 3.0f;
    // The message takes two words: the rate mode and the bits of the rate as a float.
    uint32_t words[2] = {1, std::bit_cast<uint32_t>(rate)};
    // No parent yet: the message has no slot to reach.
    handleEmitterRateMessage(scene.emitter, 0x910C, words);
    EXPECT_EQ(effectwords::loadU32(scene.emitter + kChildEmitterRecordFlags) & kChildEmitterRateModeMask, 0u);
    // The slot starts with values unlike those the message brings, so each of the three fields
    // must really be written for the checks below to hold.
    ASSERT_TRUE(setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 7, 1.0f, 0.5f));
    storePointer(scene.emitter + kChildEmitterRecordParent, scene.parent);
    handleEmitterRateMessage(scene.emitter, 0x910C, words);
    EXPECT_EQ(effectwords::loadU32(scene.emitter + kChildEmitterRecordFlags) & kChildEmitterRateModeMask, 1u);
    // The message writes the rate into the slot's first word too, not only into the rate field
    // behind it, and replaces the 7 put there.
    EXPECT_EQ(floatAt(scene.parent + kRateSlotBase), rate);
    EXPECT_EQ(floatAt(scene.parent + kRateSlotBase + 4), rate);
    EXPECT_EQ(floatAt(scene.parent + kRateSlotBase + 8), 0.0f) << "the carry is cleared";
    // Filled with 99 so that words the read leaves untouched cannot pass for a result.
    uint32_t read[2] = {99, 99};
    handleEmitterRateMessage(scene.emitter, 0x910D, read);
    EXPECT_EQ(read[0], 1u);
    EXPECT_EQ(std::bit_cast<float>(read[1]), rate);
    // Rate mode 1 now spawns rate x dt: 3 x 1 s.
    EXPECT_EQ(runEmitterFor(scene.emitter, scene.parent, 1.0f, scene.container), 3);
    // The next message number is neither the set nor the read and must leave the caller's words
    // alone.
    uint32_t other[2] = {5, 5};
    handleEmitterRateMessage(scene.emitter, 0x910E, other);
    EXPECT_EQ(other[0], 5u);
}

// Written by the action below, which has to be a plain function and so cannot capture a local.
float g_runScale = 0.0f;

TEST_F(InstanceUpdateTest, ChildRunsTakeTheParentsSizeAsTheirScale) {
    struct Case {
        const char* name;
        int32_t sizeAt;
        float size, expected;
    };
    const Case cases[] = {{"with a size", 304, 2.5f, 2.5f}, {"without one", -1, 2.5f, 1.0f}};
    for (const Case& c : cases) {
        ContainerEmitterScene scene(&m_heap, 0);
        ASSERT_TRUE(scene.body.ok());
        // The attribute word is changed in the built element. An offset of -1 means the record has
        // no such field, and the run then falls back on a scale of 1.
        effectwords::store32(scene.container + kElementAttributes + 4 * kAttributeSpawnScale, c.sizeAt);
        if (c.sizeAt >= 0)
            setFloatAt(scene.parent + c.sizeAt, c.size);
        // The target's action sees the run's scale while the run is on.
        setEffectAction(ContainerEmitterScene::kAction, [](uint8_t*, uint8_t*, int32_t, int32_t, const uint64_t arguments[4]) {
            g_runScale = floatAt(reinterpret_cast<const uint8_t*>(uintptr_t(arguments[0])) + kSpawnerRunDone);
        });
        g_runScale = 0.0f;
        setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, 1.0f, 0.0f);
        ASSERT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.1f, scene.container), 1) << c.name;
        EXPECT_EQ(g_runScale, c.expected) << c.name;
        // Follows the same links as the run: from the emitter to its target table, then from the
        // first entry to the spawner.
        uint8_t* spawner = resolveLink(scene.emitter, kChildEmitterRecordTargets);
        spawner += effectwords::load32(spawner);
        EXPECT_EQ(floatAt(spawner + kSpawnerRunDone), 1.0f) << c.name << ": the run puts it back";
    }
}

uint64_t g_runParent = 0;

// A child's set-up gets the parent's frame block (its owner record, which the children's owner
// references point to and count themselves in) as the parent locator.
TEST_F(InstanceUpdateTest, ChildRunsHandTheParentsFrameBlockToTheSetUp) {
    ContainerEmitterScene scene(&m_heap, 0);
    ASSERT_TRUE(scene.body.ok());
    // Set to 0 before the run, the global can only match if the action was called. The expected
    // address lies inside the parent instance, at its owner record, and not at the instance's
    // start.
    setEffectAction(ContainerEmitterScene::kAction, [](uint8_t*, uint8_t*, int32_t, int32_t, const uint64_t arguments[4]) {
        g_runParent = arguments[3];
    });
    g_runParent = 0;
    setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, 1.0f, 0.0f);
    ASSERT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.1f, scene.container), 1);
    EXPECT_EQ(g_runParent, uint64_t(uintptr_t(scene.parent + kContainerOwnerRecord)));
}

TEST_F(InstanceUpdateTest, SpreadSpawnsMoveBackAlongTheParentsMotion) {
    struct Case {
        const char* name;
        uint32_t targetFlags;
        float firstX;
    };
    // Two spawns in a 0.5 s frame: the older one (0.25 s) moved back by 0.25 x 10 along x.
    const Case cases[] = {{"moved back", 0, -2.5f}, {"the target keeps the sample point", 0x2, 0.0f}};
    for (const Case& c : cases) {
        // The mode bits stay 0, so the rate of 2 means two spawns per update. Spread over 0.5 s
        // they lie 0.5 / 2 = 0.25 s apart, with offsets 0.25 and 0. The start-age flag adds the
        // frame's 0.5 s, giving ages 0.75 and 0.5.
        ContainerEmitterScene scene(&m_heap, kChildEmitterSpread | kChildEmitterStartAgeDt, c.targetFlags);
        ASSERT_TRUE(scene.body.ok());
        // The parent moves at 10 units a second along x: the change matrix's translation row.
        setFloatAt(scene.parent + 96 + 144 + 48, 10.0f);
        setRateSlot(scene.parent, instanceRecordSize(scene.container), 0, 0, 2.0f, 0.0f);
        ASSERT_EQ(runEmitterFor(scene.emitter, scene.parent, 0.5f), 2);
        std::vector<std::pair<float, float>> spawned; // (start x, age)
        forEachLiveInstance(scene.body.node(1), [&](uint8_t* instance, S_EFFECT_POOL_BLOCK*) {
            spawned.push_back({floatAt(instance + ContainerEmitterScene::kStoredAt), floatAt(instance + 108)});
        });
        ASSERT_EQ(spawned.size(), 2u);
        // Sorted by age, oldest first, so the checks do not depend on the order in which the pool
        // lists its instances.
        std::sort(spawned.begin(), spawned.end(), [](auto a, auto b) { return a.second > b.second; });
        EXPECT_FLOAT_EQ(spawned[0].first, c.firstX) << c.name;
        EXPECT_FLOAT_EQ(spawned[0].second, 0.25f + 0.5f) << c.name << ": spread offset plus the frame's dt";
        EXPECT_FLOAT_EQ(spawned[1].first, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(spawned[1].second, 0.5f) << c.name;
    }
}

TEST_F(InstanceUpdateTest, FrozenContainersKeepTheirAgeAndCallTheHookWithNoTime) {
    withEachElementRowSet([&] {
        // The steps run once per row set, so the record of calls must be emptied here and not only
        // once before them.
        g_hookDts.clear();
        ParticleBlock block;
        ParticleElement c = particlefile::makeNode(3, kElementFlagUpdated);
        putWord(c, kContainerUpdateOptions, int32_t(kUpdateLifeLimit));
        addHook(c, kContainerHook);
        block.nodes = {c};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* container = body.node(0);
        bindMotionOperator(resolveLink(container, kContainerHook), true);
        setMotionHook(container, recordHook);
        uint8_t* instance = allocateInstance(container);
        // A container instance keeps its life at 324 and its age at 320, unlike the leaves with
        // 104 and 108.
        setFloatAt(instance + 324, 1.0f);
        setFloatAt(instance + 320, 0.5f);
        // The next step of 0.75 would bring the age to 1.25, past the life of 1. The instance
        // stays because a frozen one is neither aged nor tested, yet its hook is still called,
        // with a time step of 0.
        instance[kInstanceFlags] &= uint8_t(~kInstanceRunning);
        updateElement(container, 0.75f, 0);
        EXPECT_EQ(countLiveInstances(container), 1) << "no life test while frozen";
        EXPECT_EQ(floatAt(instance + 320), 0.5f);
        ASSERT_EQ(g_hookDts.size(), 1u);
        EXPECT_EQ(g_hookDts[0], 0.0f);
        // Running, the life test looks one step ahead.
        instance[kInstanceFlags] |= kInstanceRunning;
        // The first step goes from 0.5 to 0.75 and stays below the life. The second would reach
        // 0.75 + 0.25 = 1.0 and ends the instance.
        updateElement(container, 0.25f, 0);
        EXPECT_EQ(floatAt(instance + 320), 0.75f);
        updateElement(container, 0.25f, 0);
        EXPECT_EQ(instance[kInstanceFlags] & kInstanceAlive, 0) << "the life test ended it";
        // The container row keeps it listed until the next update; the shared row, the leaves'
        // walk, takes it out in the same one.
        const bool containerRow = &effectElementOps(3) != &sharedElementOps();
        EXPECT_EQ(countLiveInstances(container), containerRow ? 1 : 0);
        updateElement(container, 0.25f, 0);
        EXPECT_EQ(countLiveInstances(container), 0);
    });
}

// The first call, with no time, sets the starting matrix. The second moves it by 1 unit in 0.5 s,
// so the translation row of the change reads 1 / 0.5 = 2.
TEST(InstanceMotion, TheChangePerSecondUndoesTheFramesMotion) {
    alignas(8) uint8_t block[240] = {};
    Matrix4 start = Matrix4::identity(), moved = Matrix4::identity();
    moved.setTranslation(Vector3(1.0f, 0.0f, 0.0f));
    trackMotion(block, start.raw(), 0.0f);
    trackMotion(block, moved.raw(), 0.5f);
    // A point moving with the matrix: p x change is its velocity, 2 units a second along x.
    EXPECT_NEAR(floatAt(block + 144 + 48), 2.0f, 1e-6f);
    // The diagonal is 0 and not 1: the change is a rate, and an unturned matrix has none. Only a
    // point's position enters through the fourth row.
    EXPECT_NEAR(floatAt(block + 144), 0.0f, 1e-6f);
    // A step of 0 must clear the previous velocity rather than divide by the time or keep the old
    // 2.
    trackMotion(block, moved.raw(), 0.0f);
    EXPECT_EQ(floatAt(block + 144 + 48), 0.0f) << "no time, no change";
}

TEST_F(InstanceUpdateTest, AnEmptyBlockIsFreedOnlyWhenTheOthersHaveRoomForItsRecords) {
    struct Case {
        const char* name;
        int blocks;
        uint16_t otherLive;
        bool freed;
    };
    // 40 free slots are enough although the empty block has 64 records, and 31 are not, so the
    // cases put the limit between 32 and 40 free slots. A block that stands alone goes without any
    // such test.
    const Case cases[] = {
        {"the only block", 1, 0, true},
        {"64 next to 40 free slots", 2, 24, true},
        {"64 next to 31 free slots", 2, 33, false},
    };
    for (const Case& c : cases) {
        ParticleBlock block;
        block.nodes = {leafElement(0)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* element = body.node(0);
        S_ALLOC_TAG tag;
        // Builds a block header by hand from the test heap. The live count is just a number here,
        // with no instances behind it, so any amount of free room can be set up without allocating
        // instances.
        auto make = [&](uint16_t live) {
            auto* b = static_cast<S_EFFECT_POOL_BLOCK*>(m_heap.allocate(sizeof(S_EFFECT_POOL_BLOCK), tag));
            b->capacity = 64;
            b->live = live;
            b->size = sizeof(S_EFFECT_POOL_BLOCK);
            return b;
        };
        S_EFFECT_POOL_BLOCK* empty = make(0);
        if (c.blocks == 2) {
            // The partly used block goes first and the empty one behind it, linked in both
            // directions, so freeing the empty block has to unlink it from its neighbour.
            S_EFFECT_POOL_BLOCK* other = make(c.otherLive);
            other->next = empty;
            empty->previous = other;
            storePointer(element + kElementFirstBlock, other);
        } else {
            storePointer(element + kElementFirstBlock, empty);
        }
        updateElement(element, 0.1f, 0);
        bool stillThere = false;
        // Walks the list from the element and compares addresses only, so a block that has been
        // freed is never read.
        for (S_EFFECT_POOL_BLOCK* b = firstPoolBlock(element); b != nullptr; b = b->next)
            stillThere = stillThere || b == empty;
        EXPECT_EQ(!stillThere, c.freed) << c.name;
        // With its only block gone, the element must not keep pointing at it.
        if (c.blocks == 1) {
            EXPECT_EQ(firstPoolBlock(element), nullptr) << c.name;
        }
    }
}

TEST(InstanceUpdateVerifier, EachDefectOfTheSteppedFieldsIsRefused) {
    struct Case {
        const char* name;
        // A plain function pointer, so each defect works on nothing but the block handed to it:
        // node 0 is a leaf, node 1 a trail of 8 samples, node 2 a container with one emitter.
        void (*defect)(ParticleBlock&);
    };
    const Case cases[] = {
        {"trail of 0 samples", [](ParticleBlock& b) { putWord(b.nodes[1], kStripCapacity, 0); }},
        {"trail of 256 samples", [](ParticleBlock& b) { putWord(b.nodes[1], kStripCapacity, 256); }},
        {"record short of its ring",
         [](ParticleBlock& b) { putWord(b.nodes[1], kindHeaderBytes(4), int32_t(kStripRing + kStripEntryBytes * 7)); }},
        {"parameter block inside the element's own fields",
         [](ParticleBlock& b) {
             putWord(b.nodes[0], 560, kLeafRecord);
             // A link counts from its own field, so subtracting that field's offset makes it lead
             // to 560 in the element.
             putWord(b.nodes[0], kElementParameters, int32_t(560 - kElementParameters));
         }},
        {"track table outside the body",
         [](ParticleBlock& b) {
             // The count has to claim a track, so that the table link is one the step would
             // follow.
             putWord(b.nodes[0], kLeafTrackCount, 1);
             putWord(b.nodes[0], kLeafTrackTable, 0x100000);
         }},
        {"track writing the record's links",
         [](ParticleBlock& b) { addTrack(b.nodes[0], kLeafTrackCount, kLeafTrackTable, keyTrack(8, 1.0f)); }},
        {"track writing past the record",
         [](ParticleBlock& b) { addTrack(b.nodes[0], kLeafTrackCount, kLeafTrackTable, keyTrack(kLeafRecord, 1.0f)); }},
        {"pattern animator outside the body", [](ParticleBlock& b) { putWord(b.nodes[0], kLeafPatternAnimator, -0x100000); }},
        {"hook of an unknown kind",
         [](ParticleBlock& b) {
             addHook(b.nodes[0], kLeafHook);
             // Follows the link addHook wrote: the field's offset plus the value stored there.
             // Offsets count from the element's start while the payload begins 8 bytes later,
             // hence the 8 taken off when reading the payload directly.
             const int32_t at = int32_t(kLeafHook) + effectwords::load32(b.nodes[0].payload.data() + kLeafHook - 8);
             putWord(b.nodes[0], uint32_t(at) + kMotionKind, 99);
         }},
        {"emitter rate slot outside the instance",
         [](ParticleBlock& b) {
             ParticleElement& c = b.nodes[2];
             // Two links in a row, first to the emitter table and then through its first entry to
             // the record. The slot index is then raised from 0, which the good block uses, to 1,
             // for which the instance has no room.
             const int32_t table = int32_t(kContainerEmitterTable) + effectwords::load32(c.payload.data() + kContainerEmitterTable - 8);
             const int32_t emitter = table + effectwords::load32(c.payload.data() + table - 8);
             putWord(c, uint32_t(emitter) + kChildEmitterRecordSlot, 1);
         }},
    };
    // Builds a fresh block on each call, so one case's defect cannot carry over into the next.
    auto good = [] {
        ParticleBlock b;
        particlefile::TrailDesc trail;
        trail.capacity = 8;
        b.nodes = {leafElement(0), particlefile::makeTrailNode(4, kElementFlagUpdated, trail),
                   particlefile::makeNode(3, kElementFlagUpdated)};
        ParticleElement& c = b.nodes[2];
        // An emitter record of zeros has no targets and uses rate slot 0, which is enough for the
        // verifier to accept it.
        const uint32_t emitterAt = appendBytes(c, std::vector<uint8_t>(kChildEmitterRecordBytes, 0));
        const uint32_t table = appendBytes(c, std::vector<uint8_t>(8, 0));
        putWord(c, kContainerEmitterCount, 1);
        linkWithin(c, kContainerEmitterTable, table);
        linkWithin(c, table, emitterAt);
        return b;
    };
    {
        // The unchanged block has to pass first. Otherwise the refusals below could come from the
        // common base and would say nothing about the defects.
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(good());
        std::string error;
        ASSERT_TRUE(verifyParticleSystem(bytes.data(), bytes.size(), &error)) << error;
    }
    for (const Case& c : cases) {
        ParticleBlock b = good();
        c.defect(b);
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(b);
        std::string error;
        EXPECT_FALSE(verifyParticleSystem(bytes.data(), bytes.size(), &error)) << c.name;
        // A refusal must also give a reason, not just a false result.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

} // namespace
