// The per-thread caches in front of a locked heap, seen through the engine's locking wrapper:
// what a resting block counts as, thread ends, blocks freed on another thread, failures, and
// resets of the heap while threads still hold cached blocks.
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/SafeMemoryAllocator.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

using namespace vxgl;

namespace {

const S_ALLOC_TAG kCacheTestTag{47, 1, nullptr};

// Counts the failure callback's calls for one test and restores the previous callback.
struct CountingFailures : ICMemoryAllocatorCallBack {
    CountingFailures() : previous(setAllocatorFailureCallback(nullptr, true)) { setAllocatorFailureCallback(this, false); }
    ~CountingFailures() override { setAllocatorFailureCallback(previous, false); }
    void onAllocateFailed(uint64_t, const S_ALLOC_TAG&, IMemoryAllocator*) override { ++plain; }
    void onAllocateAlignedFailed(uint64_t, uint64_t, const S_ALLOC_TAG&) override { ++aligned; }
    ICMemoryAllocatorCallBack* previous;
    int plain = 0;
    int aligned = 0;
};

class CachedHeap : public ::testing::Test {
protected:
    CachedHeap() : m_memory(kBytes) {
        platform::InitializeCriticalSection(&m_section);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
    }
    ~CachedHeap() override {
        m_heap.makeUninitialised();
        platform::DeleteCriticalSection(&m_section);
    }
    CMemoryAllocator& base() { return *static_cast<CMemoryAllocator*>(m_heap.getBaseAllocator()); }

    // A thread's cache holds at most 1/128 of the heap: 8 KiB here.
    static constexpr size_t kBytes = 1 << 20;
    platform::CRITICAL_SECTION m_section;
    std::vector<unsigned char> m_memory;
    CSafeMemoryAllocator m_heap{&m_section};
};

TEST_F(CachedHeap, ARestingBlockIsFreeToCallersButStillTakenInTheHeap) {
    void* a = m_heap.allocate(100, kCacheTestTag);
    void* b = m_heap.allocate(100, kCacheTestTag);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    m_heap.free(a);
    EXPECT_EQ(m_heap.getUsedSize(), 112u);
    EXPECT_EQ(m_heap.getUsedBlockCount(), 1);
    EXPECT_EQ(m_heap.getUsedSizeOfCategory(47), 112u) << "the resting block left its category";
    EXPECT_EQ(m_heap.getUsedSizeOfCategory(ALLOC_CATEGORY_THREAD_CACHE), 0u);
    EXPECT_EQ(base().getUsedBlockCount(), 2) << "the heap underneath still holds it for this thread";

    // A second free of a resting block is ignored, as the heap ignores a second free.
    m_heap.free(a);
    EXPECT_EQ(m_heap.getUsedBlockCount(), 1);

    // The same payload size takes it back, with the new tag.
    const S_ALLOC_TAG retag{7, 99, nullptr};
    void* again = m_heap.allocate(97, retag);
    EXPECT_EQ(again, a);
    EXPECT_EQ(m_heap.getAllocTag(again)->category, 7);
    EXPECT_EQ(m_heap.getAllocTag(again)->line, 99);
    void* fresh = m_heap.allocate(100, kCacheTestTag);
    EXPECT_NE(fresh, a) << "the block was cached once, not twice";
    EXPECT_EQ(m_heap.getUsedBlockCount(), 3);
    EXPECT_EQ(base().getUsedBlockCount(), 3);

    for (void* block : {again, b, fresh})
        m_heap.free(block);
    EXPECT_EQ(m_heap.getUsedSize(), 0u);
    EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
}

TEST_F(CachedHeap, AThreadsCacheGoesBackIntoTheHeapWhenTheThreadEnds) {
    int64_t restingInside = 0;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.push_back(m_heap.allocate(16 + 16 * (i % 5), kCacheTestTag));
        for (void* block : blocks)
            m_heap.free(block);
        restingInside = base().getUsedBlockCount() - m_heap.getUsedBlockCount();
    });
    worker.join();
    EXPECT_GT(restingInside, 0) << "the blocks rested in the worker's cache while it ran";
    EXPECT_EQ(base().getUsedBlockCount(), 0);
    EXPECT_EQ(base().validate(), 0);
    EXPECT_TRUE(base().lastValidationPassed());
}

