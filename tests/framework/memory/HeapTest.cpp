/*
 * Tests the framework's heaps from single allocations up to shut-down. Most tests run on a fixture
 * that sets up a small set of heaps, fetch one by kind and compare its used sizes and block counts
 * before and after an action. Threads keep freed blocks in caches of their own, so a heap's count
 * leaves those out while its base allocator still counts them, and the threaded tests rely on that
 * difference. The failure callback, the log writer and the recording switch are process-wide, so
 * small guard objects put them back when a test ends. The last test builds the system and the
 * heaps by hand, because it has to watch the shut-down itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HeapTestSupport.h"
#include "ambrix/core/FrameworkDX11.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "platform/system/Debug.h"
#include "vxgl/system/Log.h"

using namespace ambrix;
using testsupport::kSmallHeapSizes;
using testsupport::SmallFrameworkHeaps;

namespace {

// Shared by most allocations here, so the used size of this one category can be checked on its
// own.
const vxgl::S_ALLOC_TAG kObjectTag{vxgl::ALLOC_CATEGORY_OBJECT};

class FrameworkHeaps : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the heaps
    // without checking them again.
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }
    SmallFrameworkHeaps m_heaps;
};

// Installs the framework's failure callback for one test and restores the previous one.
struct InstalledFailureCallback {
    // The first call serves to fetch the callback in place, since the setter hands back the one it
    // replaces. The body then installs the framework's own.
    InstalledFailureCallback() : previous(vxgl::setAllocatorFailureCallback(nullptr, true)) {
        vxgl::setAllocatorFailureCallback(&MemoryAllocatorCallBack::instance(), false);
    }
    ~InstalledFailureCallback() {
        vxgl::setAllocatorFailureCallback(previous, false);
        // The tests share one callback instance. A test that ends early while recording is off
        // would otherwise silence the tests after it.
        MemoryAllocatorCallBack::setRecording(true);
    }
    vxgl::ICMemoryAllocatorCallBack* previous;
};

} // namespace

TEST_F(FrameworkHeaps, EveryKindHasItsHeapWithItsOwnMemory) {
    for (int kind = 0; kind < HEAP_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kHeapInfo[kind].shortName);
        vxgl::IMemoryAllocator* heap = getHeapByKind(kind);
        ASSERT_NE(heap, nullptr);
        EXPECT_TRUE(heap->isThreadSafe());
        void* block = allocateMemory(40, heap, kObjectTag);
        ASSERT_NE(block, nullptr);
        // Plain allocations are aligned to 16 bytes without asking for it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(heap->getAllocTag(block)->category, vxgl::ALLOC_CATEGORY_OBJECT);
        // The used size counts the payload rounded up to 16, so 40 becomes 48, and no bookkeeping
        // is added to it.
        EXPECT_EQ(heap->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), 48u);
        freeMemory(block, heap);
        EXPECT_EQ(heap->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), 0u);
    }
    EXPECT_EQ(getHeapByKind(-1), nullptr);
    EXPECT_EQ(getHeapByKind(HEAP_KIND_COUNT), nullptr);
    // An invalid kind answers -1, which keeps it apart from a valid heap that holds 0 blocks.
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_COUNT), -1);
}

TEST_F(FrameworkHeaps, UserAndSystemShareOneBlockUserFirst) {
#if defined(NERITH_SYSTEM_HEAPS)
    GTEST_SKIP() << "system-served heaps take no blocks";
#endif
    auto* user = static_cast<AXHeap*>(getHeapByKind(HEAP_KIND_USER));
    auto* system = static_cast<AXHeap*>(getHeapByKind(HEAP_KIND_SYSTEM));
    // The System heap starts at the byte where the User heap ends, so the two sizes and their
    // order fix the layout of the shared block.
    EXPECT_EQ(static_cast<uint8_t*>(user->getMemory()) + kSmallHeapSizes.user, system->getMemory());
    EXPECT_EQ(user->getMemorySize(), kSmallHeapSizes.user);
    EXPECT_EQ(getDefaultHeap(), user);
    void* block = allocateMemory(8, user, kObjectTag);
    EXPECT_TRUE(isInDefaultHeap(block));
    freeMemory(block, user);
}

TEST_F(FrameworkHeaps, CheckPointsMeasureWhatAHeapGainedSincePush) {
    vxgl::IMemoryAllocator* user = getHeapByKind(HEAP_KIND_USER);

    ASSERT_TRUE(pushHeapCheckPoint(HEAP_KIND_USER));
    void* a = allocateMemory(100, user, kObjectTag);
    void* b = allocateMemory(30, user, kObjectTag);
    // Freed before the pop, the 30-byte block cancels out and only the first block's 112 bytes
    // remain.
    freeMemory(b, user);
    EXPECT_EQ(popHeapCheckPoint(), 112) << "the 100-byte block's payload rounded to 16";

    ASSERT_TRUE(pushHeapCheckPoint(HEAP_KIND_USER));
    freeMemory(a, user);
    // The result is signed: the block was taken before this push and freed after it, so the heap
    // shrank by 112.
    EXPECT_EQ(popHeapCheckPoint(), -112);

    // Nesting is bounded; beyond it nothing is recorded.
    for (int i = 0; i < kHeapCheckPointDepth; ++i)
        ASSERT_TRUE(pushHeapCheckPoint(HEAP_KIND_SOUND));
    // A refused push leaves no entry, so callers must pop only after a push that returned true.
    // Here that is kHeapCheckPointDepth pops.
    EXPECT_FALSE(pushHeapCheckPoint(HEAP_KIND_SOUND));
    for (int i = 0; i < kHeapCheckPointDepth; ++i)
        EXPECT_EQ(popHeapCheckPoint(), 0);
    // An empty stack gives the same 0 as a heap that gained nothing, so the result cannot reveal
    // an unmatched pop.
    EXPECT_EQ(popHeapCheckPoint(), 0) << "popping an empty stack answers 0";
    // The stack is empty again at this point, so the refusal comes from the invalid kind and not
    // from the depth.
    EXPECT_FALSE(pushHeapCheckPoint(42));
}

TEST_F(FrameworkHeaps, FailureCallbackRecordsTheLastFailureUnlessExcluded) {
    InstalledFailureCallback installed;
    MemoryAllocatorCallBack& callback = MemoryAllocatorCallBack::instance();
    vxgl::IMemoryAllocator* sound = getHeapByKind(HEAP_KIND_SOUND);
    // 64 MiB is more than the small Sound heap can serve. Later requests add 16, 32 or 48 bytes,
    // so the recorded size tells which failure was stored last.
    const uint64_t tooLarge = 64ull << 20;

    const vxgl::S_ALLOC_TAG tag{vxgl::ALLOC_CATEGORY_RAW, 321};
    EXPECT_EQ(allocateMemory(tooLarge, sound, tag), nullptr);
    EXPECT_EQ(callback.lastFailure().size, tooLarge);
    EXPECT_EQ(callback.lastFailure().tag.line, 321);

    // Screen-layout readers' failures are not recorded.
    EXPECT_EQ(allocateMemory(tooLarge + 16, sound, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_LAYOUT_READER}), nullptr);
    // Had the excluded failure been recorded, the size would be 16 bytes larger.
    EXPECT_EQ(callback.lastFailure().size, tooLarge);

    // Aligned failures also break into the debugger (counted when none is attached).
    const uint64_t breaks = platform::debugBreakCount();
    EXPECT_EQ(allocateMemoryAligned(tooLarge + 32, 256, sound, tag), nullptr);
    EXPECT_EQ(callback.lastFailure().size, tooLarge + 32);
    EXPECT_EQ(callback.lastFailure().alignment, 256u);
    // Breaks are counted only without a debugger, so the count proves nothing when one is
    // attached.
    if (!platform::IsDebuggerPresent()) {
        EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
    }

    // While recording is off (the game probing free memory) nothing is recorded or signalled.
    MemoryAllocatorCallBack::setRecording(false);
    EXPECT_EQ(allocateMemoryAligned(tooLarge + 48, 256, sound, tag), nullptr);
    // Still the size of the failure before recording went off; this request was 16 bytes larger.
    EXPECT_EQ(callback.lastFailure().size, tooLarge + 32);
    if (!platform::IsDebuggerPresent()) {
        EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
    }

    // A failed reallocation keeps the old block valid and records the pointer.
    MemoryAllocatorCallBack::setRecording(true);
    void* block = allocateMemory(64, sound, tag);
    // As with realloc, null means that the old block is still the caller's, with its 64 bytes, and
    // has to be freed as usual.
    EXPECT_EQ(sound->reallocate(block, tooLarge, tag), nullptr);
    EXPECT_EQ(callback.lastFailure().pointer, block);
    EXPECT_EQ(sound->getBlockSize(block), 64u);
    freeMemory(block, sound);
}

TEST_F(FrameworkHeaps, FreeHeapMemoryLeavesHeapsWithoutMemoryButKeepsTheDefaultRecord) {
    vxgl::IMemoryAllocator* userBefore = getDefaultHeap();
    freeHeapMemory();
    for (int kind = HEAP_KIND_VXGL_SYSTEM; kind < HEAP_KIND_COUNT; ++kind) {
        auto* heap = static_cast<AXHeap*>(getHeapByKind(kind));
        EXPECT_EQ(heap->getMemory(), nullptr);
        // -1 means that the heap has no memory at all, unlike 0 for one that is merely empty. The
        // heap objects outlive their memory, so pointers to them can still be asked.
        EXPECT_EQ(heap->getUsedBlockCount(), -1);
        EXPECT_EQ(allocateMemory(16, heap, kObjectTag), nullptr);
    }
    EXPECT_EQ(getDefaultHeap(), userBefore);
    // Puts memory back under the same heap objects, so that the fixture's teardown finds the state
    // it set up.
    allocateHeapMemory(kSmallHeapSizes); // the fixture frees it again
}

TEST(FrameworkHeapObject, WithoutABlockEveryAllocationFails) {
    AXHeap heap;
    // A null block of size 0 is accepted as a valid state: allocations then answer null instead of
    // touching memory.
    heap.setMemory(nullptr, 0, 16);
    EXPECT_EQ(heap.allocate(16, kObjectTag), nullptr);
    EXPECT_EQ(heap.getUsedBlockCount(), -1);
}

TEST_F(FrameworkHeaps, HeapsServeManyThreadsAtOnce) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
    // The workers report through an atomic counter, and the main thread checks it once they have
    // all ended.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t*> live;
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 16 to 215 and differ between threads: for i = 1 and t = 2 it is
                // 16 + 59 = 75.
                const uint64_t size = 16 + uint64_t((i * 37 + t * 11) % 200);
                auto* block = static_cast<uint8_t*>(heap->allocate(size, kObjectTag));
                if (block == nullptr) {
                    ++failures;
                    continue;
                }
                block[0] = uint8_t(t);
                // Writing the last byte as well as the first makes an overlap with another
                // thread's block likely to damage that block's mark, which is checked before the
                // block is freed.
                block[size - 1] = uint8_t(t);
                live.push_back(block);
                // At most 16 blocks stay live per thread and the oldest goes first, so memory is
                // freed and taken again all through the loop.
                if (live.size() > 16) {
                    if (live.front()[0] != uint8_t(t))
                        ++failures;
                    heap->free(live.front());
                    live.erase(live.begin());
                }
            }
            for (uint8_t* block : live)
                heap->free(block);
        });
    }
    // The joins must come before the checks. A thread's cache returns to the base allocator only
    // as the thread ends, so the last count could otherwise be above 0.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(heap->getUsedBlockCount(), 0);
    EXPECT_EQ(heap->getUsedSize(), 0u);
    EXPECT_EQ(heap->getBaseAllocator()->getUsedBlockCount(), 0) << "each thread's cache went back as it ended";
}

TEST_F(FrameworkHeaps, BlocksFreedOnAnotherThreadThanTheirsLeaveNothingBehind) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_USER);
    // Counts are compared with this value, because the User heap may already hold blocks.
    const int64_t blocksBefore = heap->getUsedBlockCount();
    ASSERT_TRUE(pushHeapCheckPoint(HEAP_KIND_USER));
    std::vector<uint8_t*> mine;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 16 to 515, for example 16 + 580 % 500 = 96 for i = 20.
        mine.push_back(static_cast<uint8_t*>(allocateMemory(16 + (i * 29) % 500, heap, kObjectTag)));
        ASSERT_NE(mine.back(), nullptr);
        mine.back()[0] = uint8_t(i);
    }
    // The worker frees the main thread's blocks, takes blocks of its own (partly the ones it just
    // freed) and leaves those for the main thread to free after it has ended.
    std::vector<uint8_t*> theirs;
    // A plain int and a plain vector are enough here: the worker alone writes them while it runs,
    // and the main thread reads them after the join.
    int damaged = 0;
    std::thread worker([&] {
        for (size_t i = 0; i < mine.size(); ++i) {
            // The mark is read before the free, since the memory is no longer the worker's
            // afterwards.
            damaged += mine[i][0] != uint8_t(i);
            freeMemory(mine[i], heap);
        }
        for (int i = 0; i < 300; ++i)
            theirs.push_back(static_cast<uint8_t*>(allocateMemory(16 + (i * 31) % 500, heap, kObjectTag)));
    });
    worker.join();
    EXPECT_EQ(damaged, 0);
    // 300 blocks were freed and 300 others taken, so the heap stands 300 above its start although
    // the thread that took them has ended.
    EXPECT_EQ(heap->getUsedBlockCount(), blocksBefore + 300);
    // A block handed out twice would collapse in the set and leave fewer than 300 entries.
    std::set<uint8_t*> distinct(theirs.begin(), theirs.end());
    EXPECT_EQ(distinct.size(), 300u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
    for (uint8_t* block : theirs)
        freeMemory(block, heap);
    // The check point covers the heap and not one thread: what the worker took and freed is
    // included, and everything cancels out.
    EXPECT_EQ(popHeapCheckPoint(), 0);
    EXPECT_EQ(heap->getUsedBlockCount(), blocksBefore);
}

namespace {

// Makes construction and destruction visible: the constructor can throw on demand, and the
// destructor counts. An object whose constructor threw never runs its destructor, so it adds
// nothing to the count.
struct Tracked {
    explicit Tracked(int value, bool fail) : value(value) {
        if (fail)
            throw std::runtime_error("construction failed");
    }
    ~Tracked() { ++destroyed; }
    int value;
    static inline int destroyed = 0;
};

} // namespace

TEST_F(FrameworkHeaps, ObjectsAreCreatedAndDestroyedInTheirHeap) {
    vxgl::IMemoryAllocator* user = getHeapByKind(HEAP_KIND_USER);
    const int64_t before = user->getUsedBlockCount();

    Tracked* object = createObject<Tracked>(user, kObjectTag, 7, false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 7);
    EXPECT_EQ(user->getUsedBlockCount(), before + 1);
    // The counter is static and outlives single objects, so it is reset right before the one
    // destruction it has to measure.
    Tracked::destroyed = 0;
    destroyObject(object, user);
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(user->getUsedBlockCount(), before);

    // The exception does not leave createObject: the caller gets null, just as when no heap is
    // given, and has to check for it.
    EXPECT_EQ(createObject<Tracked>(user, kObjectTag, 7, true), nullptr);
    EXPECT_EQ(user->getUsedBlockCount(), before) << "a failed construction gives the block back";

    EXPECT_EQ(createObject<Tracked>(nullptr, kObjectTag, 1, false), nullptr);
}

TEST(MemoryDiagnostics, FlagsAreStoredAsOneWordAndCanBeQueried) {
    // The first three arguments are bits 0, 1 and 2, so true, false, true gives 1 + 4 = 0b101.
    EXPECT_EQ(setMemoryDiagnosticsFlags(true, false, true, false), 0b101u);
    // The fourth argument makes the call a query that ignores the other three; stored as flags,
    // they would have given 0.
    EXPECT_EQ(setMemoryDiagnosticsFlags(false, false, false, true), 0b101u) << "a query changes nothing";
    // Setting replaces the whole word. Merged with the old flags, the answer would be 0b111.
    EXPECT_EQ(setMemoryDiagnosticsFlags(false, true, false, false), 0b010u);
}

namespace {

// Keeps the log's messages for one test and puts the previous writer back.
struct RecordedLog : vxgl::IDebugLogWriter {
    // The previous writer is fetched before this object takes its place, so the destructor can
    // restore it. The log holds a pointer to this object in between, which ties the recording to
    // its scope.
    RecordedLog() : previous(vxgl::getLogWriter()) { vxgl::setLogWriter(this); }
    ~RecordedLog() override { vxgl::setLogWriter(previous); }
    void write(int32_t, uint64_t, const char*, uint32_t, const char*, const char* message) override {
        // Stores a copy of the text, so the recorded messages do not depend on the caller's
        // buffer.
        messages.emplace_back(message);
    }
    vxgl::IDebugLogWriter* previous;
    std::vector<std::string> messages;
};

} // namespace

// The framework's shut-down names the blocks still in a heap as its memory goes. Blocks resting
// in threads' caches are free and are not named, also those of a thread still running then.
TEST(FrameworkHeapShutDown, TheReportNamesALeakedBlockButNoRestingOne) {
#if defined(NERITH_SYSTEM_HEAPS)
    GTEST_SKIP() << "system-served heaps keep no thread caches";
#endif
    // Declared before everything built on it, because the system works in these bytes until its
    // release at the end.
    std::vector<uint8_t> engineBlock(SmallFrameworkHeaps::kEngineBlockBytes);
    vxgl::CDX11System* system = vxgl::createSystem(engineBlock.data(), engineBlock.size(), nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(createFrameworkHeaps());
    AXFrameworkDX11 framework;
    framework.setMemorySizes(engineBlock.size(), kSmallHeapSizes);
    framework.allocateHeapMemory();
    // This program keeps the host's operator new.
    setDefaultHeap(nullptr, nullptr, 0);

    vxgl::IMemoryAllocator* user = getHeapByKind(HEAP_KIND_USER);
    // Holds 20 blocks of 32, 48, 64 and 80 bytes at once and then frees them all, so that they
    // rest in the cache of whichever thread calls it.
    auto restSome = [user] {
        std::vector<void*> blocks;
        for (int i = 0; i < 20; ++i)
            blocks.push_back(allocateMemory(32 + 16 * (i % 4), user, kObjectTag));
        for (void* block : blocks)
            freeMemory(block, user);
    };
    void* leaked = allocateMemory(100, user, kObjectTag);
    ASSERT_NE(leaked, nullptr);
    restSome();
    // The first latch tells the main thread that the worker's cache is filled. The second keeps
    // the worker alive during the shut-down, since a thread that ends gives its cache back and
    // there would be nothing left to test.
    std::latch rested(1);
    std::latch shutDown(1);
    std::thread worker([&] {
        restSome();
        rested.count_down();
        shutDown.wait();
    });
    rested.wait();
    // Only the leaked block counts as used, while the base allocator also counts the resting ones.
    // This proves the starting state before the heaps go.
    EXPECT_EQ(user->getUsedBlockCount(), 1);
    EXPECT_GT(user->getBaseAllocator()->getUsedBlockCount(), 1) << "blocks rest in the two threads' caches";

    std::vector<std::string> messages;
    {
        // The recorder lives just around the shut-down, so messages from setup and cleanup stay
        // out. The list is copied out because the recorder ends with the scope.
        RecordedLog log;
        framework.freeHeapMemory();
        messages = log.messages;
    }
    // The worker ends after the heaps have lost their memory but before the heap objects are
    // destroyed, so its exit with a filled cache is covered too.
    shutDown.count_down();
    worker.join();
    // The whole list is compared, so a second message about resting blocks would fail the test
    // just like a wrong count.
    EXPECT_EQ(messages, std::vector<std::string>{"1 blocks are still in the User heap as it is taken down\n"});
    destroyFrameworkHeaps();
    system->release();
}
