// Tests of the collision engine's small parts: the command list's growth, chunking and read-back,
// the group table's membership rules and contact counting, the sorted index set, the fixed-element
// pool, the float order by bit pattern and the plain-function functor.
#include "vxgl/spatial/CollisionBpGroupTable.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionCommandList.h"
#include "vxgl/spatial/CollisionEngine.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/system/LazyFunctionoid.h"
#include "vxgl/system/StandardTask.h"

#include "collision/CollisionTestSupport.h"
#include "vxgl/VxglProbe.h"

#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;

struct CountedRecord {
    uint64_t value;
    uint64_t runs;
};

void bumpCountedRecord(void* record) { ++static_cast<CountedRecord*>(record)->runs; }

class RecordingTaskQueue final : public IStandardTaskQueue {
public:
    void begin(uint64_t count) override { announced = count; }
    void push(IStandardTask* task) override {
        tasks.push_back(task);
        task->execute();
    }
    uint64_t announced = 0;
    std::vector<IStandardTask*> tasks;
};

bool pushCounted(CCollisionCommandList& list, uint64_t value, uint64_t request, uint64_t step) {
    CountedRecord record{value, 0};
    S_COLLISION_COMMAND command;
    command.payload = &record;
    command.function = &bumpCountedRecord;
    command.growthRequest = request;
    command.growthStep = step;
    return list.push(command, 1.0f);
}

TEST(CollisionCommandList, GrowthChunksAndReadBack) {
    CountingHeap heap;
    CCollisionCommandList list;
    ASSERT_TRUE(list.init(&heap, sizeof(CountedRecord)));
    // An empty list runs nothing and stays unexecuted.
    list.runSerial();
    EXPECT_EQ(list.executed(), 0u);

    ASSERT_TRUE(pushCounted(list, 0, 10, 4));
    EXPECT_EQ(list.capacity(), 10u);
    for (uint64_t i = 1; i < 10; ++i)
        ASSERT_TRUE(pushCounted(list, i, 10, 4));
    ASSERT_TRUE(pushCounted(list, 10, 10, 4));
    EXPECT_EQ(list.capacity(), 14u);
    EXPECT_EQ(heap.lastCategory, 17);
    // Not run yet: nothing to read.
    EXPECT_EQ(list.takeNext(), nullptr);

    for (uint64_t i = 11; i < 25; ++i)
        ASSERT_TRUE(pushCounted(list, i, 10, 4));
    RecordingTaskQueue queue;
    ASSERT_TRUE(list.runTasks(&queue));
    EXPECT_EQ(queue.announced, 12u);
    ASSERT_EQ(queue.tasks.size(), 12u);
    EXPECT_EQ(list.executed(), 25u);
    list.rewind();
    for (uint64_t i = 0; i < 25; ++i) {
        auto* record = static_cast<CountedRecord*>(list.takeNext());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->value, i);
        EXPECT_EQ(record->runs, 1u) << i;
    }
    EXPECT_EQ(list.takeNext(), nullptr);
    EXPECT_EQ(CCollisionCommandList::chunkSize(25), 3u); // eight of 3, one of 1, three empty

    // A record pushed after the run is not read until the next run covers it.
    ASSERT_TRUE(pushCounted(list, 25, 10, 4));
    list.rewind();
    EXPECT_EQ(list.takeNext(), nullptr);
    list.runParallel();
    EXPECT_EQ(list.executed(), 26u);
    list.clear();
    EXPECT_EQ(heap.blocks, 0);
}

TEST(CollisionCommandList, StepZeroStillGrowsAndFailuresAddNothing) {
    CountingHeap heap;
    CCollisionCommandList list;
    list.init(&heap, sizeof(CountedRecord));
    ASSERT_TRUE(pushCounted(list, 0, 0, 0));
    ASSERT_TRUE(pushCounted(list, 1, 0, 0));
    EXPECT_EQ(list.count(), 2u);
    heap.refuse = true;
    EXPECT_FALSE(pushCounted(list, 2, 0, 0));
    EXPECT_EQ(list.count(), 2u);
    // Chunk tasks that cannot be allocated run nothing and say so.
    RecordingTaskQueue queue;
    EXPECT_FALSE(list.runTasks(&queue));
    EXPECT_EQ(list.executed(), 0u);
    heap.refuse = false;
}

