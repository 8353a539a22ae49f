// Layout containers: array storage modes and growth, list node pooling and positions, the stable
// list sort, queues and stacks on empty, and the limits of counts and capacities.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/ArrayEx.h"
#include "screenlayout/List.h"
#include "screenlayout/QueueStack.h"

using namespace vxgl::scl::prvt;

namespace {

// The fixture's own reference to resource lasts until TearDown. Containers local to a test are
// destroyed before that, so they can drop their references while the resource still exists.
struct ContainersFixture : ::testing::Test {
    void SetUp() override { resource = sclCreateAllocatorRes(heap.get(), heap.get()); }
    void TearDown() override { resource->release(); }
    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{nullptr};
    CMemoryAllocatorRes* resource = nullptr;
};

// tailNode is the end marker and holds no value of the list, so the walk stops before reading it,
// and an empty list yields an empty vector.
std::vector<int> listValues(S_SCL_LIST<int>& list) {
    std::vector<int> values;
    for (auto* node = list.firstNode(); node != list.tailNode(); node = node->next)
        values.push_back(node->value);
    return values;
}

// Refuses the first request for memory, then serves from the heap.
class FirstRequestFails final : public vxgl::IMemoryAllocator {
public:
    explicit FirstRequestFails(vxgl::IMemoryAllocator* heap) : m_heap(heap) {}
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        // The post-increment refuses only when the counter is still 0. allocate and reallocate
        // share the counter, so there is one refusal in total, whichever of them is called first.
        return m_failed++ == 0 ? nullptr : m_heap->allocate(size, tag);
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return m_failed++ == 0 ? nullptr : m_heap->reallocate(pointer, size, tag);
    }
    void free(void* pointer) override { m_heap->free(pointer); }
    uint64_t getBlockSize(const void* pointer) override { return m_heap->getBlockSize(pointer); }

private:
    vxgl::IMemoryAllocator* m_heap;
    int m_failed = 0;
};

// key is what gets sorted; order records the place at insertion, which makes it visible whether
// items with equal keys kept their sequence.
struct SortItem {
    int key;
    int order;
};

} // namespace

TEST_F(ContainersFixture, ArrayModesDecideWhatAddDoes) {
    // setAllocator alone does not give an array a storage mode; reserve or attachBuffer does.
    // Until then add is dropped silently, so callers must not skip that step.
    S_SCL_ARRAY_EX<int> unset;
    unset.setAllocator(resource);
    unset.add(1);
    EXPECT_EQ(unset.getCount(), 0u) << "an unset array ignores add";

    S_SCL_ARRAY_EX<int> grown;
    grown.setAllocator(resource);
    grown.reserve(4);
    for (int i = 0; i < 5; ++i)
        grown.add(i);
    EXPECT_EQ(grown.getCount(), 5u);
    // Four reserved places plus the step of 10 make 14.
    EXPECT_EQ(grown.getCapacity(), 14u) << "the fifth add grows by 10";
    EXPECT_EQ(grown[4], 4);

    int storage[3] = {};
    S_SCL_ARRAY_EX<int> attached;
    // The size is given in bytes and yields a capacity of 3 ints. attachBuffer returns 0 on
    // success and 1 when it refuses.
    EXPECT_EQ(attached.attachBuffer(storage, sizeof(storage)), 0);
    // Values 10, 11 and 12 fill the storage, and 13 is the one dropped.
    for (int i = 0; i < 4; ++i)
        attached.add(10 + i);
    EXPECT_EQ(attached.getCount(), 3u) << "a full attached array drops the add";
    // Attached memory belongs to the caller, so neither expand nor reserve may replace it; both
    // report failure and leave the capacity alone.
    EXPECT_FALSE(attached.expand(5));
    EXPECT_FALSE(attached.reserve(10));
    EXPECT_EQ(attached.getCapacity(), 3u);
    EXPECT_EQ(storage[2], 12);
    EXPECT_EQ(grown.attachBuffer(storage, sizeof(storage)), 1) << "refused while allocated";
    attached.release();
    EXPECT_EQ(attached.getMode(), -1);
    EXPECT_EQ(storage[0], 10) << "release of attached storage frees nothing";
}

