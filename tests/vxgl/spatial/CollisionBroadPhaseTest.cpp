// Tests of the broad phase and its slab grid: the pairs of every update against a brute-force
// oracle in all three execution modes, the pair rules (touching boxes, unmoved pairs, the per-cell
// limit), the filters and callbacks of the frame step, the object table's removal, and the grid
// queries (ground ray, overlap capacity, nearest sweep hit, misses).
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/VxglProbe.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/system/StandardTask.h"

#include "vxgl/collision/BvhImage.h"
#include "collision/CollisionTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;

// Runs the pushed tasks of a batch on three threads of its own when waited for.
class ThreadedTestQueue final : public IStandardTaskQueue {
public:
    void begin(uint64_t taskCount) override {
        tasks.clear();
        announced = taskCount;
    }
    void push(IStandardTask* task) override { tasks.push_back(task); }
    void wait() override {
        pushedPerBatch.push_back(tasks.size());
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 3; ++t)
            threads.emplace_back([this, t] {
                for (size_t i = t; i < tasks.size(); i += 3)
                    tasks[i]->execute();
            });
        for (std::thread& thread : threads)
            thread.join();
        tasks.clear();
    }
    std::vector<IStandardTask*> tasks;
    std::vector<size_t> pushedPerBatch;
    uint64_t announced = 0;
};

// Runs the pushed tasks of a batch on the waiting thread, then once the hook given for the end of
// the next batch: a way to act while an update is between its passes.
class HookedTestQueue final : public IStandardTaskQueue {
public:
    void begin(uint64_t) override { tasks.clear(); }
    void push(IStandardTask* task) override { tasks.push_back(task); }
    void wait() override {
        for (IStandardTask* task : tasks)
            task->execute();
        tasks.clear();
        if (afterBatch) {
            const std::function<void()> hook = std::move(afterBatch);
            afterBatch = nullptr;
            hook();
        }
    }
    std::vector<IStandardTask*> tasks;
    std::function<void()> afterBatch;
};

enum class BpMode { Serial, OpenMp, Tasks };

class BroadPhaseFixture : public ::testing::Test {
protected:
    void TearDown() override {
        m_broadPhase.reset();
        for (CCollisionObject* o : m_objects)
            o->release();
        EXPECT_EQ(VxglProbe::blocksInUse(m_context.getObjectPool()), 0u);
    }

    CCollisionBroadPhase& broadPhase() {
        if (!m_broadPhase)
            m_broadPhase = std::make_unique<CCollisionBroadPhase>(&m_heap);
        return *m_broadPhase;
    }
    CCollisionObject* box(float cx, float cy, float cz, float hx, float hy, float hz) {
        S_COLL_OBB o;
        initObb(o, CollVector(cx, cy, cz, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
                CollVector(hx, hy, hz, 0));
        CCollisionObject* object = m_context.createShape0(o);
        EXPECT_NE(object, nullptr);
        m_objects.push_back(object);
        return object;
    }
    CCollisionObject* addBox(float cx, float cy, float cz, float hx, float hy, float hz) {
        CCollisionObject* object = box(cx, cy, cz, hx, hy, hz);
        EXPECT_TRUE(broadPhase().addObject(object));
        return object;
    }
    bool step(BpMode mode = BpMode::Serial) {
        const bool parallel = mode != BpMode::Serial;
        return broadPhase().update(parallel, parallel, parallel, true, mode == BpMode::Tasks ? &m_queue : nullptr);
    }
    std::set<uint32_t> gridPairs() {
        std::set<uint32_t> keys;
        for (uint32_t c = 0; c < CCollisionBpGrid::kCellCount; ++c)
            for (uint32_t key : broadPhase().getGrid().pairList(c)) {
                EXPECT_TRUE(keys.insert(key).second) << "pair reported twice: " << std::hex << key;
            }
        return keys;
    }

    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    std::unique_ptr<CCollisionBroadPhase> m_broadPhase;
    std::vector<CCollisionObject*> m_objects;
    ThreadedTestQueue m_queue;
};

// Pairs of registered objects whose boxes overlap strictly on all three axes, at least one moved.
std::set<uint32_t> oraclePairs(CCollisionBroadPhase& bp, const std::vector<bool>& moved) {
    std::set<uint32_t> keys;
    const uint64_t n = bp.getObjectCount();
    std::vector<S_COLL_BOUNDS> bounds(n);
    for (uint64_t i = 0; i < n; ++i)
        bp.getObject(i)->getBounds(bounds[i]);
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = i + 1; j < n; ++j) {
            if (!moved[i] && !moved[j])
                continue;
            bool overlap = true;
            for (int a = 0; a < 3; ++a) {
                const float* maxI = &bounds[i].max.x();
                const float* minI = &bounds[i].min.x();
                const float* maxJ = &bounds[j].max.x();
                const float* minJ = &bounds[j].min.x();
                overlap = overlap && minI[a] < maxJ[a] && minJ[a] < maxI[a];
            }
            if (overlap)
                keys.insert(makeBpPairKey(uint32_t(i), uint32_t(j)));
        }
    return keys;
}

class BroadPhaseModes : public BroadPhaseFixture, public ::testing::WithParamInterface<BpMode> {};

