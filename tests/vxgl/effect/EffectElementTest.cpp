// The element runtime over bodies made by the particle writer and used in place: the shared random
// source, instance pools (take, grow, kill, reset, trim), spawning, the value messages, container
// routing, and the body verifier's checks of kind elements and spawners (one defect per fixture).
#include "vxgl/effect/EffectElement.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/InstanceSetupProgram.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/math/FixedPermutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::ParticleBlock;
using particlefile::ParticleElement;

class ElementTestHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override {
        void* p = std::malloc(size);
        if (p != nullptr && fill >= 0)
            std::memset(p, fill, size);
        blocks.insert(p);
        return p;
    }
    void free(void* p) override {
        if (p != nullptr && blocks.erase(p) != 0)
            std::free(p);
    }
    std::set<void*> blocks;
    // A byte every new allocation is filled with, as a reused heap block holds old data; -1 none.
    int fill = -1;
};

void putElementWord(ParticleElement& e, uint32_t at, int32_t value) { std::memcpy(e.payload.data() + at - 8, &value, 4); }

// A kind element with `perBlock` records of `recordSize` bytes in one block and the attributes
// given as {number, offset}.
ParticleElement kindElement(int32_t kind, uint32_t flags, int32_t perBlock, int32_t recordSize,
                            std::vector<std::pair<int32_t, int32_t>> attributes = {}, uint32_t extra = 0) {
    ParticleElement e = particlefile::makeNode(kind, flags, kindHeaderBytes(kind) + kindParameterBytes(kind) + extra);
    putElementWord(e, kElementPerBlock, perBlock);
    putElementWord(e, kindHeaderBytes(kind), recordSize);
    for (auto [number, offset] : attributes)
        putElementWord(e, kElementAttributes + 4 * number, offset);
    return e;
}

// Appends an action list to the element and links it.
void addActions(ParticleElement& e, const std::vector<std::pair<int16_t, int16_t>>& actions) {
    const uint32_t at = uint32_t(8 + e.payload.size());
    std::vector<uint8_t> list(4 + 4 * actions.size(), 0);
    const int32_t count = int32_t(actions.size());
    std::memcpy(list.data(), &count, 4);
    for (size_t i = 0; i < actions.size(); ++i) {
        std::memcpy(list.data() + 4 + 4 * i, &actions[i].first, 2);
        std::memcpy(list.data() + 6 + 4 * i, &actions[i].second, 2);
    }
    e.payload.insert(e.payload.end(), list.begin(), list.end());
    putElementWord(e, kElementActions, int32_t(at - kElementActions));
}

// A verified body in 8-aligned storage whose kind elements take their pools from the heap.
class Body {
public:
    Body(const ParticleBlock& block, IMemoryAllocator* heap) {
        const std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
        m_storage.resize((bytes.size() + 7) / 8);
        std::memcpy(m_storage.data(), bytes.data(), bytes.size());
        std::string error;
        m_ok = verifyParticleSystem(data(), bytes.size(), &error);
        EXPECT_TRUE(m_ok) << error;
        for (uint32_t i = 0; m_ok && i < particleListCount(system(), ParticleList::Nodes); ++i)
            storePointer(node(i) + kElementPoolAllocator, heap);
    }
    ~Body() {
        for (uint32_t i = 0; m_ok && i < particleListCount(system(), ParticleList::Nodes); ++i)
            sharedElementOps().releaseResources(node(i), nullptr);
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(m_storage.data()); }
    S_PARTICLE_SYSTEM* system() { return reinterpret_cast<S_PARTICLE_SYSTEM*>(data()); }
    uint8_t* node(uint32_t i) { return particleElement(system(), ParticleList::Nodes, i); }
    uint8_t* spawner(uint32_t i) { return particleElement(system(), ParticleList::Generators, i); }
    bool ok() const { return m_ok; }

private:
    std::vector<uint64_t> m_storage;
    bool m_ok = false;
};

int32_t elementWord(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

float elementFloatAt(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

class EffectElementTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(m_heap.blocks.empty()) << "memory left behind"; }
    ElementTestHeap m_heap;
};