TEST_F(ContainersFixture, ArrayGrowthRetriesByTheShortfallRoundedTo64WhenTheStepFails) {
    FirstRequestFails failing(heap.get());
    // The refusing allocator goes in as the second argument only. The single refusal must still be
    // unspent when the array grows, and the final capacity of 64 shows that it is.
    CMemoryAllocatorRes* failingRes = sclCreateAllocatorRes(heap.get(), &failing);
    S_SCL_ARRAY_EX<int> array;
    array.setAllocator(failingRes);
    // The array took its own reference in setAllocator, so the test can drop its own at once.
    failingRes->release();
    // Reserving nothing switches the array to allocated mode without asking for memory, so the
    // refusal is kept for the add.
    array.reserve(0);
    // The step of 10 uses up the refusal. The shortfall is one element, rounded up to 64, and 0 +
    // 64 is the capacity expected below.
    array.add(42);
    ASSERT_EQ(array.getCount(), 1u);
    EXPECT_EQ(array.getCapacity(), 64u) << "the step of 10 failed, the retry added 64";
    EXPECT_EQ(array[0], 42);

    S_SCL_ALLOCATOR_REF ref;
    sclSetAllocatorRef(&ref, resource);
    int* data = nullptr;
    // Adding the step of 10 would wrap around to 4, and adding 64 would wrap to 58. Either would
    // look like a small valid capacity, so the overflow has to be detected before memory is
    // requested.
    uint64_t capacity = std::numeric_limits<uint64_t>::max() - 5;
    EXPECT_FALSE(sclMakeRoomForOne(ref, data, capacity, capacity)) << "overflowing capacities are refused";
    sclReleaseAllocatorRef(&ref);
}

TEST_F(ContainersFixture, ArraySwapAndPopBackLeaveBadRequestsAlone) {
    S_SCL_ARRAY_EX<int> array;
    array.setAllocator(resource);
    array.reserve(3);
    for (int v : {1, 2, 3})
        array.add(v);
    // The last valid index is 2. An index far outside, one exactly at the count and a swap with
    // itself must all leave the order as it is.
    array.swap(0, 0xFFFFFFFFu);
    array.swap(0, 3);
    array.swap(1, 1);
    EXPECT_EQ((std::vector<int>{array[0], array[1], array[2]}), (std::vector<int>{1, 2, 3}));
    array.swap(0, 2);
    EXPECT_EQ(array[0], 3);
    // After the swap the array reads 3, 2, 1, so the last element is the former first.
    EXPECT_EQ(array.popBack(), 1);
    S_SCL_ARRAY_EX<int> empty;
    // Popping an empty array returns the default value, and the unsigned count must stay at 0 and
    // not wrap.
    EXPECT_EQ(empty.popBack(), 0);
    EXPECT_EQ(empty.getCount(), 0u);
}

TEST_F(ContainersFixture, ArrayCopyOwnsItsBuffer) {
    S_SCL_ARRAY_EX<int> source;
    source.setAllocator(resource);
    source.reserve(2);
    source.add(5);
    source.add(6);
    S_SCL_ARRAY_EX<int> copy(source);
    ASSERT_EQ(copy.getCount(), 2u);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(copy[1], 6);
    // One reference each for the fixture, the source and the copy: the copy shares the allocator
    // resource but not the buffer.
    EXPECT_EQ(resource->getRefCount(), 3);
}

TEST_F(ContainersFixture, ListPositionsDefaultsAndNodePooling) {
    S_SCL_LIST<int> list;
    list.setAllocator(resource);
    list.reserve(3);
    for (int v : {1, 2, 3})
        list.add(v);
    // at gives a usable pointer even past the end, while nodeAt gives null, so only nodeAt tells a
    // missing position from a stored 0.
    EXPECT_EQ(*list.at(99), 0) << "past the count: the default value";
    EXPECT_EQ(list.nodeAt(99), nullptr);
    list.insert(0, 9);
    EXPECT_EQ(listValues(list), (std::vector<int>{9, 1, 2, 3}));
    // The list holds four values here, so position 10 is past its end and the value is appended.
    list.insert(10, 8);
    EXPECT_EQ(listValues(list), (std::vector<int>{9, 1, 2, 3, 8}));
    const uint64_t capacity = list.getCapacity();
    // The argument is a position; position 2 happens to hold the value 2.
    list.remove(2);
    list.add(7);
    EXPECT_EQ(list.getCapacity(), capacity) << "remove then add reuses the node";
    EXPECT_EQ(listValues(list), (std::vector<int>{9, 1, 3, 8, 7}));
    // Neighbours, nodes further apart and a node with itself are the three cases for relinking: 9
    // 1 3 8 7 becomes 1 9 3 8 7, then 1 9 7 8 3, and the last swap changes nothing.
    list.swap(0, 1);
    list.swap(2, 4);
    list.swap(3, 3);
    EXPECT_EQ(listValues(list), (std::vector<int>{1, 9, 7, 8, 3}));
    EXPECT_EQ(list.popBack(), 3);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.popBack(), 0);
    // clear keeps the nodes for reuse, so the capacity does not drop.
    EXPECT_EQ(list.getCapacity(), capacity);
    list.release();

    // Setting the allocator leaves a list allocated: its first add grows it by 10 nodes.
    S_SCL_LIST<int> unreserved;
    EXPECT_EQ(unreserved.setAllocator(resource), 0);
    EXPECT_EQ(unreserved.getMode(), S_SCL_LIST<int>::kModeAllocated);
    unreserved.add(5);
    EXPECT_EQ(listValues(unreserved), (std::vector<int>{5}));
    EXPECT_EQ(unreserved.getCapacity(), 10u);
    unreserved.release();
}

