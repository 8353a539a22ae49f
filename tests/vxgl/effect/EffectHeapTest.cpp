// The effect buddy heap and its node pools: block orders, splits and merges with their free
// counts, invariants after seeded random allocate/free runs, and pool node bookkeeping.
#include "vxgl/effect/EffectHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// C-heap blocks; remembers what is outstanding and the last request.
class PoolTestHeap final : public vxgl::IMemoryAllocator {
public:
    // Size and category are stored before the refusal check, so a refused request still leaves its
    // trace. Tests that reset lastSize to 0 can therefore tell whether the allocator was asked at
    // all.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        lastSize = size;
        lastCategory = tag.category;
        if (refuse)
            return nullptr;
        // aligned_alloc wants a size that is a multiple of the alignment, so the request is
        // rounded up: 432 bytes become (432 + 63) / 64 * 64 = 448. The map keeps the unrounded
        // size.
        void* p = std::aligned_alloc(64, size_t((size + 63) / 64 * 64));
        live[p] = size;
        return p;
    }
    void free(void* p) override {
        live.erase(p);
        std::free(p);
    }
    // Keyed by the pointer handed out. An empty map at the end of a test means every block went
    // back through free.
    std::map<void*, uint64_t> live;
    uint64_t lastSize = 0;
    int16_t lastCategory = 0;
    bool refuse = false;
};

// The block must not lie below the root, since the unsigned result would wrap. A block's address
// is also the start of the range it heads, so this is the offset of the allocation itself.
uint64_t offsetOf(vxgl::S_EFFECT_BLOCK* root, vxgl::S_EFFECT_BLOCK* block) {
    return uint64_t(reinterpret_cast<uint8_t*>(block) - reinterpret_cast<uint8_t*>(root));
}

// An order is the power of two that holds the request, with 10 as the floor. 1024 still fits order
// 10, while 1025 needs 2048 bytes and gives 11. Order 31 is the largest accepted, so one byte
// above 0x80000000 yields -1.
TEST(EffectHeapTest, HeapSizesRoundUpToAnOrderOfAtLeastTen) {
    struct Case {
        uint64_t request;
        int32_t order;
    };
    PoolTestHeap heap;
    for (const Case& c : {Case{1, 10}, Case{1024, 10}, Case{1025, 11}, Case{0x800000, 23}, Case{0x80000000u, 31},
                          Case{0x80000001u, -1}, Case{UINT64_MAX, -1}}) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(vxgl::effectBlockOrder(c.request), c.order);
        heap.lastSize = 0;
        // The order 31 case checks the order computation alone, which spares the test a 2 GiB
        // allocation. Refused sizes have order -1, so they do reach createEffectHeap.
        vxgl::S_EFFECT_BLOCK* root = c.order > 23 ? nullptr : vxgl::createEffectHeap(&heap, c.request);
        if (c.order < 0) {
            EXPECT_EQ(vxgl::createEffectHeap(&heap, c.request), nullptr);
            EXPECT_EQ(heap.lastSize, 0u) << "refused before asking the allocator";
            continue;
        }
        if (root == nullptr)
            continue;
        // The allocator is asked for 64 bytes more than the block itself: a request of 1025
        // becomes 2048 + 64 = 2112.
        EXPECT_EQ(heap.lastSize, (uint64_t(1) << c.order) + 64);
        EXPECT_EQ(heap.lastCategory, 9);
        EXPECT_EQ(root->order, c.order);
        EXPECT_EQ(root->splits, 0);
        EXPECT_EQ(root->flags, vxgl::S_EFFECT_BLOCK::FLAG_ROOT);
        // A fresh heap counts its whole size as free, with nothing deducted for the block's own
        // fields.
        EXPECT_EQ(root->freeBytes, 1u << c.order);
        EXPECT_EQ(root->size, 1u << c.order);
        vxgl::destroyEffectHeap(root);
    }
    EXPECT_TRUE(heap.live.empty());
    EXPECT_EQ(vxgl::createEffectHeap(nullptr, 1), nullptr);
    heap.refuse = true;
    EXPECT_EQ(vxgl::createEffectHeap(&heap, 4096), nullptr);
}