TEST(EffectRandom, OneSeedFromOneForEveryThread) {
    setNoiseSeed(1);
    EXPECT_EQ(nextRandom(), 1u); // (1 * 69069 + 1) >> 16
    EXPECT_EQ(nextRandom(), (69070u * 69069u + 1u) >> 16) << "the step goes on from state 69070";
    // Two threads drawing at once take their numbers from the one sequence.
    setNoiseSeed(7);
    std::vector<uint32_t> sequence(4000);
    for (uint32_t& v : sequence)
        v = nextRandom();
    setNoiseSeed(7);
    std::vector<uint32_t> drawn[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            for (int i = 0; i < 2000; ++i)
                drawn[t].push_back(nextRandom());
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<uint32_t> together = drawn[0];
    together.insert(together.end(), drawn[1].begin(), drawn[1].end());
    std::sort(together.begin(), together.end());
    std::sort(sequence.begin(), sequence.end());
    EXPECT_EQ(together, sequence);
}

TEST_F(EffectElementTest, AFullPoolAnswersNullUnlessItMayGrow) {
    ParticleBlock block;
    // 3 records of 256 bytes fill a 1024-byte block exactly.
    block.nodes = {kindElement(1, 0, 3, 256), kindElement(1, kElementFlagGrowFromAllocator, 3, 256)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* fixed = body.node(0);
    uint8_t* growing = body.node(1);
    for (int i = 0; i < 3; ++i) {
        uint8_t* record = allocateInstance(fixed);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record[kInstanceFlags], 7);
        EXPECT_EQ(firstPoolBlock(fixed)->liveHead, record);
        ASSERT_NE(allocateInstance(growing), nullptr);
    }
    S_EFFECT_POOL_BLOCK* first = firstPoolBlock(fixed);
    EXPECT_EQ(first->capacity, 3);
    EXPECT_EQ(allocateInstance(fixed), nullptr);
    EXPECT_EQ(first->live, 3);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(countLiveInstances(fixed), 3);
    // The growing pool appends a second block at the end and takes from it.
    uint8_t* fourth = allocateInstance(growing);
    ASSERT_NE(fourth, nullptr);
    S_EFFECT_POOL_BLOCK* second = firstPoolBlock(growing)->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->previous, firstPoolBlock(growing));
    EXPECT_EQ(second->liveHead, fourth);
    EXPECT_EQ(countLiveInstances(growing), 4);
    int32_t live = 0, size = 0;
    countTreeUsage(growing, &live, &size);
    EXPECT_EQ(live, 4);
    EXPECT_EQ(size, 2048);
    // A GPU element never hands out records; it counts its capacity.
    ParticleBlock gpuBlock;
    gpuBlock.nodes = {kindElement(10, kElementFlagGpu, 5, 64)};
    Body gpu(gpuBlock, &m_heap);
    EXPECT_EQ(allocateInstance(gpu.node(0)), nullptr);
    EXPECT_EQ(countLiveInstances(gpu.node(0)), 5);
}