class RecordingGroupHandler final : public ICollisionGroupHandler {
public:
    void onContact(const S_COLLISION_GROUP&, CCollisionObject*, CCollisionObject*, int64_t count, void*) override {
        counts.push_back(count);
    }
    std::vector<int64_t> counts;
};

class GroupTableFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (CCollisionObject* o : m_objects)
            o->release();
    }
    CCollisionObject* object(uint64_t groupBits) {
        CCollisionObject* o = m_context.createShape1(S_COLL_SPHERE{CollVector(0, 0, 0, 0), 1});
        o->setGroupBits(groupBits);
        m_objects.push_back(o);
        return o;
    }
    CountingHeap m_heap;
    CCollisionEngine m_context{&m_heap};
    std::vector<CCollisionObject*> m_objects;
};

// Contacts lasting four updates, then one update without them, under each threshold rule.
TEST_F(GroupTableFixture, ThresholdRulesAndEndOfContact) {
    struct Case {
        int64_t threshold;
        uint64_t flags;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {0, 0, {0}},
        {2, 1, {0, 1, 2}},
        {1, 3, {1, 2, 3}}, // the count equal to the threshold always calls
        {-1, 3, {0, 1, 2, 3, -1}},
        {5, 8, {-1}},
    };
    for (const Case& c : cases) {
        CCollisionBpGroupTable table(&m_heap);
        RecordingGroupHandler handler;
        S_COLLISION_GROUP group;
        group.threshold = c.threshold;
        group.flags = c.flags;
        ASSERT_EQ(table.addGroup(group, &handler), 0);
        ASSERT_TRUE(table.addSideBit(0, 0, CCollisionBpGroupTable::kSideA));
        ASSERT_TRUE(table.addSideBit(0, 1, CCollisionBpGroupTable::kSideB));
        CCollisionObject* a = object(1);
        CCollisionObject* b = object(2);
        ASSERT_TRUE(table.registerObject(a));
        ASSERT_TRUE(table.registerObject(b));
        for (int update = 0; update < 5; ++update) {
            table.beginPairPass();
            if (update < 4) {
                // Offered twice in one pass: one call and one count at most.
                EXPECT_TRUE(table.dispatchPair(a, b, nullptr));
                table.dispatchPair(b, a, nullptr);
            }
            table.endPairPass();
        }
        EXPECT_EQ(handler.counts, c.expected) << c.threshold << " " << c.flags;
        EXPECT_EQ(table.pairRecordCount(0), 0u);
        table.removeAllGroups();
        EXPECT_EQ(a->getRefCount(), 1);
    }
}

TEST_F(GroupTableFixture, SidesMembershipAndSlots) {
    CCollisionBpGroupTable table(&m_heap);
    RecordingGroupHandler handler;
    S_COLLISION_GROUP group;
    group.flags = 0;
    group.threshold = 0;
    EXPECT_EQ(table.addGroup(group, &handler), 0);
    EXPECT_EQ(table.addGroup(group, &handler), 1);
    EXPECT_EQ(table.addGroup(group, &handler), 2);
    ASSERT_TRUE(table.addSideBit(0, 0, CCollisionBpGroupTable::kSideA));
    // A bit on side A cannot go to side B; the refusal leaves side B without it, so side A
    // takes it again (the members below show side A holds it).
    EXPECT_FALSE(table.addSideBit(0, 0, CCollisionBpGroupTable::kSideB));
    EXPECT_TRUE(table.addSideBit(0, 0, CCollisionBpGroupTable::kSideA));

    // Meeting no side mask: joins nothing, still true.
    CCollisionObject* stranger = object(0x100);
    EXPECT_TRUE(table.registerObject(stranger));
    EXPECT_EQ(stranger->getChannelWords()[0], 0u);
    // Two members on the same side of an ordinary group never pair.
    CCollisionObject* a = object(1);
    CCollisionObject* b = object(1);
    ASSERT_TRUE(table.registerObject(a));
    ASSERT_TRUE(table.registerObject(b));
    EXPECT_EQ(a->getRefCount(), 2);
    table.beginPairPass();
    EXPECT_FALSE(table.dispatchPair(a, b, nullptr));
    table.endPairPass();
    EXPECT_TRUE(handler.counts.empty());

    // An exclusive group refuses an object that is already a member elsewhere.
    group.type = S_COLLISION_GROUP::kTypeExclusive;
    EXPECT_EQ(table.addGroup(group, &handler), 3);
    EXPECT_FALSE(table.registerObjectInGroup(3, a, CCollisionBpGroupTable::kSideA, false, true));
    EXPECT_TRUE(table.unregisterObject(a));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_FALSE(table.unregisterObject(a));

    // After removing group 0, the next group takes slot 0.
    EXPECT_TRUE(table.removeGroup(0));
    EXPECT_FALSE(table.removeGroup(0));
    EXPECT_FALSE(table.isGroupActive(0));
    EXPECT_EQ(b->getChannelWords()[0], 0u);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(table.addGroup(group, &handler), 0);
}