// Seeded random boxes over several frames: moves inside and outside the old bounds (rebuilds),
// removals (slots refilled from the end) and additions; every frame the grid's pairs equal the
// oracle's.
TEST_P(BroadPhaseModes, PairsMatchTheBruteForceOracle) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-200.0f, 200.0f);
    std::uniform_real_distribution<float> size(0.5f, 12.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 300; ++i)
        addBox(position(random), position(random) * 0.1f, position(random), size(random), size(random), size(random));
    CCollisionBroadPhase& bp = broadPhase();

    uint64_t totalPairs = 0;
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<bool> moved(bp.getObjectCount(), frame == 0);
        if (frame > 0) {
            for (uint64_t i = 0; i < bp.getObjectCount(); ++i) {
                if (unit(random) < 0.3f) {
                    const float spread = frame == 3 ? 400.0f : 200.0f; // frame 3 leaves the old bounds
                    bp.getObject(i)->setPosition(CollVector(position(random) * spread / 200.0f, position(random) * 0.1f,
                                                            position(random), 1));
                    moved[i] = true;
                }
            }
            if (frame == 4) {
                // Removing fills freed slots from the end; the moved flags follow the objects.
                for (int r = 0; r < 10; ++r) {
                    const uint64_t victim = uint64_t(r * 7);
                    const uint64_t last = bp.getObjectCount() - 1;
                    bp.removeObject(bp.getObject(victim));
                    moved[victim] = moved[last];
                    moved.pop_back();
                }
                for (int a = 0; a < 5; ++a) {
                    addBox(position(random), 0, position(random), size(random), size(random), size(random));
                    moved.push_back(true);
                }
            }
        }
        const std::set<uint32_t> expected = oraclePairs(bp, moved);
        ASSERT_TRUE(step(GetParam())) << frame;
        EXPECT_EQ(gridPairs(), expected) << "frame " << frame;
        totalPairs += expected.size();
    }
    EXPECT_GT(totalPairs, 100u); // the scene really overlaps
    if (GetParam() == BpMode::Tasks) {
        // Every update sweeps its 32 cells as tasks and runs the narrow phase in at most 12 chunks.
        EXPECT_EQ(std::count(m_queue.pushedPerBatch.begin(), m_queue.pushedPerBatch.end(),
                             size_t(CCollisionBpGrid::kCellCount)), 6);
        EXPECT_EQ(*std::max_element(m_queue.pushedPerBatch.begin(), m_queue.pushedPerBatch.end()),
                  size_t(CCollisionBpGrid::kCellCount));
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, BroadPhaseModes, ::testing::Values(BpMode::Serial, BpMode::OpenMp, BpMode::Tasks));

TEST_F(BroadPhaseFixture, PairRulesTouchingUnmovedAndKeys) {
    CCollisionBroadPhase& bp = broadPhase();
    // Slots 0 and 2 overlap; 1 only touches 0 on x (max of 0 == min of 1).
    addBox(0, 0, 0, 1, 1, 1);
    addBox(2, 0, 0, 1, 1, 1);
    addBox(-0.5f, 0.5f, 0.5f, 1, 1, 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 2)});
    EXPECT_EQ(makeBpPairKey(2, 0), (0u << 16) | 2u);
    EXPECT_TRUE(bp.getGrid().wasRebuilt());
    // Nothing moved: no pairs, and the bounds are kept.
    ASSERT_TRUE(step());
    EXPECT_TRUE(gridPairs().empty());
    EXPECT_FALSE(bp.getGrid().wasRebuilt());
    // Moving one object of the overlapping pair reports it again.
    m_objects[2]->setPosition(CollVector(-0.4f, 0.5f, 0.5f, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 2)});
}

// A one-shot pass runs on a grid of its own: the broad phase's pairs, moved list and bounds stay
// as they were, and the temporary grid's memory goes back.
TEST_F(BroadPhaseFixture, OneShotGridPassLeavesTheOwnGridAlone) {
    CCollisionBroadPhase& bp = broadPhase();
    EXPECT_EQ(bp.getGrid().getCellOption(), 1);
    addBox(0, 0, 0, 1, 1, 1);
    addBox(0.5f, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    const std::set<uint32_t> pairs = gridPairs();
    ASSERT_EQ(pairs, std::set<uint32_t>{makeBpPairKey(0, 1)});
    m_objects[0]->setPosition(CollVector(0.1f, 0, 0, 1));
    ASSERT_EQ(VxglProbe::movedCount(bp), 1u);
    const float boundsMax = bp.getGrid().gridBounds().max[0];
    const int64_t blocks = m_heap.blocks;

    for (const bool parallel : {false, true}) {
        EXPECT_TRUE(bp.oneShotGridPass(parallel, 7));
        EXPECT_EQ(m_heap.blocks, blocks);
        EXPECT_EQ(gridPairs(), pairs);
        EXPECT_EQ(VxglProbe::movedCount(bp), 1u);
        EXPECT_EQ(bp.getGrid().gridBounds().max[0], boundsMax);
        EXPECT_EQ(bp.getGrid().getCellOption(), 1);
    }
    // The moved object is still reported by the broad phase's own next update.
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), pairs);

    m_heap.refuse = true;
    EXPECT_FALSE(bp.oneShotGridPass(false));
    m_heap.refuse = false;
}