TEST_F(EffectElementTest, RecordsOfANewBlockStartZeroedWhateverTheHeapLeftThere) {
    // The draw list reads a record's render state at 32 as soon as the record is drawn; a record
    // that no action wrote must not hand it the heap's old bytes.
    m_heap.fill = 0xA5;
    ParticleBlock block;
    block.nodes = {kindElement(1, 0, 2, 256), kindElement(1, kElementFlagGrowFromAllocator, 3, 256)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    std::vector<uint8_t*> records;
    for (int i = 0; i < 2; ++i)
        records.push_back(allocateInstance(body.node(0)));
    // Four records of the growing pool: three fill its first block, the fourth is in a second.
    for (int i = 0; i < 4; ++i)
        records.push_back(allocateInstance(body.node(1)));
    ASSERT_NE(firstPoolBlock(body.node(1))->next, nullptr);
    for (size_t r = 0; r < records.size(); ++r) {
        ASSERT_NE(records[r], nullptr) << "record " << r;
        for (size_t at = 24; at < 256; ++at)
            ASSERT_EQ(records[r][at], 0) << "record " << r << ", byte " << at;
    }
}

TEST_F(EffectElementTest, KillingReturnsTheRecordAndDropsItsOwnerReference) {
    ParticleBlock block;
    block.nodes = {kindElement(1, 0, 4, 64), kindElement(1, 0, 4, 64, {{kAttributeOwner, 32}})};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* plain = body.node(0);
    uint8_t* a = allocateInstance(plain);
    uint8_t* b = allocateInstance(plain);
    uint8_t* c = allocateInstance(plain);
    S_EFFECT_POOL_BLOCK* pool = firstPoolBlock(plain);
    killInstance(plain, b, pool); // from the middle of the live list
    EXPECT_EQ(pool->live, 2);
    EXPECT_EQ(b[kInstanceFlags], 0);
    EXPECT_EQ(pool->freeHead, b);
    EXPECT_EQ(loadPointer(c + kInstanceNext), a);
    EXPECT_EQ(loadPointer(a + kInstancePrevious), c);
    killInstance(plain, c, pool); // the head
    EXPECT_EQ(pool->liveHead, a);
    EXPECT_EQ(allocateInstance(plain), c);

    uint8_t* owned = body.node(1);
    alignas(8) uint8_t owner[16] = {};
    const int32_t references = 2;
    std::memcpy(owner + 8, &references, 4);
    uint8_t* child = allocateInstance(owned);
    storePointer(child + 32, owner);
    killInstance(owned, child, firstPoolBlock(owned));
    EXPECT_EQ(elementWord(owner + 8), 1);
}

std::vector<std::string> g_elementEvents;

TEST_F(EffectElementTest, SpawningRunsTheActionsTheUpdateAndSetsTheSpawnIndex) {
    ParticleBlock block;
    ParticleElement e = kindElement(2, 0, 8, 64, {{kAttributeSpawnIndex, 40}});
    addActions(e, {{1, 10}, {2, 20}});
    block.nodes = {e};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    g_elementEvents.clear();
    setEffectAction(1, [](uint8_t*, uint8_t*, int32_t argument, int32_t number, const uint64_t arguments[4]) {
        g_elementEvents.push_back("action" + std::to_string(number) + "(" + std::to_string(argument) + ")" +
                                  std::to_string(arguments[3]));
    });
    setEffectAction(2, [](uint8_t*, uint8_t* record, int32_t argument, int32_t number, const uint64_t*) {
        g_elementEvents.push_back("action" + std::to_string(number) + "(" + std::to_string(argument) + ")");
        std::memcpy(record + 48, &argument, 4);
    });
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.updateInstance = [](uint8_t*, uint8_t* record, float dt) {
        g_elementEvents.push_back("update " + std::to_string(elementWord(record + 40)) + " " + std::to_string(dt));
    };
    setEffectElementOps(2, &row);
    uint8_t* first = spawnInstance(body.node(0), 1, 2, 3, 4, 0.5f);
    uint8_t* second = spawnInstance(body.node(0), 1, 2, 3, 4, 0.5f);
    setEffectElementOps(2, nullptr);
    setEffectAction(1, nullptr);
    setEffectAction(2, nullptr);
    ASSERT_NE(first, nullptr);
    // A spawn runs the list first pair first; the update sees the spawn index still 0.
    EXPECT_EQ(g_elementEvents[0], "action1(10)4");
    EXPECT_EQ(g_elementEvents[1], "action2(20)");
    EXPECT_EQ(g_elementEvents[2], "update 0 0.500000");
    EXPECT_EQ(elementWord(first + 48), 20);
    EXPECT_EQ(elementWord(first + 40), fixedPermute(0));
    EXPECT_EQ(elementWord(second + 40), fixedPermute(1));
}

TEST_F(EffectElementTest, SetUpStepActionsPlaceAndSizeASpawnedQuad) {
    ParticleBlock block;
    block.nodes = {particlefile::makeQuadNode(0, 40.0f, 24.0f)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* node = body.node(0);
    auto vectorAt = [](const uint8_t* at) {
        std::vector<float> v(4);
        std::memcpy(v.data(), at, 16);
        return v;
    };
    // Without the set-up steps installed (an effect system installs them for the process) the
    // actions do nothing: the spawn arguments do not reach the record (a spawn does not clear a
    // record, so what it held before is left as it was).
    for (int32_t n = 1; n <= kEffectActionSlots; ++n)
        setEffectAction(n, nullptr);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float position[4] = {150.0f, 2.0f, -20.0f, 1.0f};
    uint8_t* bare = spawnInstance(node, 0, uint64_t(uintptr_t(matrix)), uint64_t(uintptr_t(position)), 0, 0.0f);
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(vectorAt(bare + 80), std::vector<float>({150.0f, 2.0f, -20.0f, 1.0f}));

    installSetupStepActions();
    uint8_t* placed = spawnInstance(node, 0, uint64_t(uintptr_t(matrix)), uint64_t(uintptr_t(position)), 0, 0.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(vectorAt(placed + 80), std::vector<float>({150.0f, 2.0f, -20.0f, 1.0f}));
    EXPECT_EQ(elementFloatAt(placed + 52), 40.0f);
    EXPECT_EQ(elementFloatAt(placed + 56), 24.0f);
    // The list run without spawn arguments (a live instance re-derived) is the finishing pass: the
    // instance keeps its place and sizes instead of being set up again at the origin.
    runElementActionList(node, placed);
    EXPECT_EQ(vectorAt(placed + 80), std::vector<float>({150.0f, 2.0f, -20.0f, 1.0f}));
    EXPECT_EQ(elementFloatAt(placed + 52), 40.0f);
    for (int32_t n = 1; n <= kEffectActionSlots; ++n)
        setEffectAction(n, nullptr);
}

// The steps of one list run first to last when an instance is set up and last to first when it is
// re-derived. [placement variant 5, copy 20 from 9, copy 9 from 20]: the set-up places the
// instance and then keeps its local position in field 20; on the way back the new local position
// comes from field 20 first, and the world position is recomputed from it last.
TEST_F(EffectElementTest, SetUpRunsTheStepsForwardAndTheFinishingPassBackward) {
    m_heap.fill = 0;
    ParticleBlock block;
    ParticleElement e = kindElement(2, 0, 4, 160, {{6, 48}, {9, 64}, {20, 80}, {12, 96}});
    addActions(e, {{SETUP_PLACEMENT + 1, 5}, {SETUP_COPY_VECTOR_PAIR + 1, 20}, {SETUP_COPY_VECTOR_PAIR + 1, 9}});
    block.nodes = {e};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.updateInstance = [](uint8_t*, uint8_t*, float) {};
    setEffectElementOps(2, &row);
    installSetupStepActions();
    auto vectorAt = [](const uint8_t* at) {
        std::vector<float> v(4);
        std::memcpy(v.data(), at, 16);
        return v;
    };
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float position[4] = {3.0f, 4.0f, 5.0f, 1.0f};
    uint8_t* record = spawnInstance(body.node(0), 0, uint64_t(uintptr_t(matrix)), uint64_t(uintptr_t(position)), 0, 0.0f);
    ASSERT_NE(record, nullptr);
    // The copies ran after the placement wrote the local position (0, 0, 0, 1): field 20 holds it.
    EXPECT_EQ(vectorAt(record + 80), std::vector<float>({0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(vectorAt(record + 48), std::vector<float>({3.0f, 4.0f, 5.0f, 1.0f}));
    // A new local position in the partner: the finishing pass copies it first, then P = L times M.
    const float moved[4] = {1.0f, 2.0f, 0.0f, 1.0f};
    std::memcpy(record + 80, moved, 16);
    runElementActionList(body.node(0), record);
    EXPECT_EQ(vectorAt(record + 64), std::vector<float>({1.0f, 2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(vectorAt(record + 48), std::vector<float>({4.0f, 6.0f, 5.0f, 1.0f}));
    setEffectElementOps(2, nullptr);
    for (int32_t n = 1; n <= kEffectActionSlots; ++n)
        setEffectAction(n, nullptr);
}

// A container the writer gives an emitter rate starts each instance with that rate: its actions
// place it where it is spawned and fill its rate slot, so its emitter spawns the child quads.
// Without a rate the slot stays 0 and no child is ever made.
TEST_F(EffectElementTest, AContainersStoredRateMakesItsEmitterSpawnItsChildrenWhereItStands) {
    installEffectElementKinds();
    installSetupStepActions();
    for (const float rate : {0.0f, 2.0f}) {
        SCOPED_TRACE(rate);
        particlefile::ContainerDesc tree;
        tree.children = {1};
        tree.emitters = {{1, {0}, rate}};
        ParticleBlock block;
        block.nodes = {particlefile::makeContainerNode(tree), particlefile::makeQuadNode(0, 40.0f, 40.0f)};
        block.generators = {particlefile::makeSpawner(0, 1, 1.0f)};
        Body body(block, &m_heap);
        ASSERT_TRUE(body.ok());
        uint8_t* container = body.node(0);
        resetElement(container);
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float position[4] = {150.0f, 2.0f, -20.0f, 1.0f};
        uint8_t* parent =
            spawnInstance(container, 0, uint64_t(uintptr_t(matrix)), uint64_t(uintptr_t(position)), 0, 0.0f);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(elementFloatAt(parent + kRateSlotBase + 4), rate);
        for (int frame = 0; frame < 4; ++frame)
            updateElement(container, 0.25f, 1);
        EXPECT_EQ(countLiveInstances(body.node(1)), rate > 0.0f ? 2 : 0) << "two a second for a second";
        if (rate > 0.0f) {
            // The start transform the placement wrote, which the owner record follows.
            EXPECT_EQ(elementFloatAt(parent + kContainerStartTransform + 48), 150.0f);
            EXPECT_EQ(elementFloatAt(parent + kContainerOwnerRecord + 16 + 56), -20.0f);
        }
    }
    for (int32_t n = 1; n <= kEffectActionSlots; ++n)
        setEffectAction(n, nullptr);
}

TEST_F(EffectElementTest, ResetRebuildsTheListsAndTrimFreesFromTheFirstBlockNotKept) {
    ParticleBlock block;
    block.nodes = {kindElement(1, kElementFlagGrowFromAllocator, 3, 256)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* e = body.node(0);
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(allocateInstance(e), nullptr);
    S_EFFECT_POOL_BLOCK* first = firstPoolBlock(e);
    ASSERT_NE(first->next, nullptr);
    ASSERT_NE(first->next->next, nullptr);
    first->flags |= kPoolBlockKept;
    trimPools(e);
    EXPECT_EQ(firstPoolBlock(e), first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(m_heap.blocks.size(), 1u);
    // Reset: the kept block stays with every record free in storage order.
    resetElement(e);
    EXPECT_EQ(firstPoolBlock(e), first);
    EXPECT_EQ(first->live, 0);
    EXPECT_EQ(first->liveHead, nullptr);
    EXPECT_EQ(first->freeHead, reinterpret_cast<uint8_t*>(first + 1));
    EXPECT_NE(elementFlags(e) & kElementFlagReset, 0u);
    // Without the keep flag, reset frees the block.
    first->flags = 0;
    resetElement(e);
    EXPECT_EQ(firstPoolBlock(e), nullptr);
    EXPECT_TRUE(m_heap.blocks.empty());
}

TEST_F(EffectElementTest, TheFrameUpdateKillsTheDeadAndFreesAnEmptyBlock) {
    ParticleBlock block;
    block.nodes = {kindElement(1, kElementFlagUpdated, 4, 64)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* e = body.node(0);
    uint8_t* dying = allocateInstance(e);
    uint8_t* living = allocateInstance(e);
    dying[kInstanceFlags] &= ~kInstanceAlive;
    updateElement(e, 0.1f, 1);
    EXPECT_EQ(countLiveInstances(e), 1);
    EXPECT_EQ(firstPoolBlock(e)->liveHead, living);
    living[kInstanceFlags] = 0;
    updateElement(e, 0.1f, 1);
    EXPECT_EQ(firstPoolBlock(e), nullptr);
    // Without flag 0x20 nothing is stepped.
    setElementFlags(e, 0);
    uint8_t* kept = allocateInstance(e);
    kept[kInstanceFlags] = 0;
    updateElement(e, 0.1f, 1);
    EXPECT_EQ(countLiveInstances(e), 1);
}

TEST_F(EffectElementTest, ValueMessagesChangeTheColourOrTheAttributeOfEveryInstance) {
    ParticleBlock block;
    // Kind 0 keeps its colour word at 48 in the parameter block and in each instance.
    block.nodes = {kindElement(0, 0, 4, 96, {{39, 56}, {54, 60}, {9, 64}, {30, 68}})};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* e = body.node(0);
    uint8_t* instances[2] = {allocateInstance(e), allocateInstance(e)};
    auto send = [&](uint32_t kind, uint32_t value) {
        const uint32_t message[2] = {kind, value};
        handleValueMessage(e, reinterpret_cast<const uint8_t*>(message));
    };
    // Alpha from 0 to 128: each instance's alpha byte and its opacity copies follow, the copies
    // in 1/4096 steps rounded up (2057 / 4096).
    send(14, 128);
    EXPECT_EQ(elementParameters(e)[48 + 3], 128);
    for (uint8_t* instance : instances) {
        EXPECT_EQ(instance[48 + 3], 128);
        EXPECT_EQ(elementFloatAt(instance + 56), 2057.0f / 4096.0f);
        EXPECT_EQ(elementFloatAt(instance + 60), 2057.0f / 4096.0f);
    }
    // From 128 to 255 the instances scale by the ratio; a brighter instance is held at 255.
    instances[1][48 + 3] = 200;
    send(14, 255);
    EXPECT_EQ(instances[0][48 + 3], 255);
    EXPECT_EQ(instances[1][48 + 3], 255);
    EXPECT_FLOAT_EQ(elementFloatAt(instances[0] + 56), 2057.0f / 4096.0f * 255.0f / 128.0f);
    // The packed colour sets every channel of the parameter colour.
    send(15, 0x80102030u);
    EXPECT_EQ(elementWord(elementParameters(e) + 48), int32_t(0x80102030u));
    // Attributes: kind 0 writes attribute 9, kind 7 attribute 30 (absent offsets: nothing).
    send(0, 77);
    send(7, 5);
    for (uint8_t* instance : instances) {
        EXPECT_EQ(elementWord(instance + 64), 77);
        EXPECT_EQ(elementWord(instance + 68), 5);
    }
    // Kinds without an attribute, and kinds past the table, change nothing.
    const std::vector<uint8_t> before(body.data(), body.data() + body.system()->length);
    std::vector<uint8_t> records[2] = {{instances[0], instances[0] + 96}, {instances[1], instances[1] + 96}};
    for (uint32_t kind : {2u, 3u, 17u, 18u, 19u, 20u, 21u, 22u, 34u, 1000u})
        send(kind, 0xFFFFFFFFu);
    EXPECT_EQ(std::memcmp(before.data(), body.data(), before.size()), 0);
    EXPECT_EQ(std::memcmp(records[0].data(), instances[0], 96), 0);
    EXPECT_EQ(std::memcmp(records[1].data(), instances[1], 96), 0);
    EXPECT_EQ(valueKindAttribute(33), 54);
    EXPECT_EQ(valueKindAttribute(34), -1);
}

// A container's packed colour reaches its instances' four mirrors in 1/4096 steps rounded up:
// floor((v x 4096 + 254) / 255) / 4096.
TEST_F(EffectElementTest, AContainersPackedColourSetsTheMirrorsRoundedUp) {
    struct Case {
        uint32_t channel, steps;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 17}, Case{128, 2057}, Case{254, 4080}, Case{255, 4096}})
        EXPECT_EQ(channelToMirror(c.channel), float(c.steps) / 4096.0f) << c.channel;

    ParticleBlock block;
    block.nodes = {kindElement(3, 0, 2, 344, {{36, 200}, {37, 204}, {38, 208}, {39, 212}}, 8)};
    Body body(block, &m_heap);
    ASSERT_TRUE(body.ok());
    uint8_t* e = body.node(0);
    uint8_t* instance = allocateInstance(e);
    ASSERT_NE(instance, nullptr);
    // Alpha 0x80, red 0x01, green 0xFE, blue 0xFF.
    const uint32_t message[2] = {15, 0x8001FEFFu};
    handleContainerValueMessage(e, reinterpret_cast<const uint8_t*>(message));
    EXPECT_EQ(elementFloatAt(instance + 200), 17.0f / 4096.0f) << "red";
    EXPECT_EQ(elementFloatAt(instance + 204), 4080.0f / 4096.0f) << "green";
    EXPECT_EQ(elementFloatAt(instance + 208), 1.0f) << "blue";
    EXPECT_EQ(elementFloatAt(instance + 212), 2057.0f / 4096.0f) << "alpha";
}

TEST_F(EffectElementTest, AContainerRoutesItsMessagesToTheElementsItOwns) {
    // The routing under test is the shared rows'; an effect system made earlier in the process
    // leaves the real container kind installed, whose reset walks pools this block does not have.
    const S_EFFECT_ELEMENT_OPS* installed = &effectElementOps(3);
    setEffectElementOps(3, nullptr);
    ParticleBlock block;
    // The container keeps a 4-byte child table behind its parameter block.
    block.nodes = {kindElement(3, 0, 2, 344, {}, 8), kindElement(1, 0, 2, 64), kindElement(1, 0, 2, 64)};
    std::vector<uint8_t> bytes = particlefile::buildParticleBlock(block);
    auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes.data());
    uint8_t* container = particleElement(system, ParticleList::Nodes, 0);
    uint8_t* children[2] = {particleElement(system, ParticleList::Nodes, 1), particleElement(system, ParticleList::Nodes, 2)};
    uint8_t* table = container + kContainerHeaderBytes + kindParameterBytes(3);
    auto link = [](uint8_t* from, const uint8_t* to) {
        const int32_t v = int32_t(to - from);
        std::memcpy(from, &v, 4);
    };
    const int32_t one = 1;
    std::memcpy(container + kContainerChildCount, &one, 4);
    link(container + kContainerChildTable, table);
    link(table, children[1]);
    std::string error;
    ASSERT_TRUE(verifyParticleSystem(bytes.data(), bytes.size(), &error)) << error;
    // A child table that reaches back to the container is a cycle.
    {
        std::vector<uint8_t> cyclic = bytes;
        auto* s = reinterpret_cast<S_PARTICLE_SYSTEM*>(cyclic.data());
        uint8_t* c = particleElement(s, ParticleList::Nodes, 0);
        link(c + kContainerHeaderBytes + kindParameterBytes(3), c);
        EXPECT_FALSE(verifyParticleSystem(cyclic.data(), cyclic.size(), &error));
        EXPECT_NE(error.find("cycle"), std::string::npos) << error;
    }
    g_elementEvents.clear();
    S_EFFECT_ELEMENT_OPS row = sharedElementOps();
    row.handleMessage = [](uint8_t* element, uint32_t code, void*) {
        g_elementEvents.push_back(std::to_string(code & 0xFF) + "@" + std::to_string(elementWord(element + kElementPerBlock)));
    };
    setEffectElementOps(1, &row);
    const int32_t marks[2] = {11, 22};
    std::memcpy(children[0] + kElementPerBlock, &marks[0], 4);
    std::memcpy(children[1] + kElementPerBlock, &marks[1], 4);
    uint64_t value = 0;
    for (uint32_t code : {0xFF009301u, 0x00009502u, 0x01009303u, 0x00009804u})
        effectElementOps(3).handleMessage(container, code, &value);
    setEffectElementOps(1, nullptr);
    setEffectElementOps(3, installed);
    // 255 and index 0 reach the one child; index 1 is past the count; 152 is no routed category.
    EXPECT_EQ(g_elementEvents, (std::vector<std::string>{"1@22", "2@22"}));
}

TEST(EffectSpawnFrame, ModesTurnTheBasisTowardTheSpawnPoint) {
    const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const float emitter[4] = {0, 0, 0, 1};
    struct Case {
        const char* name;
        float point[4];
        uint32_t mode;
        float side[3], up[3], forward[3];
    };
    const Case cases[] = {
        {"mode 0 keeps the frame", {3, 0, 0, 1}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"a point at the emitter keeps the frame", {0, 0, 0.001f, 1}, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"mode 1 faces the point", {3, 0, 0, 1}, 1, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"mode 1 along the up axis", {0, 2, 0, 1}, 1, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"mode 2 keeps up and turns about it", {3, 0, 0, 1}, 2, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"mode 2 with the point on the up axis", {0, 2, 0, 1}, 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        float out[16];
        spawnFrameBasis(frame, c.point, emitter, c.mode, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], c.side[i], 1e-5f) << c.name;
            EXPECT_NEAR(out[4 + i], c.up[i], 1e-5f) << c.name;
            EXPECT_NEAR(out[8 + i], c.forward[i], 1e-5f) << c.name;
        }
        EXPECT_EQ(out[12], 5.0f) << c.name;
        EXPECT_EQ(out[14], 7.0f) << c.name;
    }
    alignas(8) uint8_t block[kAttachmentFrameBytes];
    std::memset(block, 0xCC, sizeof block);
    initAttachmentFrame(block);
    EXPECT_EQ(elementWord(block), 224);
    EXPECT_EQ(elementWord(block + 4), 1);
    EXPECT_EQ(elementFloatAt(block + 16), 1.0f);
    EXPECT_EQ(elementFloatAt(block + 16 + 60), 1.0f);
    EXPECT_EQ(elementFloatAt(block + 80 + 20), 1.0f);
    EXPECT_EQ(elementFloatAt(block + 16 + 4), 0.0f);
    EXPECT_EQ(block[223], 0);
}

TEST(EffectElementVerifier, EachDefectOfAKindElementOrSpawnerIsRefused) {
    struct Case {
        const char* name;
        void (*defect)(ParticleBlock&);
    };
    const Case cases[] = {
        {"header cut short", [](ParticleBlock& b) { b.nodes[0].payload.resize(400); }},
        {"parameter block outside", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementParameters, 0x100000); }},
        {"record below the kind's fields", [](ParticleBlock& b) { putElementWord(b.nodes[0], kindHeaderBytes(0), 40); }},
        {"record not a multiple of 8", [](ParticleBlock& b) { putElementWord(b.nodes[0], kindHeaderBytes(0), 60); }},
        {"pool too large", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementPerBlock, 70000); }},
        {"negative pool", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementBlocks, -1); }},
        {"attribute past the record", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementAttributes + 4 * 9, 60); }},
        {"pointer attribute past the record", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementAttributes + 4 * 27, 52); }},
        {"attribute inside the links", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementAttributes + 4 * 9, 8); }},
        // The 56-byte record holds a word at 40, not the orientation matrix or the velocity.
        {"matrix field past the record", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementAttributes + 4 * 7, 40); }},
        {"vector field past the record", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementAttributes + 4 * 10, 48); }},
        {"set-up pair step copying a matrix over word fields",
         [](ParticleBlock& b) {
             putElementWord(b.nodes[0], kElementAttributes + 4 * 28, 40);
             putElementWord(b.nodes[0], kElementAttributes + 4 * 43, 44);
             addActions(b.nodes[0], {{SETUP_COPY_MATRIX_PAIR + 1, 28}});
         }},
        {"action list outside", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementActions, 0x7FFF0000); }},
        {"action number past the table", [](ParticleBlock& b) { addActions(b.nodes[0], {{1, 0}, {kEffectActionSlots + 1, 0}}); }},
        {"action number 0", [](ParticleBlock& b) { addActions(b.nodes[0], {{0, 0}}); }},
        {"chain outside the kind list", [](ParticleBlock& b) { putElementWord(b.nodes[0], kElementChain, -4); }},
        {"spawner cut short", [](ParticleBlock& b) { b.generators[0].payload.resize(100); }},
        {"spawner target not a kind element", [](ParticleBlock& b) { b.generators[0].targetNode = -1; putElementWord(b.generators[0], kSpawnerTarget, 8); }},
        {"count program with a bad operation",
         [](ParticleBlock& b) { b.generators[0] = particlefile::makeSpawnerWith(0, 0, {9999}, {}); }},
        {"shape program reading past the spawner",
         [](ParticleBlock& b) { b.generators[0] = particlefile::makeSpawnerWith(0, 0, {}, {uint32_t(MATRIX_FIELD), 4096}); }},
        {"override block too long", [](ParticleBlock& b) { b.generators[0] = particlefile::makeSpawnerWith(0, 0, {}, {}, 2048); }},
    };
    auto good = [] {
        ParticleBlock b;
        b.nodes = {kindElement(0, 0, 4, 56), kindElement(1, 0, 4, 64)};
        b.generators = {particlefile::makeSpawner(0, 0, 1.0f)};
        return b;
    };
    {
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
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A chain of two elements pointing at each other is a cycle; one way is fine.
    ParticleBlock b = good();
    std::vector<uint8_t> bytes = particlefile::buildParticleBlock(b);
    auto* system = reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes.data());
    uint8_t* first = particleElement(system, ParticleList::Nodes, 0);
    uint8_t* second = particleElement(system, ParticleList::Nodes, 1);
    const int32_t forward = int32_t(second - (first + kElementChain));
    const int32_t backward = int32_t(first - (second + kElementChain));
    std::memcpy(first + kElementChain, &forward, 4);
    std::string error;
    EXPECT_TRUE(verifyParticleSystem(bytes.data(), bytes.size(), &error)) << error;
    std::memcpy(second + kElementChain, &backward, 4);
    EXPECT_FALSE(verifyParticleSystem(bytes.data(), bytes.size(), &error));
    // An element whose body link does not lead back to the body's start.
    bytes = particlefile::buildParticleBlock(good());
    system = reinterpret_cast<S_PARTICLE_SYSTEM*>(bytes.data());
    const int32_t elsewhere = 8;
    std::memcpy(particleElement(system, ParticleList::Nodes, 0) + kElementBody, &elsewhere, 4);
    EXPECT_FALSE(verifyParticleSystem(bytes.data(), bytes.size(), &error));
}

} // namespace