// Member lists and pair records live in the table's heap: when it refuses, joining answers false
// and leaves the object as it was, and a pair without a record is not dispatched.
TEST_F(GroupTableFixture, AHeapThatRefusesStopsJoinsAndDispatchCleanly) {
    CCollisionBpGroupTable table(&m_heap);
    RecordingGroupHandler handler;
    S_COLLISION_GROUP group;
    group.threshold = 0;
    group.flags = 0;
    group.type = S_COLLISION_GROUP::kTypeExclusive;
    ASSERT_EQ(table.addGroup(group, &handler), 0);
    CCollisionObject* a = object(1);
    CCollisionObject* b = object(1);
    ASSERT_TRUE(table.registerObjectInGroup(0, a, CCollisionBpGroupTable::kSideA, false, true));

    m_heap.refuse = true;
    ASSERT_TRUE(table.registerObjectInGroup(0, b, CCollisionBpGroupTable::kSideB, false, false)) << "room left";
    table.beginPairPass();
    EXPECT_FALSE(table.dispatchPair(a, b, nullptr));
    table.endPairPass();
    EXPECT_TRUE(handler.counts.empty());
    EXPECT_EQ(table.pairRecordCount(0), 0u);
    EXPECT_EQ(a->getRefCount(), 2) << "no record holds the pair";
    m_heap.refuse = false;

    // Filling the first 64 member entries, the 65th needs storage.
    std::vector<CCollisionObject*> more;
    for (int i = 0; i < 62; ++i) {
        more.push_back(object(1));
        ASSERT_TRUE(table.registerObjectInGroup(0, more.back(), CCollisionBpGroupTable::kSideB, false, false)) << i;
    }
    EXPECT_EQ(table.memberCount(0), 64u);
    CCollisionObject* late = object(1);
    m_heap.refuse = true;
    EXPECT_FALSE(table.registerObjectInGroup(0, late, CCollisionBpGroupTable::kSideB, false, true));
    const uint32_t* words = late->getChannelWords();
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[3], 0u) << "the exclusive mark is taken back";
    EXPECT_EQ(late->getRefCount(), 1);
    m_heap.refuse = false;
    EXPECT_TRUE(table.registerObjectInGroup(0, late, CCollisionBpGroupTable::kSideB, false, false));
    table.removeAllGroups();
    EXPECT_EQ(late->getRefCount(), 1);
}