// A heap of order 10 cannot be split further, so its one allocation is the root block itself.
// freeBlock needs no heap argument, just the pointer allocateBlock returned.
TEST(EffectHeapTest, WholeRootHeadIsTheRootAndFreesBack) {
    PoolTestHeap heap;
    vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&heap, 1);
    EXPECT_EQ(vxgl::allocateBlock(root, 10), root);
    EXPECT_EQ(root->freeBytes, 0u);
    EXPECT_EQ(vxgl::allocateBlock(root, 10), nullptr);
    vxgl::freeBlock(root);
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, 1024u);
    EXPECT_FALSE(vxgl::isHeadUsed(root));
    EXPECT_TRUE(vxgl::validateHeap(root));
    vxgl::destroyEffectHeap(root);
    EXPECT_TRUE(heap.live.empty());
}

// A block split n times keeps a head of order minus n, and child i has the block's order minus i.
// The root here has order 12, so after two splits its head is 1 KiB at offset 0, child 1 is 2 KiB
// at 2048 and child 2 is 1 KiB at 1024.
TEST(EffectHeapTest, SplitsFillSmallestChildrenFirstAndMergeBack) {
    PoolTestHeap heap;
    vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&heap, 4096);
    // The first 1 KiB request splits the root twice: head 1 KiB, children of 2 KiB and 1 KiB.
    vxgl::S_EFFECT_BLOCK* a = vxgl::allocateBlock(root, 10);
    ASSERT_EQ(a, root);
    EXPECT_EQ(root->splits, 2);
    EXPECT_EQ(vxgl::childBlock(root, 1)->order, 11);
    EXPECT_EQ(vxgl::childBlock(root, 2)->order, 10);
    EXPECT_EQ(root->freeBytes, 3072u);
    EXPECT_EQ(vxgl::blockCount(root), 3u);
    // Then the 1 KiB child, then the 2 KiB child is split.
    vxgl::S_EFFECT_BLOCK* b = vxgl::allocateBlock(root, 10);
    vxgl::S_EFFECT_BLOCK* c = vxgl::allocateBlock(root, 10);
    vxgl::S_EFFECT_BLOCK* d = vxgl::allocateBlock(root, 10);
    EXPECT_EQ(offsetOf(root, b), 1024u);
    EXPECT_EQ(offsetOf(root, c), 2048u);
    EXPECT_EQ(offsetOf(root, d), 3072u);
    // d came from splitting c, so its parent is c and not the root. findRootBlock has to climb two
    // levels here.
    EXPECT_EQ(vxgl::parentBlock(d), c);
    EXPECT_EQ(vxgl::findRootBlock(d), root);
    EXPECT_EQ(root->freeBytes, 0u);
    EXPECT_EQ(vxgl::allocateBlock(root, 10), nullptr);
    EXPECT_TRUE(vxgl::validateHeap(root));

    // Freeing the 2 KiB child's head keeps its split (its child is used); freeing that child merges
    // the pair and the 2 KiB block counts whole again.
    vxgl::freeBlock(c);
    EXPECT_EQ(c->splits, 1);
    // The root's count covers nested blocks too: freeing 1 KiB inside child 1 raises it from 0 to
    // 1024.
    EXPECT_EQ(root->freeBytes, 1024u);
    vxgl::freeBlock(d);
    EXPECT_EQ(c->splits, 0);
    EXPECT_EQ(c->freeBytes, 2048u);
    EXPECT_EQ(root->freeBytes, 2048u);
    EXPECT_EQ(root->splits, 2) << "the root's head is still in use";
    EXPECT_TRUE(vxgl::validateHeap(root));
    // A 2 KiB request now fits in the merged child.
    EXPECT_EQ(vxgl::allocateBlock(root, 11), c);
    vxgl::freeBlock(c);
    vxgl::freeBlock(a);
    EXPECT_EQ(root->splits, 2) << "the last child is still in use";
    vxgl::freeBlock(b);
    // Child 2 was the last obstacle. This single free undoes both splits, because child 1 was
    // already whole and free.
    EXPECT_EQ(root->splits, 0);
    EXPECT_EQ(root->freeBytes, root->size);
    EXPECT_TRUE(vxgl::validateHeap(root));
    vxgl::destroyEffectHeap(root);
}

