// The per-thread caches in front of a locked heap, seen through the engine's locking wrapper:
// what a resting block counts as, thread ends, blocks freed on another thread, failures (also
// where only another running thread's resting blocks make room), and resets of the heap while
// threads still hold cached blocks.
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/SafeMemoryAllocator.h"

#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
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

// A thread that parks with blocks resting in its cache of the heap until it is let go.
class ParkedThread {
public:
    template <class Work>
    explicit ParkedThread(Work work) : m_thread([this, work] {
        work();
        m_parked.count_down();
        m_release.wait();
    }) {
        m_parked.wait();
    }
    ~ParkedThread() { join(); }
    void join() {
        if (m_thread.joinable()) {
            m_release.count_down();
            m_thread.join();
        }
    }

private:
    std::latch m_parked{1};
    std::latch m_release{1};
    std::thread m_thread;
};

// A thread's cache rests at most 1/128 of the heap, and less when many threads share the heap:
// all caches together 1/16 of it.
TEST_F(CachedHeap, AThreadsCacheRestsItsShareOfTheHeap) {
    auto restedByANewThread = [this] {
        uint64_t rested = 0;
        std::thread thread([&] {
            const uint64_t before = base().getUsedSize() - m_heap.getUsedSize();
            std::vector<void*> blocks;
            for (int i = 0; i < 100; ++i)
                blocks.push_back(m_heap.allocate(16 * (1 + i % 50), kCacheTestTag));
            for (void* block : blocks)
                m_heap.free(block);
            rested = base().getUsedSize() - m_heap.getUsedSize() - before;
        });
        thread.join();
        return rested;
    };
    const uint64_t alone = restedByANewThread();
    EXPECT_LE(alone, kBytes / 128);
    EXPECT_GT(alone, kBytes / 256) << "the cache fills up to its share";

    std::vector<std::unique_ptr<ParkedThread>> others;
    for (int i = 0; i < 16; ++i)
        others.push_back(std::make_unique<ParkedThread>([this] { m_heap.free(m_heap.allocate(16, kCacheTestTag)); }));
    EXPECT_LE(restedByANewThread(), kBytes / 16 / 17) << "17 caches share 1/16 of the heap";
}

// The heap is filled with 16-byte blocks; ten neighbours among them are freed on another thread,
// which keeps them in its cache and goes on running. Only those ten merged (10 x 48 - 32 = 448
// bytes) can serve each request below, and only once the other thread's cache is given back.
class FullHeapWithRoomInAnotherCache : public CachedHeap {
protected:
    void fill() {
        while (void* block = m_heap.allocate(16, kCacheTestTag))
            m_blocks.push_back(block);
        ASSERT_GT(m_blocks.size(), 200u);
        m_resting = std::make_unique<ParkedThread>([this] {
            for (size_t i = 100; i < 110; ++i)
                m_heap.free(m_blocks[i]);
        });
        ASSERT_EQ(m_heap.getUsedBlockCount(), int64_t(m_blocks.size()) - 10);
        ASSERT_EQ(base().getUsedBlockCount(), int64_t(m_blocks.size())) << "the ten rest in the other cache";
    }
    void empty() {
        m_resting.reset();
        for (size_t i = 0; i < m_blocks.size(); ++i)
            if (i < 100 || i >= 110)
                m_heap.free(m_blocks[i]);
        m_blocks.clear();
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
        // Reading the largest free size gives this thread's cache back too.
        EXPECT_EQ(m_heap.getLargestFreeSize(), base().getTotalSize() - base().headerSize());
        EXPECT_EQ(base().getUsedBlockCount(), 0);
        EXPECT_EQ(base().validate(), 0);
        EXPECT_TRUE(base().lastValidationPassed());
    }

    std::vector<void*> m_blocks;
    std::unique_ptr<ParkedThread> m_resting;
};