TEST(EngineContainers, SortedSetPoolFloatOrderAndPlainFunctor) {
    CSortedIndexSet set;
    for (uint16_t v : {9, 1, 5})
        set.insert(v);
    const auto again = set.insert(5);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, 1u);
    EXPECT_TRUE(set.insert(6).second);
    EXPECT_EQ(set.values(), (std::vector<uint16_t>{1, 5, 6, 9}));

    alignas(16) uint8_t memory[CFixedElementPool::blockSize(3, 32)];
    CFixedElementPool pool(32);
    pool.init(memory + 4, 3); // storage starts at the next 16-byte boundary
    void* e0 = pool.take();
    void* e1 = pool.take();
    void* e2 = pool.take();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e0) % 16, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(e1) - static_cast<uint8_t*>(e0), 32);
    EXPECT_NE(e2, nullptr);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_FALSE(pool.contains(static_cast<uint8_t*>(e1) + 4).second);
    pool.give(e1);
    EXPECT_EQ(pool.take(), e1);

    struct Order {
        float a, b;
        bool less;
    };
    for (const Order& o : {Order{-2.0f, -1.0f, true}, Order{-1.0f, 0.5f, true}, Order{-0.0f, 0.0f, true},
                           Order{0.5f, -1.0f, false}, Order{3.0f, 3.0f, false}, Order{1.0f, 2.0f, true}})
        EXPECT_EQ(floatBitsLess(o.a, o.b), o.less) << o.a << " " << o.b;
    EXPECT_EQ(floatBitsMin(-2.0f, 1.0f), -2.0f);
    EXPECT_EQ(floatBitsMax(-2.0f, -3.0f), -2.0f);
    EXPECT_FALSE(isFiniteFloat(INFINITY));
    EXPECT_FALSE(isFiniteFloat(NAN));
    EXPECT_TRUE(isFiniteFloat(FLT_MAX));

    gp::LazyFunctionoid<uint64_t> bare;
    EXPECT_EQ(bare.invoke(), 0u);
    EXPECT_EQ(bare.argumentSlot(0).address, nullptr);
    gp::LazyPlainFunctionoid<uint64_t> plain([](void* argument) { return uint64_t(*static_cast<int*>(argument)); });
    int value = 42;
    const gp::ArgumentSlot slot = plain.argumentSlot(0);
    ASSERT_EQ(slot.size, 8u);
    *static_cast<void**>(slot.address) = &value;
    EXPECT_EQ(plain.invoke(), 42u);
    EXPECT_EQ(plain.argumentSlot(1).address, nullptr);
}

} // namespace

namespace vectortest {

using namespace vxgl;

class RootHeap final : public IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override {
        return inner.allocateAligned(size, alignment, tag);
    }
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override { return inner.allocateAligned(size, 16, tag); }
    void free(void* pointer) override { inner.free(pointer); }
    bool isThreadSafe() override { return true; }
    CountingHeap inner;
};

TEST(EngineContainers, ListLinksInsertOnEitherSideAndUnlinkJoinsTheNeighbours) {
    struct Node : CListItem<Node> {
        char name;
    };
    Node a{{}, 'a'}, b{{}, 'b'}, c{{}, 'c'}, d{{}, 'd'};
    const auto order = [](Node* head) {
        std::string names, back;
        Node* last = nullptr;
        for (Node* n = head; n != nullptr; n = n->next) {
            names += n->name;
            last = n;
        }
        for (Node* n = last; n != nullptr; n = n->previous)
            back += n->name;
        return names + "/" + back;
    };
    a.insertAfter(&c);  // a c
    a.insertAfter(&b);  // a b c: between a and c
    a.insertBefore(&d); // d a b c
    EXPECT_EQ(order(&d), "dabc/cbad");
    b.unlink();
    EXPECT_EQ(order(&d), "dac/cad");
    EXPECT_EQ(b.previous, nullptr);
    EXPECT_EQ(b.next, nullptr);
    d.unlink(); // the head
    EXPECT_EQ(order(&a), "ac/ca");
    c.insertBefore(&b); // a b c
    EXPECT_EQ(order(&a), "abc/cba");
}