// Checks the free count, the heap's own validation and the held ranges after each step. The seeds
// are fixed so that a failing step can be run again.
TEST(EffectHeapTest, RandomRunsKeepTheInvariants) {
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        PoolTestHeap heap;
        vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&heap, 1u << 17);
        std::mt19937 random(seed);
        // The requested order is stored beside the pointer, because a block's order field can be
        // larger than the size handed out when the block has been split.
        std::vector<std::pair<vxgl::S_EFFECT_BLOCK*, uint32_t>> held;
        for (int step = 0; step < 600; ++step) {
            // About two steps in three allocate, so the heap tends to fill up. A null result is
            // expected then and the step merely goes on to the checks.
            if (held.empty() || random() % 3 != 0) {
                const uint32_t order = 10 + random() % 5;
                const uint32_t before = root->freeBytes;
                if (vxgl::S_EFFECT_BLOCK* block = vxgl::allocateBlock(root, order)) {
                    held.emplace_back(block, order);
                    EXPECT_EQ(root->freeBytes, before - (1u << order));
                }
            } else {
                const size_t index = random() % held.size();
                const uint32_t before = root->freeBytes;
                vxgl::freeBlock(held[index].first);
                EXPECT_EQ(root->freeBytes, before + (1u << held[index].second));
                held.erase(held.begin() + ptrdiff_t(index));
            }
            ASSERT_TRUE(vxgl::validateHeap(root)) << step;
            // Held ranges lie inside the heap and never overlap.
            std::vector<std::pair<uint64_t, uint64_t>> ranges;
            for (const auto& [block, order] : held)
                ranges.emplace_back(offsetOf(root, block), offsetOf(root, block) + (uint64_t(1) << order));
            // Once sorted by start, comparing neighbours is enough to rule out any overlap. Ends
            // are exclusive, so ranges 0 to 1024 and 1024 to 2048 may touch.
            std::sort(ranges.begin(), ranges.end());
            for (size_t i = 0; i < ranges.size(); ++i) {
                ASSERT_LE(ranges[i].second, root->size);
                if (i > 0) {
                    ASSERT_LE(ranges[i - 1].second, ranges[i].first);
                }
            }
        }
        // Releasing in shuffled order shows that full merging back to one root block does not
        // depend on the order of the frees.
        std::shuffle(held.begin(), held.end(), random);
        for (const auto& entry : held)
            vxgl::freeBlock(entry.first);
        EXPECT_EQ(root->splits, 0);
        EXPECT_EQ(root->freeBytes, root->size);
        EXPECT_TRUE(vxgl::validateHeap(root));
        vxgl::destroyEffectHeap(root);
        EXPECT_TRUE(heap.live.empty());
    }
}

