// Spawners over bodies made by the particle writer: counts from expressions, shapes, refusals,
// bursts, the override-block run, the axis rotation and graphics emission requests.
#include "vxgl/effect/EffectSpawner.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleExpression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::ParticleBlock;

// Remembers every block it hands out and forgets it when it is freed, so a set that is empty at
// the end means nothing leaked. A pointer it does not know is ignored and not passed to the C
// library.
class SpawnerTestHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override {
        void* p = std::malloc(size);
        blocks.insert(p);
        return p;
    }
    void free(void* p) override {
        if (p != nullptr && blocks.erase(p) != 0)
            std::free(p);
    }
    std::set<void*> blocks;
};

// Serves as more than a matrix: tests pass kIdentityRows + 12 as the position (0, 0, 0, 1) and the
// array itself as a velocity, which reads the first row (1, 0, 0, 0).
constexpr float kIdentityRows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One kind-1 element of `perBlock` 64-byte records (growing when asked) and the given spawner.
class SpawnBody {
public:
    SpawnBody(particlefile::ParticleElement spawner, int32_t perBlock, bool grow, IMemoryAllocator* heap) {
        ParticleBlock block;
        particlefile::ParticleElement node =
            particlefile::makeNode(1, grow ? kElementFlagGrowFromAllocator : 0);
        // Field offsets count from the start of an element, while the payload begins after its
        // 8-byte header, so the header is taken off here.
        std::memcpy(node.payload.data() + kElementPerBlock - 8, &perBlock, 4);
        block.nodes = {node};
        block.generators = {spawner};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        // Keeps the block in 64-bit words to get 8-byte alignment, rounding the size up: 13 bytes
        // would take (13 + 7) / 8 = 2 words.
        m_storage.resize((bytes.size() + 7) / 8);
        std::memcpy(m_storage.data(), bytes.data(), bytes.size());
        std::string error;
        EXPECT_TRUE(verifyParticleSystem(data(), bytes.size(), &error)) << error;
        // The heap pointer is stored into the checked block in place, so it belongs to this run
        // and not to the file. The heap must outlive the body, because the destructor releases the
        // element's memory through it.
        storePointer(node0() + kElementPoolAllocator, heap);
    }
    // Gives the instance memory back. Bodies are locals of a test, so this runs before the
    // fixture's TearDown looks for blocks left behind.
    ~SpawnBody() { sharedElementOps().releaseResources(node0(), nullptr); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_storage.data()); }
    auto* system() { return reinterpret_cast<S_PARTICLE_SYSTEM*>(data()); }
    uint8_t* node0() { return particleElement(system(), ParticleList::Nodes, 0); }
    uint8_t* spawner() { return particleElement(system(), ParticleList::Generators, 0); }

private:
    std::vector<uint64_t> m_storage;
};

// The smallest scalar program: the opcode, then the bits of the float as one word.
std::vector<uint32_t> constant(float value) { return {uint32_t(SCALAR_CONST), std::bit_cast<uint32_t>(value)}; }

// Copies the bytes out because the record is raw memory and not an array of floats.
float spawnerFloatAt(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

class EffectSpawnerTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    SpawnerTestHeap m_heap;
};