// Moves made while an update runs, after its bounds pass took the boxes: the object that moved
// again (its flag still set, so the move sent no notice) and the one that moved for the first time
// (listed after the update took its entries) both stay listed and flagged, and the next update
// takes their boxes where they are.
TEST_F(BroadPhaseFixture, MovesDuringAnUpdateAreTakenByTheNextOne) {
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = addBox(10, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    ASSERT_EQ(VxglProbe::movedCount(broadPhase()), 0u);
    a->setPosition(CollVector(2, 0, 0, 1));
    ASSERT_EQ(VxglProbe::movedCount(broadPhase()), 1u);

    HookedTestQueue queue;
    queue.afterBatch = [&] {
        a->setPosition(CollVector(4, 0, 0, 1));
        b->setPosition(CollVector(12, 0, 0, 1));
    };
    ASSERT_TRUE(broadPhase().update(true, true, true, true, &queue));
    ASSERT_EQ(queue.afterBatch, nullptr) << "the bounds pass ran on the queue";
    const auto boxOf = [&](CCollisionObject* o) { return broadPhase().getGrid().box(uint64_t(o->getBroadPhaseIndex())); };
    EXPECT_EQ(boxOf(a).min[0], 1.0f) << "the box this update took";
    EXPECT_EQ(VxglProbe::movedCount(broadPhase()), 2u);
    EXPECT_TRUE(a->isUpdatePending());
    EXPECT_TRUE(b->isUpdatePending());

    ASSERT_TRUE(step());
    EXPECT_EQ(boxOf(a).min[0], 3.0f);
    EXPECT_EQ(boxOf(a).max[0], 5.0f);
    EXPECT_EQ(boxOf(b).min[0], 11.0f);
    EXPECT_EQ(boxOf(b).max[0], 13.0f);
    EXPECT_EQ(VxglProbe::movedCount(broadPhase()), 0u);
    EXPECT_FALSE(a->isUpdatePending());
    EXPECT_FALSE(b->isUpdatePending());
}

// The clearing checks the box the update took against the object's bounds now: a move made while
// the flag was already set sent no notice, so only the stale box can tell the object must stay.
TEST_F(BroadPhaseFixture, ClearingWithAStaleBoxKeepsAMovedObjectPending) {
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    a->setPosition(CollVector(2, 0, 0, 1));
    ASSERT_TRUE(a->isUpdatePending());
    S_COLL_BOUNDS taken;
    a->getBounds(taken);
    const float takenMax[3] = {taken.max.x(), taken.max.y(), taken.max.z()};
    const float takenMin[3] = {taken.min.x(), taken.min.y(), taken.min.z()};

    a->setPosition(CollVector(4, 0, 0, 1));
    EXPECT_TRUE(a->clearUpdatePendingUnlessMoved(takenMax, takenMin)) << "moved after its box was taken";
    EXPECT_TRUE(a->isUpdatePending());

    S_COLL_BOUNDS now;
    a->getBounds(now);
    const float nowMax[3] = {now.max.x(), now.max.y(), now.max.z()};
    const float nowMin[3] = {now.min.x(), now.min.y(), now.min.z()};
    EXPECT_FALSE(a->clearUpdatePendingUnlessMoved(nowMax, nowMin));
    EXPECT_FALSE(a->isUpdatePending());
}

TEST_F(BroadPhaseFixture, EmptyFlatAndEdgeRemovals) {
    CCollisionBroadPhase& bp = broadPhase();
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.candidatePairCount(), 0u);
    // All moved boxes flat at one x and one z: the cells are empty and no pair is found.
    addBox(5, 0, 5, 0, 1, 0);
    addBox(5, 0.5f, 5, 0, 1, 0);
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.candidatePairCount(), 0u);
    // Grid bounds without extent on x or z: slabs of width 0; a ray down still ends (one step).
    EXPECT_EQ(bp.getGrid().primarySlabWidth(), 0.0f);
    EXPECT_EQ(bp.castRayDown(5, 5, 0, -1000.0f, 1000.0f), FLT_MAX);
    // Removing the object at the edge of the grid bounds makes the next update rebuild them.
    addBox(50, 0, 50, 1, 1, 1);
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    EXPECT_FALSE(bp.getGrid().wasRebuilt());
    bp.removeObject(m_objects[2]);
    ASSERT_TRUE(step());
    EXPECT_TRUE(bp.getGrid().wasRebuilt());
    EXPECT_FLOAT_EQ(bp.getGrid().gridBounds().max[0], 5.0f);
}

TEST_F(BroadPhaseFixture, NonFiniteBoxTakesNoPartAndSpoilsNothing) {
    CCollisionBroadPhase& bp = broadPhase();
    addBox(0, 0, 0, 1, 1, 1);
    addBox(0.5f, 0, 0, 1, 1, 1);
    addBox(FLT_MAX, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 1)});
    EXPECT_EQ(bp.getGrid().box(2).min[0], FLT_MAX);
    EXPECT_LT(bp.getGrid().gridBounds().max[0], 10.0f);
}

TEST_F(BroadPhaseFixture, CellLimitKeepsTheFirstPairsAndCountsTheRest) {
    CCollisionBroadPhase& bp = broadPhase();
    // 100 identical boxes: 4,950 pairs, all in one cell.
    for (int i = 0; i < 100; ++i)
        addBox(0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.candidatePairCount(), CCollisionBpGrid::kCellPairLimit);
    EXPECT_EQ(bp.getGrid().droppedPairCount(), 4950u - CCollisionBpGrid::kCellPairLimit);
}

TEST_F(BroadPhaseFixture, RemovalMovesTheLastObjectIntoTheSlot) {
    CCollisionBroadPhase& bp = broadPhase();
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = addBox(5, 0, 0, 1, 1, 1);
    CCollisionObject* c = addBox(10, 0, 0, 1, 1, 1);
    EXPECT_FALSE(bp.addObject(a));
    EXPECT_FALSE(bp.addObject(nullptr));
    ASSERT_TRUE(step());
    bp.removeObject(a);
    EXPECT_EQ(bp.getObject(0), c);
    EXPECT_EQ(c->getBroadPhaseIndex(), 0);
    EXPECT_EQ(a->getBroadPhaseIndex(), -1);
    EXPECT_EQ(a->getRefCount(), 1);
    // The moved box record went with it: c overlapping b now is found against c's slot.
    c->setPosition(CollVector(5.5f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 1)});
    bp.clear();
    EXPECT_EQ(bp.getObjectCount(), 0u);
    EXPECT_EQ(b->getBroadPhase(), nullptr);
    EXPECT_EQ(c->getBroadPhaseIndex(), -1);
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.candidatePairCount(), 0u);
}