TEST(EffectHeapTest, ValidationFindsCorruptedFields) {
    struct Case {
        const char* name;
        void (*corrupt)(vxgl::S_EFFECT_BLOCK* root);
    };
    // Each entry breaks one rule of a 4 KiB heap whose 1 KiB head is in use. For example, child 2
    // has order 10, so one split would leave it a head of order 9, and child 1 has order 11, so
    // 8192 bytes exceed its 2048.
    const Case cases[] = {
        {"child free field", [](vxgl::S_EFFECT_BLOCK* root) { vxgl::childBlock(root, 1)->freeBytes -= 16; }},
        {"root free field", [](vxgl::S_EFFECT_BLOCK* root) { root->freeBytes += 1024; }},
        {"order below ten", [](vxgl::S_EFFECT_BLOCK* root) { vxgl::childBlock(root, 2)->order = 9; }},
        {"too many splits", [](vxgl::S_EFFECT_BLOCK* root) { vxgl::childBlock(root, 2)->splits = 1; }},
        {"size above the order", [](vxgl::S_EFFECT_BLOCK* root) { vxgl::childBlock(root, 1)->size = 1u << 13; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoolTestHeap heap;
        vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&heap, 4096);
        ASSERT_NE(vxgl::allocateBlock(root, 10), nullptr);
        // The heap must pass before the damage, otherwise the failure below would prove nothing
        // about the corrupted field.
        ASSERT_TRUE(vxgl::validateHeap(root));
        c.corrupt(root);
        EXPECT_FALSE(vxgl::validateHeap(root));
        vxgl::destroyEffectHeap(root);
    }
}

// Nodes are 64 bytes apart. The pool tests read single head and tail bytes back to see that the
// template was copied into each node.
constexpr vxgl::S_EFFECT_NODE_TEMPLATE kNodeType = {64, {1, 2, 3, 4, 5, 6, 9, 0}, {11, 12, 13, 14, 15, 16, 17, 18}};

TEST(EffectHeapTest, StandalonePoolFormatsAndReleasesItself) {
    PoolTestHeap heap;
    EXPECT_EQ(vxgl::createPoolBlock(nullptr, kNodeType, 4), nullptr);
    EXPECT_EQ(vxgl::createPoolBlock(&heap, kNodeType, 0), nullptr);
    // 0x10000 is one more than a sixteen-bit count can hold.
    EXPECT_EQ(vxgl::createPoolBlock(&heap, kNodeType, 0x10000), nullptr);
    EXPECT_TRUE(heap.live.empty());

    vxgl::S_EFFECT_POOL* pool = vxgl::createPoolBlock(&heap, kNodeType, 5);
    ASSERT_NE(pool, nullptr);
    // Five nodes take 320 bytes, so the request is 432. The block's size is 368, which is 64 less,
    // and its first 48 bytes come before the first node.
    EXPECT_EQ(heap.lastSize, 5u * 64 + 112);
    EXPECT_EQ(pool->block.order, 10);
    EXPECT_EQ(pool->block.flags, 7);
    EXPECT_EQ(pool->block.size, 5u * 64 + 48);
    EXPECT_EQ(pool->nodeCount, 5);
    EXPECT_EQ(pool->usedCount, 0);
    // Nodes carry the template bytes, free state, and a list in address order.
    const vxgl::S_EFFECT_NODE* node = pool->freeList;
    // Follows the list and the addresses together: node 2 must sit at 48 + 128 = 176. The null
    // check after the loop proves that the list ends at five.
    for (int i = 0; i < 5; ++i, node = node->next) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(node), reinterpret_cast<uint8_t*>(pool) + 48 + 64 * i);
        EXPECT_EQ(node->head[2], 3);
        EXPECT_EQ(node->tail[7], 18);
        EXPECT_EQ(node->state, 0);
    }
    EXPECT_EQ(node, nullptr);
    vxgl::freeBlock(&pool->block);
    EXPECT_TRUE(heap.live.empty());
}

TEST(EffectHeapTest, NodesAreTakenUntilEveryPoolIsFull) {
    PoolTestHeap heap;
    vxgl::S_EFFECT_POOL* first = vxgl::createPoolBlock(&heap, kNodeType, 2);
    vxgl::S_EFFECT_POOL* second = vxgl::createPoolBlock(&heap, kNodeType, 1);
    // The chain is linked by hand in both directions. takeNode starts at the pool it is given and
    // moves on to the next one when that pool is full.
    first->next = second;
    second->previous = first;
    std::vector<vxgl::S_EFFECT_NODE_TAKEN> taken;
    for (int i = 0; i < 3; ++i) {
        // The result names the owning pool as well as the node, and releaseNode has to be given
        // that same pool.
        taken.push_back(vxgl::takeNode(first));
        ASSERT_NE(taken.back().node, nullptr);
        EXPECT_EQ(taken.back().node->state, 7);
    }
    EXPECT_EQ(taken[0].pool, first);
    EXPECT_EQ(taken[1].pool, first);
    EXPECT_EQ(taken[2].pool, second);
    EXPECT_EQ(first->usedList, taken[1].node) << "newest in front";
    EXPECT_EQ(vxgl::takeNode(first).node, nullptr);

    // Releasing the head of the used list moves the head to its successor.
    vxgl::releaseNode(first, taken[1].node);
    EXPECT_EQ(first->usedList, taken[0].node);
    EXPECT_EQ(taken[0].node->previous, nullptr);
    EXPECT_EQ(taken[1].node->state, 0);
    EXPECT_EQ(first->freeList, taken[1].node);
    EXPECT_EQ(first->usedCount, 1);
    // A released node goes to the front of the free list, so the next take returns it. This also
    // puts both nodes of the first pool back in use before the reset.
    EXPECT_EQ(vxgl::takeNode(first).node, taken[1].node);

    vxgl::resetPoolChain(first, kNodeType.nodeSize);
    EXPECT_EQ(first->usedCount, 0);
    EXPECT_EQ(first->usedList, nullptr);
    // The reset frees the nodes without a releaseNode call for each, and the free list starts at
    // the pool's first node again.
    EXPECT_EQ(first->freeList, taken[0].node);
    vxgl::freeBlockChain(first);
    EXPECT_TRUE(heap.live.empty());
}