TEST(EngineVector, GrowsOnlyWhenAskedAndKeepsItsStorageWhenRefused) {
    CountingHeap heap;
    {
        CEngineVector<uint32_t> v(&heap);
        EXPECT_TRUE(v.full()) << "no room before the first reserve";
        ASSERT_TRUE(v.reserve(3));
        EXPECT_EQ(heap.blocks, 1);
        EXPECT_EQ(heap.lastCategory, 17);
        EXPECT_EQ(v.capacity(), 3u);
        for (uint32_t x : {10u, 20u, 30u})
            v.append(x);
        EXPECT_TRUE(v.full());

        // A refused growth answers false and leaves contents and room as they were.
        heap.refuse = true;
        const uint32_t* before = v.data();
        EXPECT_FALSE(v.reserve(4));
        EXPECT_FALSE(v.resize(5, 0));
        EXPECT_EQ(v.data(), before);
        EXPECT_EQ(v.size(), 3u);
        EXPECT_EQ(v.capacity(), 3u);
        EXPECT_TRUE(v.reserve(2)) << "room already there needs no storage";
        heap.refuse = false;

        // Growth moves the contents into one new block and gives the old one back.
        ASSERT_TRUE(v.resize(5, 7));
        EXPECT_EQ(heap.blocks, 1);
        EXPECT_EQ(std::vector<uint32_t>(v.begin(), v.end()), (std::vector<uint32_t>{10, 20, 30, 7, 7}));

        struct Erase {
            uint64_t index;
            uint64_t answer;
            std::vector<uint32_t> after;
        };
        // From {10, 20, 30, 7, 7}: later elements move down; at or past the end nothing changes.
        for (const Erase& e : {Erase{1, 1, {10, 30, 7, 7}}, Erase{4, 4, {10, 30, 7, 7}}, Erase{9, 4, {10, 30, 7, 7}},
                               Erase{3, 3, {10, 30, 7}}}) {
            EXPECT_EQ(v.erase(e.index), e.answer) << e.index;
            EXPECT_EQ(std::vector<uint32_t>(v.begin(), v.end()), e.after) << e.index;
        }
        EXPECT_TRUE(v.removeValue(7));
        EXPECT_FALSE(v.removeValue(99));
        EXPECT_EQ(std::vector<uint32_t>(v.begin(), v.end()), (std::vector<uint32_t>{10, 30}));
        for (const auto& pair : {std::pair<int64_t, int64_t>{-1, 0}, {0, 2}, {2, 0}})
            v.swapIndices(pair.first, pair.second);
        EXPECT_EQ(std::vector<uint32_t>(v.begin(), v.end()), (std::vector<uint32_t>{10, 30})) << "ignored swaps";
        v.swapIndices(0, 1);
        EXPECT_EQ(std::vector<uint32_t>(v.begin(), v.end()), (std::vector<uint32_t>{30, 10}));

        v.free();
        EXPECT_EQ(heap.blocks, 0);
        EXPECT_EQ(v.size(), 0u);
        EXPECT_EQ(v.capacity(), 0u);
        EXPECT_EQ(v.data(), nullptr);
        ASSERT_TRUE(v.reserve(1));
    }
    EXPECT_EQ(heap.blocks, 0) << "the destructor gives the storage back";
}

TEST(EngineVector, WithoutAnAllocatorOfItsOwnItUsesThePublishedRoots) {
    CEngineVector<uint64_t> orphan;
    ASSERT_FALSE(hasCollisionEngine());
    EXPECT_FALSE(orphan.reserve(1)) << "no root, no storage";

    RootHeap heap;
    S_COLLISION_ENGINE_SETTINGS settings;
    settings.systemFileDevice.flags = 0;
    CCollisionEngine* root = createCollisionEngine(&heap, 1, &settings, 64, false);
    ASSERT_NE(root, nullptr);
    const int64_t rootBlocks = heap.inner.blocks;
    ASSERT_TRUE(orphan.reserve(8));
    EXPECT_EQ(heap.inner.blocks, rootBlocks + 1);
    orphan.free();
    EXPECT_EQ(heap.inner.blocks, rootBlocks);

    // The root's broad-phase list grows past the room it was made with.
    CCollisionBroadPhase* phases[3];
    for (auto*& phase : phases) {
        phase = root->createBroadPhase(4, nullptr);
        ASSERT_NE(phase, nullptr);
    }
    EXPECT_EQ(VxglProbe::broadPhaseCount(*root), 3u);
    root->release();
    EXPECT_EQ(heap.inner.blocks, 0);
}

} // namespace vectortest