TEST(EffectSpawnCount, AFractionalCountRoundsUpAsOftenAsItsFraction) {
    // A fixed seed makes the 4000 draws the same in each run, so the bounds below cannot fail by
    // chance.
    setNoiseSeed(12345);
    int threes = 0;
    for (int i = 0; i < 4000; ++i) {
        const int32_t n = spawnCountFromExpression(2.25f);
        ASSERT_TRUE(n == 2 || n == 3) << n;
        threes += n == 3;
    }
    // A fraction of 0.25 should round up in about one draw of four, which is 1000 of 4000. The
    // bounds leave 200 on either side.
    EXPECT_GT(threes, 800);
    EXPECT_LT(threes, 1200);
    // NaN belongs with the non-positive counts: it fails every ordinary comparison, so code that
    // only asked whether the count is below zero would let it through.
    for (float count : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(spawnCountFromExpression(count), 0) << count;
    EXPECT_EQ(spawnCountFromExpression(4.0f), 4);
    // The value is far outside the range of int32_t, where a plain conversion from float is
    // undefined, so the count has to be held at the maximum.
    EXPECT_EQ(spawnCountFromExpression(1e30f), INT32_MAX);
}

TEST_F(EffectSpawnerTest, ARunSpawnsItsCountAndEndsWithTheContextCleared) {
    SpawnBody body(particlefile::makeSpawner(0, 0, 3.0f), 8, false, &m_heap);
    const float position[4] = {1, 2, 3, 1};
    const float velocity[4] = {4, 5, 6, 0};
    int context = 0;
    EXPECT_TRUE(runSpawner(body.spawner(), kIdentityRows, position, velocity, &context, nullptr, 0.0f));
    EXPECT_EQ(countLiveInstances(body.node0()), 3);
    // The context is a local of this test, so a pointer left in the spawner would dangle once the
    // test returns.
    EXPECT_EQ(loadPointer(body.spawner() + kSpawnerContext), nullptr);
    EXPECT_EQ(spawnerFloatAt(body.spawner() + kSpawnerRunDone), 1.0f);
    // Eight bytes in is the third float of the velocity that was passed, 6.
    EXPECT_EQ(spawnerFloatAt(body.spawner() + kSpawnerVelocity + 8), 6.0f);
}

TEST_F(EffectSpawnerTest, ANonPositiveCountWithAShapeSpawnsNothing) {
    const std::vector<uint32_t> identity = {uint32_t(MATRIX_IDENTITY)};
    for (float count : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // Makes a fresh body for each count, so that nothing a former run left behind can hide a
        // result.
        SpawnBody body(particlefile::makeSpawnerWith(0, 0, constant(count), identity), 8, false, &m_heap);
        int context = 0;
        EXPECT_TRUE(runSpawner(body.spawner(), kIdentityRows, kIdentityRows + 12, kIdentityRows, &context, nullptr, 0.0f));
        EXPECT_EQ(countLiveInstances(body.node0()), 0) << count;
        EXPECT_EQ(loadPointer(body.spawner() + kSpawnerContext), nullptr) << count;
        int32_t stored = -1;
        std::memcpy(&stored, body.spawner() + kSpawnerRunCount, 4);
        EXPECT_EQ(stored, 0) << count;
    }
    // With a positive count the shape places each instance.
    SpawnBody body(particlefile::makeSpawnerWith(0, 0, constant(2.0f), identity), 8, false, &m_heap);
    EXPECT_TRUE(runSpawner(body.spawner(), kIdentityRows, kIdentityRows + 12, kIdentityRows, nullptr, nullptr, 0.0f));
    EXPECT_EQ(countLiveInstances(body.node0()), 2);
}

TEST_F(EffectSpawnerTest, ARunGoesOnPastARefusedInstance) {
    // A shape whose translation x is a random range draws from the shared generator once per
    // instance: a run of 6 into a target with room for 4 draws as often as one with room for 8.
    const std::vector<uint32_t> randomShape = {uint32_t(MATRIX_TRANSLATE), uint32_t(MATRIX_IDENTITY),
                                               uint32_t(VECTOR_COMPOSE),   uint32_t(SCALAR_RANDOM),
                                               std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(1.0f),
                                               uint32_t(SCALAR_CONST),      0u,
                                               uint32_t(SCALAR_CONST),      0u,
                                               std::bit_cast<uint32_t>(1.0f)};
    // The next member is the random number drawn right after the run. Two runs from the same seed
    // agree on it only if they used the generator equally often, which makes it a count of draws
    // without counting.
    struct Run {
        bool all;
        int32_t live;
        uint32_t next;
    };
    auto run = [&](int32_t room) {
        SpawnBody body(particlefile::makeSpawnerWith(0, 0, constant(6.0f), randomShape), room, false, &m_heap);
        setNoiseSeed(777);
        const bool all = runSpawner(body.spawner(), kIdentityRows, kIdentityRows + 12, kIdentityRows, nullptr, nullptr, 0.0f);
        // Braced initialisers are evaluated from left to right, and the draw is taken after the
        // run has finished.
        return Run{all, countLiveInstances(body.node0()), nextRandom()};
    };
    const Run full = run(4);
    const Run roomy = run(8);
    EXPECT_FALSE(full.all);
    EXPECT_EQ(full.live, 4);
    EXPECT_TRUE(roomy.all);
    EXPECT_EQ(roomy.live, 6);
    // The run with room for 4 placed four of its six instances and the other placed all of them,
    // yet both leave the generator in the same place.
    EXPECT_EQ(full.next, roomy.next) << "the refused instances drew their shapes too";

    // A huge count into a full target ends after a long run of refusals.
    SpawnBody body(particlefile::makeSpawner(0, 0, 1e9f), 4, false, &m_heap);
    const float zero[4] = {};
    // The count is a thousand million and the target holds four. The run must give up by itself
    // after enough refusals, or the test would take far too long; it reports false because not all
    // were placed.
    EXPECT_FALSE(runSpawner(body.spawner(), kIdentityRows, zero, zero, nullptr, nullptr, 0.0f));
    EXPECT_EQ(countLiveInstances(body.node0()), 4);
}

TEST_F(EffectSpawnerTest, BurstsNeedAPlacementFlag) {
    SpawnBody body(particlefile::makeSpawner(0, 0, 1.0f), 8, false, &m_heap);
    const float at[4] = {1, 2, 3, 1};
    S_SPAWN_BURST burst;
    burst.count = 3;
    burst.source = at;
    // The flags are still at their default, and without a placement flag the burst does nothing,
    // even with a count and a source set.
    spawnBurst(body.spawner(), burst);
    EXPECT_EQ(countLiveInstances(body.node0()), 0);
    burst.flags = 1;
    spawnBurst(body.spawner(), burst);
    // Three runs of a spawner whose count is 1 make three instances.
    EXPECT_EQ(countLiveInstances(body.node0()), 3);
    // Through the message: operation 5 with the burst's address.
    burst.count = 2;
    // The message value carries the address of the burst as an integer, so the burst must stay
    // alive until the message has been handled. Its two runs bring the total from 3 to 5.
    uint64_t value = uint64_t(uintptr_t(&burst));
    handleSpawnerMessage(body.spawner(), 0x9205, &value);
    EXPECT_EQ(countLiveInstances(body.node0()), 5);
    // A refused run does not end the burst: every run draws its count.
    SpawnBody full(particlefile::makeSpawner(0, 0, 1.5f), 1, false, &m_heap);
    burst.count = 40;
    setNoiseSeed(99);
    spawnBurst(full.spawner(), burst);
    const uint32_t afterBurst = nextRandom();
    setNoiseSeed(99);
    // Replays what forty runs should draw, one count of 1.5 each, from the same seed. The numbers
    // that follow match only if the burst went through all forty, although its target was full
    // after the first instance.
    for (int i = 0; i < 40; ++i)
        spawnCountFromExpression(1.5f);
    EXPECT_EQ(afterBurst, nextRandom());
    EXPECT_EQ(countLiveInstances(full.node0()), 1);
}

// The actions below capture nothing, so they hand what they saw back to the test through these
// globals.
float g_seenTranslation[4];
float g_seenMatrix[16];
float g_seenSecond[16];

TEST_F(EffectSpawnerTest, TheOverrideRunPutsTheBlockBackByteForByte) {
    SpawnBody body(particlefile::makeSpawnerWith(0, 0, constant(1.0f), {}, 256), 8, false, &m_heap);
    uint8_t* block = resolveLink(body.spawner(), kSpawnerOverride);
    ASSERT_NE(block, nullptr);
    // Starts at 4 to leave the first four bytes as the writer made them. The rest gets a pattern
    // in which neighbouring bytes differ, so a part that is not put back shows up in the
    // comparison.
    for (uint32_t i = 4; i < 256; ++i)
        block[i] = uint8_t(i * 7);
    const std::vector<uint8_t> before(block, block + 256);
    // An action on the new instance looks at the block while the run is on.
    setEffectAction(3, [](uint8_t*, uint8_t*, int32_t, int32_t, const uint64_t arguments[4]) {
        // The first argument carries the address of the spawner that made the instance.
        auto* spawner = reinterpret_cast<uint8_t*>(uintptr_t(arguments[0]));
        // A matrix starts 16 bytes into the block. Three rows of 16 bytes come before its
        // translation row, hence the 48.
        std::memcpy(g_seenTranslation, resolveLink(spawner, kSpawnerOverride) + 16 + 48, 16);
    });
    uint8_t* node = body.node0();
    // Link a one-entry action list placed in the node's spare parameter bytes.
    uint8_t* list = elementParameters(node) + 8;
    const int32_t one = 1;
    const int16_t action[2] = {3, 0};
    std::memcpy(list, &one, 4);
    std::memcpy(list + 4, action, 4);
    // A link is a byte distance measured from the link field itself and not from the start of the
    // node, so the address of the field is taken off.
    const int32_t link = int32_t(list - (node + kElementActions));
    std::memcpy(node + kElementActions, &link, 4);
    const float translation[4] = {7, 8, 9, 1};
    spawnAtTransform(body.spawner(), kIdentityRows, translation, nullptr);
    // Takes the action out again, since it is registered outside this test's objects and would
    // still run for later tests.
    setEffectAction(3, nullptr);
    EXPECT_EQ(countLiveInstances(node), 1);
    // The y of the translation is 8, which proves that the block held the override while the
    // instance was being made. The next check proves that it is gone afterwards.
    EXPECT_EQ(g_seenTranslation[1], 8.0f);
    EXPECT_EQ(std::memcmp(block, before.data(), before.size()), 0);
}

// A random program is three words: opcode, base value, and the width of the range.
std::vector<uint32_t> randomRange(float value, float range) {
    return {uint32_t(SCALAR_RANDOM), std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(range)};
}

TEST(EffectRangeParameter, SimpleProgramsReadAndWriteInPlace) {
    struct Case {
        const char* name;
        std::vector<uint32_t> program;
        bool readable;
        S_RANGE_PARAMETER read;
        float writeValue, writeRange;
        bool writable;
    };
    const Case cases[] = {
        {"constant", constant(2.5f), true, {2.5f, 0.0f, 0}, 4.0f, 0.0f, true},
        {"a constant takes no range", constant(2.5f), true, {2.5f, 0.0f, 0}, 4.0f, 1.0f, false},
        {"random range", randomRange(3.0f, 0.5f), true, {3.0f, 0.5f, 0}, 6.0f, 2.0f, true},
        {"variable", {uint32_t(SCALAR_FIELD), 152}, true, {0.0f, 0.0f, 1}, 1.0f, 0.0f, false},
        {"other programs", {uint32_t(SCALAR_NEGATE), uint32_t(SCALAR_CONST), 0}, false, {}, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Works on a copy because writing changes the program in place; the original is what a
        // refused write is compared with.
        std::vector<uint32_t> program = c.program;
        // Filled with values no case expects, so a field the reader leaves alone does not pass for
        // a right answer.
        S_RANGE_PARAMETER out{-1.0f, -1.0f, 7};
        EXPECT_EQ(readRangeParameter(program.data(), &out), c.readable) << c.name;
        if (c.readable) {
            EXPECT_EQ(out.value, c.read.value) << c.name;
            EXPECT_EQ(out.range, c.read.range) << c.name;
            EXPECT_EQ(out.variable, c.read.variable) << c.name;
        }
        // A constant has one word for its value and none for a range, so writing 4 with range 0
        // fits and writing 4 with range 1 is refused. A refusal must leave every word as it was.
        EXPECT_EQ(writeRangeParameter(program.data(), c.writeValue, c.writeRange), c.writable) << c.name;
        if (!c.writable) {
            EXPECT_EQ(program, c.program) << c.name << ": left as it was";
            continue;
        }
        // Reads the program back to show that the written words still form a program the reader
        // accepts.
        ASSERT_TRUE(readRangeParameter(program.data(), &out));
        EXPECT_EQ(out.value, c.writeValue) << c.name;
        EXPECT_EQ(out.range, c.writeRange) << c.name;
    }
    EXPECT_FALSE(readRangeParameter(nullptr, nullptr));
}

std::vector<uint32_t> constantShapeProgram(const float (&m)[16]) {
    std::vector<uint32_t> words = {uint32_t(MATRIX_CONST), 4};
    for (float f : m)
        words.push_back(std::bit_cast<uint32_t>(f));
    return words;
}

TEST_F(EffectSpawnerTest, ParameterMessagesSetAndGetModeShapeAndRanges) {
    const float shape[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    SpawnBody body(particlefile::makeSpawnerWith(2, 0, constant(1.0f), constantShapeProgram(shape), 0,
                                                 {{kSpawnerRangeB, randomRange(1.0f, 0.5f)},
                                                  {kSpawnerRangeC, {uint32_t(SCALAR_FIELD), 152}},
                                                  {kSpawnerRangeE, constant(9.0f)}}),
                   8, false, &m_heap);
    // The message value is the address of this struct, which the spawner fills in place.
    S_SPAWNER_PARAMETERS got;
    uint64_t value = uint64_t(uintptr_t(&got));
    handleSpawnerMessage(body.spawner(), 0x920F, &value);
    EXPECT_EQ(got.mode, 2u);
    EXPECT_EQ(got.shapeSet, 1u);
    EXPECT_EQ(std::memcmp(got.shape, shape, sizeof shape), 0);
    // In message order: 36, 52, 60, 68, 76, 72.
    EXPECT_EQ(got.ranges[0].value, 1.0f);
    // The first index is the count program and the second the one put at kSpawnerRangeB, a random
    // range of 1 and 0.5.
    EXPECT_EQ(got.ranges[1].range, 0.5f);
    EXPECT_EQ(got.ranges[2].enable, 1) << "a variable reference";
    EXPECT_EQ(got.ranges[3].value, 0.0f) << "no program";
    EXPECT_EQ(got.ranges[5].value, 9.0f);

    S_SPAWNER_PARAMETERS set;
    set.mode = 0x13;   // only the low 4 bits are the mode
    set.shapeSet = 0;  // back to the identity
    // The three members are enable, value and range. A range of 0 fits the constant program at
    // this index, and the next line writes 4 and 2 into the random one.
    set.ranges[0] = {1, 3.0f, 0.0f};
    set.ranges[1] = {1, 4.0f, 2.0f};
    set.ranges[5] = {0, 100.0f, 0.0f};  // not enabled: unchanged
    value = uint64_t(uintptr_t(&set));
    handleSpawnerMessage(body.spawner(), 0x920E, &value);
    value = uint64_t(uintptr_t(&got));
    handleSpawnerMessage(body.spawner(), 0x920F, &value);
    // 0x13 keeps only its low four bits, which leaves 3.
    EXPECT_EQ(got.mode, 3u);
    EXPECT_EQ(std::memcmp(got.shape, kIdentityRows, sizeof kIdentityRows), 0);
    EXPECT_EQ(got.ranges[0].value, 3.0f);
    EXPECT_EQ(got.ranges[1].value, 4.0f);
    EXPECT_EQ(got.ranges[1].range, 2.0f);
    EXPECT_EQ(got.ranges[5].value, 9.0f);
    // The new count runs.
    EXPECT_TRUE(runSpawner(body.spawner(), kIdentityRows, kIdentityRows + 12, kIdentityRows, nullptr, nullptr, 0.0f));
    // The first range is the spawner's count, changed from 1 to 3 by the message, so the next run
    // makes three instances.
    EXPECT_EQ(countLiveInstances(body.node0()), 3);
}

TEST(EffectSpawnerVerifier, RangeProgramsAreChecked) {
    struct Case {
        const char* name;
        std::vector<uint32_t> program;
        bool ok;
    };
    // The bad cases fail for different reasons, an opcode that does not exist and a field offset
    // beyond the record, so both checks of the verifier are needed.
    const Case cases[] = {
        {"a range program", randomRange(1.0f, 1.0f), true},
        {"an unknown opcode", {999u, 0u}, false},
        {"a field read past the spawner", {uint32_t(SCALAR_FIELD), 4096}, false},
    };
    for (const Case& c : cases) {
        ParticleBlock block;
        block.nodes = {particlefile::makeNode(1, 0)};
        block.generators = {particlefile::makeSpawnerWith(0, 0, constant(1.0f), {}, 0, {{kSpawnerRangeD, c.program}})};
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        // Copied into 64-bit words so that the verifier sees an aligned block.
        std::vector<uint64_t> storage((bytes.size() + 7) / 8);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        std::string error;
        EXPECT_EQ(verifyParticleSystem(reinterpret_cast<const uint8_t*>(storage.data()), bytes.size(), &error), c.ok)
            << c.name << ": " << error;
    }
}

TEST_F(EffectSpawnerTest, TheMatrixRunPlacesTheWholeSourceAndPutsTheBlockBack) {
    SpawnBody body(particlefile::makeSpawnerWith(0, 0, constant(1.0f), {}, 160), 8, false, &m_heap);
    uint8_t* block = resolveLink(body.spawner(), kSpawnerOverride);
    ASSERT_NE(block, nullptr);
    // The same idea as in the translation test, with another factor for the pattern.
    for (uint32_t i = 4; i < 160; ++i)
        block[i] = uint8_t(i * 3);
    const std::vector<uint8_t> before(block, block + 160);
    setEffectAction(3, [](uint8_t*, uint8_t*, int32_t, int32_t, const uint64_t arguments[4]) {
        auto* spawner = reinterpret_cast<uint8_t*>(uintptr_t(arguments[0]));
        // Takes two whole matrices, at 16 and at 16 + 64 = 80. The first must be the source,
        // rotation included, and the second the identity.
        std::memcpy(g_seenMatrix, resolveLink(spawner, kSpawnerOverride) + 16, sizeof g_seenMatrix);
        std::memcpy(g_seenSecond, resolveLink(spawner, kSpawnerOverride) + 80, sizeof g_seenSecond);
    });
    uint8_t* node = body.node0();
    uint8_t* list = elementParameters(node) + 8;
    const int32_t one = 1;
    const int16_t action[2] = {3, 0};
    std::memcpy(list, &one, 4);
    std::memcpy(list + 4, action, 4);
    const int32_t link = int32_t(list - (node + kElementActions));
    std::memcpy(node + kElementActions, &link, 4);
    // A quarter turn about z with the translation (4, 5, 6), so a run that copied only the
    // translation row would fail the comparison.
    const float source[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    spawnAtMatrix(body.spawner(), kIdentityRows, source, nullptr);
    setEffectAction(3, nullptr);
    EXPECT_EQ(countLiveInstances(node), 1);
    EXPECT_EQ(std::memcmp(g_seenMatrix, source, sizeof source), 0);
    EXPECT_EQ(std::memcmp(g_seenSecond, kIdentityRows, sizeof kIdentityRows), 0);
    EXPECT_EQ(std::memcmp(block, before.data(), before.size()), 0);
}

TEST(EffectExpressionRotation, AnglesNearZeroGiveTheIdentityOthersTurnAboutTheAxis) {
    // A spawner-shaped record: the axis program answers the position (vector register 0).
    struct Case {
        const char* name;
        float angle;
        float position[4];
    };
    // The position doubles as the axis here. The second case has length 3, so the result must not
    // depend on the axis being a unit vector.
    const Case cases[] = {
        {"near zero", 1e-5f, {1, 0, 0, 0}},
        {"about x", 0.8f, {3, 0, 0, 0}},
        {"about a slanted axis", -1.3f, {0, 0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        particlefile::ParticleElement e = particlefile::makeSpawnerWith(
            0, 0, {}, {}, 0, {{kRotationAngle, constant(c.angle)}, {kRotationAxis, {uint32_t(VECTOR_REGISTER0)}}});
        // Adds the eight header bytes the payload lacks, so that field offsets counted from the
        // element start hit the right bytes.
        std::vector<uint8_t> record(8 + e.payload.size(), 0);
        std::memcpy(record.data() + 8, e.payload.data(), e.payload.size());
        float out[16];
        const float kept[4] = {9, 9, 9, 9};
        // Puts known values into the vector register. The rotation loads the position there to run
        // the axis program, and must put the old content back.
        std::memcpy(expressionRegisters(), kept, sizeof kept);
        expressionRotation(record.data(), out, c.position);
        float expected[16];
        // 1e-5 lies just under this limit, so the identity is expected. A real turn by that angle
        // would differ from it by about 1e-5, ten times the tolerance below, so the test can tell
        // the two apart.
        if (std::fabs(c.angle) <= 1.1920929e-5f)
            std::memcpy(expected, kIdentityRows, sizeof expected);
        else
            axisAngleMatrix(expected, c.position, std::sin(c.angle), std::cos(c.angle));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-6f) << c.name << " " << i;
        EXPECT_EQ(expressionRegisters()[0], 9.0f) << c.name << ": the register is put back";
    }
}

std::vector<uint32_t> constantVector(float x, float y, float z, float w) {
    return {uint32_t(VECTOR_CONST), 4, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y),
            std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(w)};
}

// A spawner-shaped record holding the given programs, with room behind for the fixed fields.
std::vector<uint8_t> parameterRecord(const std::vector<particlefile::SpawnerProgram>& programs) {
    particlefile::ParticleElement e = particlefile::makeSpawnerWith(0, 0, {}, {}, 0, programs);
    std::vector<uint8_t> record(8 + e.payload.size(), 0);
    std::memcpy(record.data() + 8, e.payload.data(), e.payload.size());
    return record;
}

TEST(EffectParameterReaders, TheTableReadsEachProgramWithOrWithoutThePosition) {
    const uint32_t reg0 = uint32_t(VECTOR_REGISTER0);
    // Most of these programs just return the vector register, so what a reader gives back shows
    // whether it loaded the position into the register first.
    std::vector<uint8_t> record = parameterRecord({{52, {reg0}},
                                                   {64, {reg0}},
                                                   {92, constantVector(0.25f, 0.5f, 0.75f, 1.0f)},
                                                   {56, {reg0}},
                                                   {60, constant(2.0f)},
                                                   {76, constant(7.5f)}});
    const float position[4] = {1, 2, 3, 1};
    const float kept[4] = {-1, -1, -1, -1};
    std::memcpy(expressionRegisters(), kept, sizeof kept);
    struct Case {
        const char* name;
        ExpressionParameterReader reader;
        float expected[4];
    };
    // With the position loaded the register reads (1, 2, 3, 1); without it the kept -1 values come
    // through. A scalar fills the first component and leaves zeros behind it, and the scaled
    // vector multiplies all four, giving (2, 4, 6, 2).
    const Case cases[] = {
        {"40: with the position", findParameterReader(40), {1, 2, 3, 1}},
        {"28: without it", findParameterReader(28), {-1, -1, -1, -1}},
        {"36: a constant", findParameterReader(36), {0.25f, 0.5f, 0.75f, 1.0f}},
        {"4: no program reads zeros", findParameterReader(4), {0, 0, 0, 0}},
        {"41: always one", findParameterReader(41), {1, 0, 0, 0}},
        {"the scalar at 76", readScalarParameter, {7.5f, 0, 0, 0}},
        {"the vector at 56 times the scalar at 60", readScaledVectorParameter, {2, 4, 6, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.reader, nullptr) << c.name;
        // Starts at 9 so that a component the reader does not write is noticed. All four must be
        // written, also when there is no program.
        float out[4] = {9, 9, 9, 9};
        c.reader(record.data(), position, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.name << " " << i;
        EXPECT_EQ(expressionRegisters()[0], -1.0f) << c.name << ": the register is put back";
    }
    EXPECT_EQ(findParameterReader(5), nullptr);
    std::set<int32_t> numbers;
    // A set refuses a number it already holds, so the second half of the insert result turns false
    // on a duplicate.
    for (const S_PARTICLE_PARAMETER_ENTRY& entry : kParticleParameterTable)
        EXPECT_TRUE(numbers.insert(entry.number).second) << "parameter " << entry.number << " listed twice";
}

TEST(EffectParameterReaders, PlacedPositionsTurnScaleAndOffsetTheVector) {
    std::vector<uint8_t> record = parameterRecord({{44, constantVector(1, 0, 0, 1)}});
    const float scale = 2.0f;
    const float offset[3] = {10, 20, 30};
    // The scale is kept at 124 and the three offsets right behind it at 128.
    std::memcpy(record.data() + 124, &scale, 4);
    std::memcpy(record.data() + 128, offset, sizeof offset);
    // A quarter turn about z takes x to y; the matrix's translation is not used.
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 50, 50, 1};
    float out[4];
    // The vector (1, 0, 0) turns to (0, 1, 0), the scale makes it (0, 2, 0) and the offset (10,
    // 22, 30). Scaling after the offset would give other numbers. The matrix's 50s must not
    // appear, and w comes out as 0.
    readPlacedPosition(record.data(), kIdentityRows + 12, turn, out);
    EXPECT_NEAR(out[0], 10.0f, 1e-6f);
    EXPECT_NEAR(out[1], 22.0f, 1e-6f);
    EXPECT_NEAR(out[2], 30.0f, 1e-6f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST(EffectRandomCount, RecordVariantsAndLimits) {
    struct Case {
        const char* name;
        int32_t base, range, owner;
        int64_t low, high;
    };
    // The two bounds are inclusive. A range of 3 on a base of 5 gives 5, 6 or 7, never 8, and an
    // owner count of 10 moves that to 15 to 17. The last three cases would overflow 32 bits if
    // they were simply added, so the sum is held at the nearest limit.
    const Case cases[] = {
        {"no range", 5, 0, 0, 5, 5},
        {"a range", 5, 3, 0, 5, 7},
        {"the owner's count first", 5, 3, 10, 15, 17},
        {"held at the top", INT32_MAX - 1, 1000, 0, INT32_MAX - 1, INT32_MAX},
        {"a huge owner count", INT32_MAX, 0, INT32_MAX, INT32_MAX, INT32_MAX},
        {"a huge negative owner count", INT32_MIN, 0, -5, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        // The base sits at offset 8 and the range right behind it at 12, which is why the readers
        // are given just the one offset.
        uint8_t record[16] = {};
        std::memcpy(record + 8, &c.base, 4);
        std::memcpy(record + 12, &c.range, 4);
        for (int i = 0; i < 40; ++i) {
            // An owner of 0 in the table selects the form that takes no owner count.
            const int32_t n = c.owner != 0 ? randomCountAfter(record, 8, c.owner) : randomCountAt(record, 8);
            EXPECT_GE(n, c.low) << c.name;
            EXPECT_LE(n, c.high) << c.name;
        }
    }
}

TEST(EffectParameterReaders, TheRecordMatrixTransformsARowVector) {
    // A quarter turn about z with translation (50, 50, 50), kept 304 bytes into the record.
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 50, 50, 1};
    // 304 bytes before the matrix and 64 for its sixteen floats make 368, so the matrix ends
    // exactly at the end of the record.
    std::vector<uint8_t> record(368, 0);
    std::memcpy(record.data() + 304, turn, sizeof turn);
    const float v[4] = {1, 0, 0, 1};
    float out[4];
    transformByRecordMatrix(record.data(), v, out);
    // The turn takes (1, 0, 0) to (0, 1, 0). Because w is 1 the translation counts in full, which
    // gives (50, 51, 50).
    EXPECT_NEAR(out[0], 50.0f, 1e-6f);
    EXPECT_NEAR(out[1], 51.0f, 1e-6f);
    EXPECT_NEAR(out[2], 50.0f, 1e-6f);
    EXPECT_EQ(out[3], 1.0f);
}

TEST(EffectAxisRotation, TheAxisLengthDoesNotMatter) {
    const float unit[3] = {0.0f, 0.6f, 0.8f};
    const float twice[3] = {0.0f, 1.2f, 1.6f};
    float a[16], b[16];
    axisAngleMatrix(a, unit, std::sin(0.7f), std::cos(0.7f));
    // The same axis at double length. The function has to normalise it, since otherwise the matrix
    // would be scaled as well as turned.
    axisAngleMatrix(b, twice, std::sin(0.7f), std::cos(0.7f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
    // A quarter turn about z takes x to y (row vectors).
    const float z[3] = {0, 0, 1};
    // Sine 1 and cosine 0 are a quarter turn. The first row becomes (0, 1, 0), which is where a
    // row vector along x ends up.
    axisAngleMatrix(a, z, 1.0f, 0.0f);
    EXPECT_NEAR(a[0], 0.0f, 1e-6f);
    EXPECT_NEAR(a[1], 1.0f, 1e-6f);
    EXPECT_EQ(a[15], 1.0f);
    EXPECT_EQ(a[12], 0.0f);
    EXPECT_EQ(randomCount(5, 0), 5);
    for (int i = 0; i < 50; ++i) {
        // The range is exclusive at the top, so 5 and 3 give 5 to 7. With a range of 0 the base
        // comes back unchanged.
        const int32_t n = randomCount(5, 3);
        EXPECT_TRUE(n >= 5 && n < 8) << n;
    }
}

TEST(EffectGpuEmission, RequestsFollowTheChain) {
    ParticleBlock block;
    block.nodes = {particlefile::makeNode(10, kElementFlagGpu), particlefile::makeNode(10, kElementFlagGpu)};
    std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
    auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes.data());
    uint8_t* first = particleElement(system, ParticleList::Nodes, 0);
    uint8_t* second = particleElement(system, ParticleList::Nodes, 1);
    // Links the first element to the second, measured from the chain field, so requests made on
    // the first are counted on the last of the chain.
    const int32_t chain = int32_t(second - (first + kElementChain));
    std::memcpy(first + kElementChain, &chain, 4);
    const int32_t word = 42;
    std::memcpy(first + kElementEmissionWord, &word, 4);
    requestGpuEmission(first, bytes.data(), bytes.data() + 8, 5);
    // A second request before the first has been used adds to it, and its null spawner replaces
    // the one given before.
    requestGpuEmission(first, bytes.data(), nullptr, 2);
    int32_t count = 0, copied = 0, spawnerLink = -1;
    std::memcpy(&count, second + kElementEmissionNew, 4);
    std::memcpy(&copied, second + kElementEmissionWord, 4);
    std::memcpy(&spawnerLink, first + kElementEmissionSpawner, 4);
    // 5 and 2 add up to 7 on the second element. The emission word travels along the chain too,
    // while the links to effect and spawner are kept on the first.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(copied, 42);
    // A link of 0 means no target, here because the last request named no spawner.
    EXPECT_EQ(spawnerLink, 0);
    EXPECT_EQ(resolveLink(first, kElementEmissionEffect), bytes.data());
    // The rate form adds a float amount and does not follow the chain.
    const float start = 1.25f;
    // The rate form uses the same field as a float, so it is set to a float before the call.
    std::memcpy(first + kElementEmissionNew, &start, 4);
    requestGpuEmissionRate(first, nullptr, nullptr, 0.5f);
    float rate;
    std::memcpy(&rate, first + kElementEmissionNew, 4);
    EXPECT_EQ(rate, 1.75f);
    std::memcpy(&count, second + kElementEmissionNew, 4);
    // Still 7 from the earlier requests, so the rate went to the first element alone.
    EXPECT_EQ(count, 7);
}

} // namespace