TEST(EffectHeapTest, PoolInAHeapBlockFillsItsHead) {
    PoolTestHeap heap;
    vxgl::S_EFFECT_BLOCK* root = vxgl::createEffectHeap(&heap, 8192);
    // The pool header begins with the block's fields, so one address serves as both. Pool code
    // must leave those fields alone, or the heap's walk would break.
    auto* pool = reinterpret_cast<vxgl::S_EFFECT_POOL*>(vxgl::allocateBlock(root, 11));
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(vxgl::formatPoolInBlock(pool, kNodeType));
    // Capacity follows the 2 KiB head and not the order field: 2000 / 64 gives 31 nodes. Using
    // order 13 would give 127 nodes and run over the children.
    EXPECT_EQ(pool->nodeCount, (2048 - 48) / 64);
    EXPECT_EQ(pool->block.order, 13) << "the pool header starts with the block it lives in";
    // Formatting and using the pool leave the block fields the heap walks intact.
    const vxgl::S_EFFECT_BLOCK before = pool->block;
    ASSERT_NE(vxgl::takeNode(pool).node, nullptr);
    EXPECT_EQ(std::memcmp(&before, &pool->block, sizeof before), 0);
    EXPECT_TRUE(vxgl::validateHeap(root));
    vxgl::S_EFFECT_BLOCK* child = vxgl::allocateBlock(root, 10);
    ASSERT_NE(child, nullptr) << "a child past the pool's head is still carved";
    EXPECT_TRUE(vxgl::validateHeap(root));
    vxgl::freeBlock(child);
    // For a pool inside a heap this returns the block to the heap and leaves the root allocated,
    // so destroyEffectHeap is still needed.
    vxgl::freeBlockChain(pool);
    EXPECT_EQ(root->freeBytes, root->size);
    EXPECT_EQ(root->splits, 0);
    vxgl::destroyEffectHeap(root);
    EXPECT_TRUE(heap.live.empty());
}

// Pools are sorted by falling usedCount, but a first pool flagged FLAG_RELEASE_WITH_ROOT stays in
// front: 1, 3, 2, 5 becomes 1, 5, 3, 2.
TEST(EffectHeapTest, SortingPutsFullerPoolsFirst) {
    struct Case {
        std::vector<int> used;
        bool pinnedFirst;
        std::vector<int> sorted;
    };
    const Case cases[] = {
        {{1, 3, 2, 5}, false, {5, 3, 2, 1}},
        {{1, 3, 2, 5}, true, {1, 5, 3, 2}},
        {{2, 2, 2}, false, {2, 2, 2}},
        {{4}, false, {4}},
        {{0, 1, 1, 0}, false, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The vector gets its final size at once, because the pools point at each other and a
        // reallocation would leave those links dangling.
        std::vector<vxgl::S_EFFECT_POOL> pools(c.used.size());
        for (size_t i = 0; i < pools.size(); ++i) {
            std::memset(&pools[i], 0, sizeof(pools[i]));
            pools[i].usedCount = uint16_t(c.used[i]);
            pools[i].previous = i > 0 ? &pools[i - 1] : nullptr;
            pools[i].next = i + 1 < pools.size() ? &pools[i + 1] : nullptr;
        }
        if (c.pinnedFirst)
            pools[0].block.flags = vxgl::S_EFFECT_BLOCK::FLAG_RELEASE_WITH_ROOT;
        // The returned head must be used from here on, since the pool passed in may have moved
        // back in the chain.
        vxgl::S_EFFECT_POOL* head = vxgl::sortPoolChain(&pools[0]);
        std::vector<int> order;
        std::vector<const vxgl::S_EFFECT_POOL*> seen;
        for (const vxgl::S_EFFECT_POOL* p = head; p != nullptr; p = p->next) {
            order.push_back(p->usedCount);
            // Checks the backward links against the forward walk, including a null previous at the
            // new head.
            EXPECT_EQ(p->previous, seen.empty() ? nullptr : seen.back());
            seen.push_back(p);
        }
        EXPECT_EQ(order, c.sorted);
        // Equal counts keep their chain order.
        if (c.used == std::vector<int>{0, 1, 1, 0}) {
            // Counts alone cannot show whether equal pools were swapped, so the addresses are
            // compared.
            EXPECT_EQ(seen[0], &pools[1]);
            EXPECT_EQ(seen[1], &pools[2]);
        }
    }
}

} // namespace