// The object table, the callback rows and the grid's lists all live in the broad phase's heap: a
// heap that refuses makes each growth fail cleanly, and nothing is added half-way.
TEST_F(BroadPhaseFixture, TablesGrowFromTheBroadPhasesHeapAndARefusalFailsCleanly) {
    S_COLLISION_BP_SETTINGS settings;
    settings.objectCapacity = 2;
    settings.objectGrowth = 2;
    const int64_t before = m_heap.blocks;
    m_broadPhase = std::make_unique<CCollisionBroadPhase>(&m_heap, &settings);
    CCollisionBroadPhase& bp = *m_broadPhase;
    ASSERT_TRUE(bp.isInitialised());
    EXPECT_GT(m_heap.blocks, before);
    EXPECT_EQ(m_heap.lastCategory, 17);
    CCollisionObject* a = box(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = box(0.5f, 0, 0, 1, 1, 1);
    CCollisionObject* c = box(1.0f, 0, 0, 1, 1, 1);
    ASSERT_TRUE(bp.addObject(a));
    ASSERT_TRUE(bp.addObject(b));

    m_heap.refuse = true;
    // The table is full: growing it is refused.
    EXPECT_FALSE(bp.addObject(c));
    EXPECT_EQ(bp.getObjectCount(), 2u);
    EXPECT_EQ(c->getBroadPhase(), nullptr);
    EXPECT_EQ(c->getRefCount(), 1);
    // The first pair list of the update needs storage.
    EXPECT_FALSE(step());
    EXPECT_EQ(bp.candidatePairCount(), 0u);
    // Row 0 holds the default filter with room for three more; the fifth entry needs storage.
    gp::LazyPlainFunctionoid<uint64_t> accept(+[](void*) -> uint64_t { return 1; });
    for (uint16_t id = 1; id < 4; ++id)
        EXPECT_TRUE(bp.setCallback(id, CCollisionBroadPhase::kPairFilters, 3, &accept)) << id;
    EXPECT_FALSE(bp.setCallback(4, CCollisionBroadPhase::kPairFilters, 3, &accept));
    EXPECT_TRUE(bp.setCallback(2, CCollisionBroadPhase::kPairFilters, 3, &accept)) << "a replacement needs none";

    m_heap.refuse = false;
    EXPECT_TRUE(bp.setCallback(4, CCollisionBroadPhase::kPairFilters, 3, &accept));
    ASSERT_TRUE(bp.addObject(c));
    EXPECT_EQ(bp.getObjectCount(), 3u);
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), (std::set<uint32_t>{makeBpPairKey(0, 1), makeBpPairKey(0, 2), makeBpPairKey(1, 2)}));
    m_broadPhase.reset();
    EXPECT_EQ(m_heap.blocks, before + 1) << "only the objects' pool chunk is left";
}

// The settings may name a heap for the grid's per-object arrays and one for the command lists.
TEST_F(BroadPhaseFixture, TheSettingsHeapsHoldTheGridArraysAndTheCommandLists) {
    CountingHeap gridHeap, listHeap;
    S_COLLISION_BP_SETTINGS settings;
    settings.objectCapacity = 2;
    settings.gridAllocator = &gridHeap;
    settings.listAllocator = &listHeap;
    m_broadPhase = std::make_unique<CCollisionBroadPhase>(&m_heap, &settings);
    CCollisionBroadPhase& bp = *m_broadPhase;
    ASSERT_TRUE(bp.isInitialised());
    EXPECT_GT(gridHeap.blocks, 0);
    addBox(0, 0, 0, 1, 1, 1);
    addBox(0.5f, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    EXPECT_GT(listHeap.blocks, 0) << "the pair's contact test was queued";
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 1)});

    // A full table needs the grid to grow with it; once the grid heap gives, the next add grows
    // the grid to the table's room.
    CCollisionObject* third = box(1.0f, 0, 0, 1, 1, 1);
    gridHeap.refuse = true;
    EXPECT_FALSE(bp.addObject(third));
    EXPECT_EQ(bp.getObjectCount(), 2u);
    gridHeap.refuse = false;
    ASSERT_TRUE(bp.addObject(third));
    EXPECT_GE(bp.getGrid().capacity(), 3u);
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), (std::set<uint32_t>{makeBpPairKey(0, 2), makeBpPairKey(1, 2)})) << "the new object's pairs";
    m_broadPhase.reset();
    EXPECT_EQ(gridHeap.blocks, 0);
    EXPECT_EQ(listHeap.blocks, 0);
}