TEST_F(ContainersFixture, AttachedListDropsWhenFullAndListsStopAt65535Nodes) {
    std::vector<uint8_t> memory(S_SCL_LIST<int>::nodeSize() * 2);
    S_SCL_LIST<int> attached;
    // Memory for two nodes holds two values, so the end marker takes no place in it.
    EXPECT_EQ(attached.attachNodeMemory(memory.data(), memory.size()), 2u);
    attached.add(1);
    attached.add(2);
    attached.add(3);
    EXPECT_EQ(listValues(attached), (std::vector<int>{1, 2}));
    attached.release();

    scltest::TestHeap bigHeap(8u << 20);
    CMemoryAllocatorRes* bigRes = sclCreateAllocatorRes(bigHeap.get(), bigHeap.get());
    S_SCL_LIST<int> big;
    big.setAllocator(bigRes);
    bigRes->release();
    // Exactly the limit is still accepted, and one node more is refused without disturbing what is
    // there.
    EXPECT_TRUE(big.reserve(kListMaxNodes));
    EXPECT_EQ(big.getCapacity(), 65535u);
    EXPECT_FALSE(big.expand(1)) << "growth past 65,535 nodes is refused";
    EXPECT_EQ(big.getCapacity(), 65535u);
    big.release();
}

TEST_F(ContainersFixture, ListSortIsStableInBothDirections) {
    S_SCL_LIST<SortItem> list;
    list.setAllocator(resource);
    list.reserve(6);
    const SortItem items[] = {{2, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 4}, {2, 5}};
    for (const SortItem& item : items)
        list.add(item);
    // The comparison returns codes, not a sign: 0 for equal, 1 when a comes after b, and 2 when it
    // comes before.
    auto compare = [](const SortItem& a, const SortItem& b) { return a.key == b.key ? 0 : a.key > b.key ? 1 : 2; };
    auto orders = [&list] {
        std::vector<int> values;
        for (auto* node = list.firstNode(); node != list.tailNode(); node = node->next) {
            values.push_back(node->value.order);
            // Checks the backward links along with the forward ones, up to the link from the end
            // marker to the last node.
            EXPECT_EQ(node->next->prev, node);
        }
        return values;
    };
    list.sortList(compare, false);
    EXPECT_EQ(orders(), (std::vector<int>{1, 4, 0, 2, 5, 3}));
    list.sortList(compare, true);
    // This sort starts from the ascending result. Merely reversing it would give 3 5 2 0 4 1, so
    // items with equal keys must keep their order in this direction too.
    EXPECT_EQ(orders(), (std::vector<int>{3, 0, 2, 5, 1, 4}));
    list.release();
}

TEST_F(ContainersFixture, QueuesAndStacksOnEmptyChangeNothing) {
    S_SCL_QUEUE<int> queue;
    // Unlike a plain array, a queue or a stack accepts values with only its allocator set and no
    // reserve.
    queue.setAllocator(resource);
    EXPECT_EQ(queue.dequeue(), 0);
    EXPECT_EQ(queue.front(), nullptr);
    // The dequeue on empty must not take the unsigned count below zero.
    EXPECT_EQ(queue.getCount(), 0u);
    for (int v : {1, 2, 3})
        queue.enqueue(v);
    EXPECT_EQ(queue.dequeue(), 1);
    EXPECT_EQ(*queue.front(), 2);
    EXPECT_EQ(queue.getStorageType(), 1u);

    S_SCL_STACK<int> stack;
    stack.setAllocator(resource);
    EXPECT_EQ(stack.pop(), 0);
    EXPECT_EQ(stack.top(), nullptr);
    stack.push(4);
    // add puts the value on the same end as push, so it becomes the new top.
    stack.add(5);
    EXPECT_EQ(*stack.top(), 5);
    EXPECT_EQ(stack.pop(), 5);
    EXPECT_EQ(stack.getCount(), 1u);
}