TEST_F(FullHeapWithRoomInAnotherCache, RequestsTakeTheOtherCacheBackBeforeTheyFail) {
    struct Case {
        const char* name;
        std::function<void*(CSafeMemoryAllocator&, void* held)> request;
        bool takesHeld = false;
    };
    const Case cases[] = {
        {"allocate", [](CSafeMemoryAllocator& heap, void*) { return heap.allocate(400, kCacheTestTag); }},
        {"allocateZero", [](CSafeMemoryAllocator& heap, void*) { return heap.allocateZero(400, kCacheTestTag); }},
        {"allocateAligned",
         [](CSafeMemoryAllocator& heap, void*) { return heap.allocateAligned(256, 128, kCacheTestTag); }},
        // The held block sits right before the ten: it grows into them or moves there.
        {"reallocate",
         [](CSafeMemoryAllocator& heap, void* held) { return heap.reallocate(held, 400, kCacheTestTag); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFailures failures;
        fill();
        ASSERT_EQ(failures.plain, 1) << "the heap is full";
        void* served = c.request(m_heap, m_blocks[99]);
        EXPECT_NE(served, nullptr);
        EXPECT_EQ(failures.plain, 1) << "served, nothing reported";
        EXPECT_EQ(failures.aligned, 0);
        if (served != nullptr && c.takesHeld)
            m_blocks[99] = nullptr; // the old block is the served one or free now
        m_heap.free(served);
        empty();
    }
}

TEST_F(FullHeapWithRoomInAnotherCache, TheLargestFreeSizeCountsRestingBlocksAsFree) {
    fill();
    EXPECT_GE(m_heap.getLargestFreeSize(), 448u);
    EXPECT_EQ(base().getUsedBlockCount(), m_heap.getUsedBlockCount()) << "the other cache went back to tell it";
    empty();
}

TEST_F(FullHeapWithRoomInAnotherCache, APeakResetStartsFromWhatCallersHold) {
    fill();
    const int64_t held = int64_t(m_heap.getUsedSize());
    EXPECT_GT(m_heap.getPeakUsedSize(), held) << "the peak was reached with the ten in use";
    EXPECT_EQ(m_heap.resetPeakUsedSize(), held);
    EXPECT_EQ(m_heap.getPeakUsedSize(), held);
    empty();
}

TEST_F(FullHeapWithRoomInAnotherCache, ARequestTooLargeEvenWithTheCachesBackIsReportedOnce) {
    CountingFailures failures;
    fill();
    EXPECT_EQ(m_heap.allocate(1000, kCacheTestTag), nullptr);
    EXPECT_EQ(m_heap.allocateAligned(1000, 128, kCacheTestTag), nullptr);
    EXPECT_EQ(failures.plain, 2);
    EXPECT_EQ(failures.aligned, 1);
    empty();
}

// What the wrapper reports while blocks rest in the caches of running threads is what the heap
// underneath reports once every cache has gone back and only the callers' blocks are taken.
TEST_F(CachedHeap, FiguresWithBlocksRestingEqualTheHeapsOnceTheCachesAreBack) {
    constexpr int16_t kCategories[] = {3, 7, 47};
    std::vector<void*> kept[2];
    std::vector<std::unique_ptr<ParkedThread>> workers;
    for (int t = 0; t < 2; ++t)
        workers.push_back(std::make_unique<ParkedThread>([&, t] {
            std::vector<void*> live;
            for (int i = 0; i < 600; ++i) {
                const S_ALLOC_TAG tag{kCategories[(i + t) % 3], int16_t(i), nullptr};
                live.push_back(m_heap.allocate(16 + uint32_t(i * 53 + t * 17) % 700, tag));
                if (i % 3 != 0) {
                    m_heap.free(live[size_t(i * 7) % live.size()]);
                    live[size_t(i * 7) % live.size()] = nullptr;
                }
            }
            for (void* block : live)
                if (block != nullptr)
                    kept[t].push_back(block);
        }));
    const uint64_t used = m_heap.getUsedSize();
    const int64_t blocks = m_heap.getUsedBlockCount();
    uint64_t byCategory[3];
    for (int c = 0; c < 3; ++c)
        byCategory[c] = m_heap.getUsedSizeOfCategory(kCategories[c]);
    EXPECT_EQ(m_heap.getUsedSizeOfCategory(ALLOC_CATEGORY_THREAD_CACHE), 0u);
    EXPECT_GT(base().getUsedBlockCount(), blocks) << "blocks rest in the workers' caches";
    EXPECT_EQ(blocks, int64_t(kept[0].size() + kept[1].size()));

    workers.clear();
    EXPECT_EQ(base().getUsedSize(), used);
    EXPECT_EQ(base().getUsedBlockCount(), blocks);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(base().getUsedSizeOfCategory(kCategories[c]), byCategory[c]) << "category " << kCategories[c];
    EXPECT_EQ(base().getUsedSizeOfCategory(ALLOC_CATEGORY_THREAD_CACHE), 0u);
    for (auto& list : kept)
        for (void* block : list)
            m_heap.free(block);
    EXPECT_EQ(m_heap.getUsedSize(), 0u);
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