// The grid's per-object arrays live in one block of the grid heap: boxes first, every other array a
// view into it. Growth swaps in one larger block with the boxes, slab bits and moved list carried
// over; a refused growth keeps the old block whole.
TEST_F(BroadPhaseFixture, TheGridsArraysShareOneBlockThatGrowsWhole) {
    CountingHeap gridHeap;
    S_COLLISION_BP_SETTINGS settings;
    settings.objectCapacity = 2;
    settings.gridAllocator = &gridHeap;
    m_broadPhase = std::make_unique<CCollisionBroadPhase>(&m_heap, &settings);
    CCollisionBroadPhase& bp = *m_broadPhase;
    ASSERT_TRUE(bp.isInitialised());
    const CCollisionBpGrid& grid = bp.getGrid();
    EXPECT_EQ(gridHeap.blocks, 1);
    EXPECT_EQ(gridHeap.lastCategory, 17);
    const void* first = grid.storageBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<const void*>(&grid.box(0)), first);

    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    addBox(0.5f, 0, 0, 1, 1, 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), std::set<uint32_t>{makeBpPairKey(0, 1)});
    const float boxMax = grid.box(1).max[0];

    gridHeap.refuse = true;
    EXPECT_FALSE(bp.addObject(box(1.0f, 0, 0, 1, 1, 1)));
    EXPECT_EQ(grid.storageBlock(), first);
    EXPECT_EQ(grid.capacity(), 2u);
    EXPECT_EQ(grid.box(1).max[0], boxMax);
    gridHeap.refuse = false;

    ASSERT_TRUE(bp.addObject(m_objects.back()));
    EXPECT_EQ(gridHeap.blocks, 1) << "the old block went back";
    EXPECT_NE(grid.storageBlock(), first);
    EXPECT_EQ(grid.box(1).max[0], boxMax) << "boxes carried over";
    // Object 0 moves onto the new one only: its pair with the unmoved object 1 must come from the
    // slab bits kept through the growth.
    a->setPosition(CollVector(1.5f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(gridPairs(), (std::set<uint32_t>{makeBpPairKey(0, 1), makeBpPairKey(0, 2), makeBpPairKey(1, 2)}));
    EXPECT_EQ(gridHeap.blocks, 1) << "an update takes nothing from the grid heap";
    for (BpMode mode : {BpMode::OpenMp, BpMode::Tasks}) {
        a->setPosition(CollVector(0.5f, 0, 0, 1));
        ASSERT_TRUE(step(mode));
        EXPECT_EQ(gridPairs(), (std::set<uint32_t>{makeBpPairKey(0, 1), makeBpPairKey(0, 2)}));
        EXPECT_EQ(gridHeap.blocks, 1) << "the cell scratch is part of the block";
    }
    m_broadPhase.reset();
    EXPECT_EQ(gridHeap.blocks, 0);
}

// A pair filter that records its argument, asks for a state and answers a fixed result.
class StateFilter {
public:
    CCollisionBroadPhase* bp = nullptr;
    int64_t state = -1;
    uint64_t answer = 1;
    int calls = 0;
    CCollisionBpPair last{};
    // Asks for the pair with its two objects exchanged.
    bool swap = false;
    uint64_t onPair(CCollisionBpPair* pair) {
        ++calls;
        last = *pair;
        if (state != -1)
            bp->setPairState(swap ? CCollisionBpPair{pair->b, pair->a, pair->word} : *pair, state);
        return answer;
    }
};

class ContactRecorder {
public:
    std::vector<std::pair<CCollisionObject*, CCollisionObject*>> hits;
    std::vector<int64_t> states;
    uint64_t onContact(S_CE_BNP_INPUT* input, S_CE_BNP_OUTPUT* output) {
        EXPECT_EQ(&input->output, output);
        hits.emplace_back(input->a, input->b);
        states.push_back(input->state);
        return 1;
    }
};

TEST_F(BroadPhaseFixture, FiltersStatesAndContactCallbacks) {
    CCollisionBroadPhase& bp = broadPhase();
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = addBox(0.5f, 0, 0, 1, 1, 1);
    ContactRecorder recorder;
    gp::LazyConcreteFunctionoid<uint64_t (ContactRecorder::*)(S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*)> contact(
        &recorder, &ContactRecorder::onContact);
    EXPECT_TRUE(bp.setCallback(0, CCollisionBroadPhase::kContactCallbacks, 1, &contact));

    // The default filter accepts: the contact test runs and reports the touching pair.
    ASSERT_TRUE(step());
    ASSERT_TRUE(bp.dispatchPairs());
    ASSERT_EQ(recorder.hits.size(), 1u);
    // A pair's A is the object of its key's low half, the higher slot; B the lower slot.
    EXPECT_EQ(recorder.hits[0], std::make_pair(b, a));
    EXPECT_EQ(recorder.states[0], CCollisionBroadPhase::kStateContact);

    // A rejecting filter that asked for the overlap test still queues it.
    StateFilter filter{&bp, CCollisionBroadPhase::kStateOverlap, 0};
    gp::LazyConcreteFunctionoid<uint64_t (StateFilter::*)(CCollisionBpPair*)> filterFunctor(&filter, &StateFilter::onPair);
    EXPECT_TRUE(bp.setCallback(0, CCollisionBroadPhase::kPairFilters, 1, &filterFunctor));
    a->setPosition(CollVector(0.1f, 0, 0, 1));
    ASSERT_TRUE(step());
    ASSERT_TRUE(bp.dispatchPairs());
    EXPECT_EQ(filter.calls, 1);
    EXPECT_EQ(filter.last.a, b);
    EXPECT_EQ(filter.last.b, a);
    ASSERT_EQ(recorder.hits.size(), 2u);
    EXPECT_EQ(recorder.states[1], CCollisionBroadPhase::kStateOverlap);

    // The queued record is the pair the filter asked for, not the one it was offered.
    filter.swap = true;
    filter.state = CCollisionBroadPhase::kStateContact;
    a->setPosition(CollVector(0.15f, 0, 0, 1));
    ASSERT_TRUE(step());
    ASSERT_TRUE(bp.dispatchPairs());
    ASSERT_EQ(recorder.hits.size(), 3u);
    EXPECT_EQ(recorder.hits[2], std::make_pair(filter.last.b, filter.last.a));
    filter.swap = false;

    // State 3 queues nothing and the update reports it.
    filter.state = 3;
    a->setPosition(CollVector(0.2f, 0, 0, 1));
    EXPECT_FALSE(step());
    EXPECT_EQ(bp.pendingPairRecords(), 0u);

    // A rejecting filter without a request drops the pair.
    filter.state = -1;
    a->setPosition(CollVector(0.3f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.pendingPairRecords(), 0u);

    // Callback bits: a mode-0 filter on id 3 runs only when both objects carry bit 3.
    filter.answer = 1;
    StateFilter bitFilter{&bp, -1, 1};
    gp::LazyConcreteFunctionoid<uint64_t (StateFilter::*)(CCollisionBpPair*)> bitFunctor(&bitFilter, &StateFilter::onPair);
    EXPECT_TRUE(bp.setCallback(3, CCollisionBroadPhase::kPairFilters, 0, &bitFunctor));
    a->setFlagBits(1 | 8);
    a->setPosition(CollVector(0.4f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(bitFilter.calls, 0);
    b->setFlagBits(8);
    a->setPosition(CollVector(0.5f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(bitFilter.calls, 1);
}

// A caller's manifold test: the record's word says whether the pair touches.
void markManifoldFromWord(void* raw) {
    auto* record = static_cast<S_CE_MANIFOLD_INPUT*>(raw);
    record->output.hit = uint8_t(record->word);
    record->output.pointA = CollVector(float(record->word), 2, 3, 1);
    record->output.data[0] = 0xEE; // the test's own bytes do not count as a hit
}

class CountingGroupHandler final : public ICollisionGroupHandler {
public:
    void onContact(const S_COLLISION_GROUP&, CCollisionObject* a, CCollisionObject* b, int64_t count, void*) override {
        pairs.emplace_back(a, b);
        counts.push_back(count);
    }
    std::vector<std::pair<CCollisionObject*, CCollisionObject*>> pairs;
    std::vector<int64_t> counts;
};

// A caller driving the phases itself: queue its own tests, run them, take what the group table
// leaves over, hand the manifold hits to the groups alone, forget the records.
TEST_F(BroadPhaseFixture, ListControlsDriveThePhasesByHand) {
    CCollisionBroadPhase& bp = broadPhase();
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = addBox(5, 0, 0, 1, 1, 1);
    CCollisionObject* c = addBox(9, 0, 0, 1, 1, 1);
    a->setGroupBits(1);
    b->setGroupBits(2);
    c->setGroupBits(0x100);
    CountingGroupHandler handler;
    S_COLLISION_GROUP group;
    group.threshold = -1;
    group.flags = S_COLLISION_GROUP::kCallUpToThreshold | S_COLLISION_GROUP::kInvertThreshold; // every pass, consumed
    const int32_t slot = bp.addGroup(group, &handler);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(bp.bindGroupBit(uint32_t(slot), 0, CCollisionBpGroupTable::kSideA));
    ASSERT_TRUE(bp.bindGroupBit(uint32_t(slot), 1, CCollisionBpGroupTable::kSideB));
    ContactRecorder recorder;
    gp::LazyConcreteFunctionoid<uint64_t (ContactRecorder::*)(S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*)> contact(
        &recorder, &ContactRecorder::onContact);
    ASSERT_TRUE(bp.setCallback(0, CCollisionBroadPhase::kContactCallbacks, 1, &contact));

    const uint32_t manifolds = CCollisionBroadPhase::kManifoldRecords;
    ASSERT_TRUE(bp.queuePairTest(manifolds, a, b, 1, CCollisionBroadPhase::kStateContact, &markManifoldFromWord));
    ASSERT_TRUE(bp.queuePairTest(manifolds, a, c, 1, CCollisionBroadPhase::kStateContact, &markManifoldFromWord));
    ASSERT_TRUE(bp.queuePairTest(manifolds, b, c, 0, CCollisionBroadPhase::kStateContact, &markManifoldFromWord));
    EXPECT_FALSE(bp.recordsRan(manifolds));
    bp.beginGroupPass();
    EXPECT_EQ(bp.takeUnconsumedRecord(manifolds), nullptr) << "nothing is handed out before the run";
    bp.endGroupPass();

    // Multithreaded with a queue: the records run as chunk tasks.
    ASSERT_TRUE(bp.runRecords(manifolds, &m_queue));
    EXPECT_EQ(m_queue.pushedPerBatch.size(), 1u);
    EXPECT_TRUE(bp.recordsRan(manifolds));

    // The group takes a-b; a-c (a hit outside every group) and b-c (no hit) come out in order.
    bp.beginGroupPass();
    auto* first = static_cast<S_CE_MANIFOLD_INPUT*>(bp.takeUnconsumedRecord(manifolds));
    auto* second = static_cast<S_CE_MANIFOLD_INPUT*>(bp.takeUnconsumedRecord(manifolds));
    EXPECT_EQ(bp.takeUnconsumedRecord(manifolds), nullptr);
    bp.endGroupPass();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->b, c);
    EXPECT_EQ(first->output.hit, 1);
    EXPECT_EQ(second->a, b);
    EXPECT_EQ(second->output.hit, 0);
    EXPECT_EQ(CCollisionBroadPhase::outputOf(first), &first->output);
    S_CE_MANIFOLD_SUMMARY summary{};
    CCollisionBroadPhase::copyManifoldSummary(first->output, summary);
    EXPECT_EQ(summary.hit, 1);
    EXPECT_FLOAT_EQ(summary.pointA.x(), 1.0f);
    EXPECT_FLOAT_EQ(summary.pointA.z(), 3.0f);
    EXPECT_EQ(handler.counts, (std::vector<int64_t>{0}));

    // The groups alone see the manifold hits: the contact callbacks are not called.
    bp.dispatchManifoldsToGroups();
    EXPECT_EQ(handler.counts, (std::vector<int64_t>{0, 1}));
    EXPECT_TRUE(recorder.hits.empty());

    // Forgotten records: the contact ends at the next pass.
    ASSERT_TRUE(bp.resetRecords(manifolds));
    EXPECT_TRUE(bp.recordsRan(manifolds));
    bp.dispatchManifoldsToGroups();
    EXPECT_EQ(handler.counts, (std::vector<int64_t>{0, 1, -1}));

    // Not multithreaded: the queue is not used, the records run all the same.
    bp.setMultithreaded(false);
    ASSERT_TRUE(bp.queuePairTest(manifolds, a, c, 1, CCollisionBroadPhase::kStateContact, &markManifoldFromWord));
    ASSERT_TRUE(bp.runRecords(manifolds, &m_queue));
    EXPECT_EQ(m_queue.pushedPerBatch.size(), 1u);
    EXPECT_TRUE(bp.recordsRan(manifolds));
    // dispatchPairs reads a manifold record's hit byte: a-c reaches the contact callback.
    ASSERT_TRUE(bp.dispatchPairs());
    ASSERT_EQ(recorder.hits.size(), 1u);
    EXPECT_EQ(recorder.hits[0].second, c);

    // A list name that is neither list does nothing.
    S_COLLISION_COMMAND command;
    command.payload = first;
    command.function = &markManifoldFromWord;
    EXPECT_FALSE(bp.pushRecord(2, command));
    EXPECT_FALSE(bp.queuePairTest(2, a, b, 1, 0, &markManifoldFromWord));
    EXPECT_FALSE(bp.queuePairTest(manifolds, a, nullptr, 1, 0, &markManifoldFromWord));
    EXPECT_FALSE(bp.runRecords(2, nullptr));
    EXPECT_FALSE(bp.recordsRan(2));
    EXPECT_EQ(bp.takeUnconsumedRecord(2), nullptr);
}

TEST_F(BroadPhaseFixture, GroupAndMaskWordsSkipPairs) {
    CCollisionBroadPhase& bp = broadPhase();
    CCollisionObject* a = addBox(0, 0, 0, 1, 1, 1);
    CCollisionObject* b = addBox(0.5f, 0, 0, 1, 1, 1);
    a->setGroupBits(1);
    a->setMaskBits(0x107);
    b->setGroupBits(1);
    b->setMaskBits(0x107);
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.candidatePairCount(), 1u);
    EXPECT_EQ(bp.pendingPairRecords(), 0u);
    b->setGroupBits(0x10);
    b->setMaskBits(0);
    b->setPosition(CollVector(0.4f, 0, 0, 1));
    ASSERT_TRUE(step());
    EXPECT_EQ(bp.pendingPairRecords(), 1u);
}

TEST_F(BroadPhaseFixture, GroundRayAnswersTheTopFace) {
    CCollisionBroadPhase& bp = broadPhase();
    addBox(0, 1.5f, 0, 100, 0.5f, 100); // flat ground, top at 2.0
    addBox(30, 10, 30, 1, 1, 1);
    ASSERT_TRUE(bp.refreshGrid(false, nullptr));
    EXPECT_FLOAT_EQ(bp.castRayDown(5, 5, 0, -1000000.0f, 1000000.0f), 2.0f);
    EXPECT_FLOAT_EQ(bp.castRayDown(30, 30, 0, -1000000.0f, 1000000.0f), 11.0f);
    EXPECT_EQ(bp.castRayDown(5, 5, 0, 3.0f, 3.0f), FLT_MAX);
    // A ray that stops above the ground, or outside the world, finds nothing.
    EXPECT_EQ(bp.castRayDown(5, 5, 0, 2.5f, 100.0f), FLT_MAX);
    EXPECT_EQ(bp.castRayDown(500, 5, 0, -1000000.0f, 1000000.0f), FLT_MAX);
    // Mask mode 0 leaves out the groups in the mask.
    m_objects[0]->setGroupBits(2);
    EXPECT_EQ(bp.castRayDown(5, 5, 2, -1000000.0f, 1000000.0f), FLT_MAX);
}

TEST_F(BroadPhaseFixture, SweepsHandTheirSweptShapeToEachCandidatesTest) {
    // A closed cube mesh about the origin: a walk from its middle meets the +x face from behind.
    const auto root = nerithcollision::makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0);
    const std::vector<uint8_t> image =
        nerithcollision::buildBvhImage({root}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1));
    std::vector<CBvhResource*> resources;
    S_COLL_MESH mesh = collisiontest::meshFromImage(image, &m_heap, false, resources);
    ASSERT_NE(mesh.data, nullptr);
    const_cast<CBvhResource*>(mesh.data)->addRef(); // the object's
    CCollisionObject* cube = m_context.createMeshObject(mesh);
    ASSERT_NE(cube, nullptr);
    m_objects.push_back(cube);
    ASSERT_TRUE(broadPhase().addObject(cube));
    ASSERT_TRUE(broadPhase().refreshGrid(false, nullptr));

    const uint8_t cullBackFaces = 1;
    struct Case {
        float originX;
        const void* sweptShape;
        bool hits;
        float hitX;
    };
    const Case cases[] = {
        {0.0f, nullptr, true, 1.0f},           // no shape: every face counts
        {0.0f, &cullBackFaces, false, 0.0f},   // the candidate's test culls the face seen from behind
        {-10.0f, &cullBackFaces, true, -1.0f}, // from outside the -x face is a front face
    };
    for (const Case& c : cases) {
        S_BP_SWEEP_QUERY query;
        query.origin = CollVector(c.originX, 0.1f, 0.2f, 1);
        query.direction = CollVector(1, 0, 0, 0);
        query.sweptShape = c.sweptShape;
        CCollisionObject* hit = broadPhase().sweep(query);
        EXPECT_EQ(hit, c.hits ? cube : nullptr) << c.originX << " " << (c.sweptShape != nullptr);
        if (c.hits) {
            EXPECT_NEAR(query.hitPoint.x(), c.hitX, 1e-3f);
        }
    }
    broadPhase().removeObject(cube);
    for (CBvhResource* r : resources)
        r->release();
}

TEST_F(BroadPhaseFixture, SweepAndOverlapQueries) {
    CCollisionBroadPhase& bp = broadPhase();
    addBox(10, 0, 0, 1, 1, 1);
    addBox(20, 0, 0, 1, 1, 1);
    addBox(5, 0, 0, 1, 1, 1);
    ASSERT_TRUE(bp.refreshGrid(false, nullptr));

    struct SweepCase {
        CollVector origin;
        CollVector direction;
        float maximum;
        int expected; // slot, -1 none
        float hitX;
    };
    const SweepCase cases[] = {
        {CollVector(0, 0, 0, 1), CollVector(1, 0, 0, 0), 1000, 2, 4},
        {CollVector(0, 0, 0, 1), CollVector(7, 0, 0, 0), 1000, 2, 4},    // direction need not be unit
        {CollVector(30, 0, 0, 1), CollVector(-1, 0, 0, 0), 1000, 1, 21},
        {CollVector(15, 0, 0, 1), CollVector(1, 0, 0, 0), 0, -1, 0},     // inside, no distance
        {CollVector(-100, 0, 0, 1), CollVector(1, 0, 0, 0), 50, -1, 0},  // entry beyond the maximum
        {CollVector(0, 50, 0, 1), CollVector(1, 0, 0, 0), 1000, -1, 0},  // misses the grid
        {CollVector(0, 0, 0, 1), CollVector(0, 0, 0, 0), 1000, -1, 0},   // no direction
    };
    for (const SweepCase& c : cases) {
        S_BP_SWEEP_QUERY query;
        query.origin = c.origin;
        query.direction = c.direction;
        query.maximumDistance = c.maximum;
        CCollisionObject* hit = bp.sweep(query);
        if (c.expected < 0) {
            EXPECT_EQ(hit, nullptr) << c.origin.x() << " " << c.maximum;
            continue;
        }
        EXPECT_EQ(hit, m_objects[size_t(c.expected)]) << c.origin.x();
        EXPECT_NEAR(query.hitPoint.x(), c.hitX, 1e-3f);
        EXPECT_EQ(query.hitPoint.w(), 0.0f);
    }

    // Overlaps: three boxes meet the probe; capacity 1 answers the lowest slot.
    CCollisionObject* probe = box(12, 0, 0, 9, 2, 2);
    CCollisionObject* results[4] = {};
    S_BP_OVERLAP_QUERY overlap;
    overlap.object = probe;
    overlap.results = results;
    overlap.capacity = 4;
    EXPECT_EQ(bp.queryOverlaps(overlap), 3u);
    overlap.capacity = 1;
    EXPECT_EQ(bp.queryOverlaps(overlap), 1u);
    EXPECT_EQ(results[0], m_objects[0]);
    // A probe apart from the grid finds nothing; one touching its bounds is still tested.
    CCollisionObject* far = box(100, 0, 0, 1, 1, 1);
    overlap.object = far;
    EXPECT_EQ(bp.queryOverlaps(overlap), 0u);
    m_objects[1]->setGroupBits(4);
    overlap.object = probe;
    overlap.capacity = 4;
    overlap.mask = 4;
    overlap.maskMode = 1;
    EXPECT_EQ(bp.queryOverlaps(overlap), 1u);
    EXPECT_EQ(results[0], m_objects[1]);
}

TEST_F(BroadPhaseFixture, QueriesTakeTheirCandidateBitsFromTheCallersMemory) {
    CCollisionBroadPhase& bp = broadPhase();
    addBox(10, 0, 0, 1, 1, 1);
    addBox(20, 0, 0, 1, 1, 1);
    addBox(5, 0, 0, 1, 1, 1);
    ASSERT_TRUE(bp.refreshGrid(false, nullptr));
    CCollisionObject* probe = box(12, 0, 0, 9, 2, 2);
    ASSERT_GE(bp.queryScratchSize(), 32u) << "two sets of one word, each raised to 16 bytes";

    // With the heap refusing every block, only a query given enough memory can find anything.
    m_heap.refuse = true;
    alignas(16) uint32_t memory[16];
    struct Case {
        uint64_t bytes;
        bool found;
    };
    for (const Case& c : {Case{0, false}, Case{bp.queryScratchSize() - 4, false}, Case{bp.queryScratchSize(), true}}) {
        std::fill(std::begin(memory), std::end(memory), 0xFFFFFFFFu);
        CCollisionObject* results[4] = {};
        S_BP_OVERLAP_QUERY overlap;
        overlap.object = probe;
        overlap.results = results;
        overlap.capacity = 4;
        overlap.bitSetMemory = c.bytes > 0 ? memory : nullptr;
        overlap.bitSetBytes = c.bytes;
        EXPECT_EQ(bp.queryOverlaps(overlap), c.found ? 3u : 0u) << c.bytes;

        S_BP_SWEEP_QUERY sweep;
        sweep.origin = CollVector(0, 0, 0, 1);
        sweep.direction = CollVector(1, 0, 0, 0);
        sweep.bitSetMemory = overlap.bitSetMemory;
        sweep.bitSetBytes = c.bytes;
        EXPECT_EQ(bp.sweep(sweep), c.found ? m_objects[2] : nullptr) << c.bytes;
        EXPECT_EQ(bp.castRayDown(5, 0, 0, -10, 10, overlap.bitSetMemory, c.bytes), c.found ? 1.0f : FLT_MAX)
            << c.bytes;
        if (c.found) {
            // The last query's sets: the primary set holds its candidates (object 2, the low three
            // bits only), the secondary set starts 16 bytes in.
            EXPECT_EQ(memory[0] & ~7u, 0u);
            EXPECT_NE(memory[0] & 4u, 0u);
            EXPECT_EQ(memory[1], 0xFFFFFFFFu) << "the first set is one word";
            EXPECT_NE(memory[4], 0xFFFFFFFFu);
        } else if (c.bytes > 0) {
            EXPECT_EQ(memory[0], 0xFFFFFFFFu) << "memory too small is not written";
        }
    }
    m_heap.refuse = false;
}

} // namespace