TEST_F(CachedHeap, BlocksFreedOnAnotherThreadServeThatThread) {
    std::vector<void*> taken;
    for (int i = 0; i < 16; ++i) {
        taken.push_back(m_heap.allocate(64, kCacheTestTag));
        static_cast<unsigned char*>(taken.back())[63] = 0x5A;
    }
    std::set<void*> reused;
    std::thread worker([&] {
        for (void* block : taken) {
            EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0x5A);
            m_heap.free(block);
        }
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
        for (size_t i = 0; i < taken.size(); ++i)
            reused.insert(m_heap.allocate(60, kCacheTestTag));
        for (void* block : reused)
            m_heap.free(block);
    });
    worker.join();
    EXPECT_EQ(reused, std::set<void*>(taken.begin(), taken.end()));
    EXPECT_EQ(base().getUsedBlockCount(), 0);
    EXPECT_EQ(m_heap.getUsedSize(), 0u);
}

TEST_F(CachedHeap, ARequestGivesTheCallersCacheBackBeforeItFails) {
    CountingFailures failures;
    std::vector<void*> blocks;
    while (void* block = m_heap.allocate(16, kCacheTestTag))
        blocks.push_back(block);
    ASSERT_EQ(failures.plain, 1) << "the heap is full";
    // Eight neighbours rest in this thread's cache; merged back they hold 200 bytes.
    for (size_t i = 100; i < 108; ++i)
        m_heap.free(blocks[i]);
    void* large = m_heap.allocate(200, kCacheTestTag);
    EXPECT_NE(large, nullptr);
    EXPECT_EQ(failures.plain, 1) << "served after the cache went back, nothing reported";
    EXPECT_EQ(m_heap.allocateAligned(200, 64, kCacheTestTag), nullptr);
    EXPECT_EQ(failures.plain, 1);
    EXPECT_EQ(failures.aligned, 1) << "a real failure is reported once";
    EXPECT_EQ(m_heap.allocateAligned(300, 16, kCacheTestTag), nullptr);
    EXPECT_EQ(failures.plain, 2) << "an alignment the heap covers fails as a plain allocation too";
    EXPECT_EQ(failures.aligned, 2);
    m_heap.free(large);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i < 100 || i >= 108)
            m_heap.free(blocks[i]);
    EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
}

TEST_F(CachedHeap, ResettingTheHeapDropsTheCachesOfThreadsStillRunning) {
    std::latch cached(1);
    std::latch reset(1);
    int64_t heldAfter = -1;
    int64_t baseAfter = -1;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 20; ++i)
            blocks.push_back(m_heap.allocate(48, kCacheTestTag));
        for (void* block : blocks)
            m_heap.free(block);
        cached.count_down();
        reset.wait();
        // Blocks cached before the reset are free in the new set-up: none may come back.
        std::vector<void*> after;
        for (int i = 0; i < 20; ++i)
            after.push_back(m_heap.allocate(48, kCacheTestTag));
        heldAfter = m_heap.getUsedBlockCount();
        baseAfter = base().getUsedBlockCount();
        for (void* block : after)
            m_heap.free(block);
    });
    cached.wait();
    m_heap.freeAll();
    reset.count_down();
    worker.join();
    EXPECT_EQ(heldAfter, 20);
    EXPECT_EQ(baseAfter, 20);
    EXPECT_EQ(base().validate(), 0);
    EXPECT_TRUE(base().lastValidationPassed());

    // The same over memory given anew, and over a heap that was made uninitialised.
    std::vector<unsigned char> other(kBytes);
    void* block = m_heap.allocate(48, kCacheTestTag);
    m_heap.free(block);
    m_heap.init(other.data(), other.size(), 4, 4, 16);
    void* fresh = m_heap.allocate(48, kCacheTestTag);
    EXPECT_GE(static_cast<unsigned char*>(fresh), other.data());
    EXPECT_LT(static_cast<unsigned char*>(fresh), other.data() + other.size());
    m_heap.free(fresh);
    m_heap.makeUninitialised();
    EXPECT_EQ(m_heap.allocate(48, kCacheTestTag), nullptr);
    EXPECT_EQ(m_heap.getUsedBlockCount(), -1);
}

} // namespace
