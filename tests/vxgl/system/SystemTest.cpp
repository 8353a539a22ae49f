// The engine system: creation and sharing, the timer choice, the file device, the destruction
// callbacks, and the locking heap wrappers.
#include "EngineSystemSupport.h"

#include "vxgl/file/FileDevice.h"
#include "vxgl/system/Log.h"
#include "vxgl/memory/SafeMemoryAllocator.h"
#include "vxgl/system/System.h"

#include "platform/system/Clock.h"
#include "platform/system/Cpu.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

using namespace vxgl;
using enginetest::EngineTest;
using enginetest::kNoDeviceDesc;
using enginetest::TestHeap;

namespace {

class SystemTest : public EngineTest {};

TEST_F(SystemTest, SecondCreationSharesTheObjectUntilTheLastRelease) {
    CDX11System* first = createOverBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getSystem(), first);
    EXPECT_EQ(first->getRefCount(), 1);

    // The second block is offered but goes unused, since the existing object is answered instead.
    // Both pointers name one object, so the two releases below can go through first.
    std::vector<unsigned char> otherBlock(enginetest::kEngineBlockBytes);
    CDX11System* second = createSystem(otherBlock.data(), otherBlock.size(), &kNoDeviceDesc);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getRefCount(), 2);

    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(getSystem(), first);
    // This release drops the count from 1 to 0 and destroys the object, so first must not be used
    // afterwards.
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST_F(SystemTest, SystemSitsAtTheEndOfItsBlockAndServesTheRestAsItsHeap) {
    CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    auto* objectStart = reinterpret_cast<unsigned char*>(system);
    unsigned char* blockEnd = m_block.data() + m_block.size();
    // Together the two checks pin the object to the last aligned position that fits: fewer than
    // alignof(CDX11System) bytes remain behind it. With an alignment of 8, for example, the gap is
    // 0 to 7 bytes.
    EXPECT_LE(objectStart + sizeof(CDX11System), blockEnd);
    EXPECT_GT(objectStart + sizeof(CDX11System) + alignof(CDX11System), blockEnd);

    EXPECT_EQ(system->getAllocator(), &system->getOwnAllocator());
    // The system's heap is guarded by a lock that belongs to the system, so callers that allocate
    // through getAllocator() need no lock of their own.
    EXPECT_EQ(system->getOwnAllocator().getLock(), system->getAllocatorLock());
    void* block = system->getAllocator()->allocate(1000, S_ALLOC_TAG{});
    ASSERT_NE(block, nullptr);
    EXPECT_GE(static_cast<unsigned char*>(block), m_block.data());
    // The whole allocation must end before the system object, otherwise filling it would overwrite
    // the system that serves it.
    EXPECT_LT(static_cast<unsigned char*>(block) + 1000, objectStart);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    system->getAllocator()->free(block);
}

TEST_F(SystemTest, SharedSystemInTheDescriptorIsAdopted) {
    CDX11System* shared = createOverBlock();
    ASSERT_NE(shared, nullptr);
    // The second argument is an existing system to share. When it is set, creation only adds a
    // reference and ignores the block or allocator it was given.
    const S_SYSTEM_DESC adopt(S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), shared);

    EXPECT_EQ(createSystem(nullptr, 0, &adopt), shared) << "no block is needed to adopt";
    EXPECT_EQ(createSystemWithAllocator(nullptr, &adopt), shared) << "no allocator is needed to adopt";
    // One reference comes from the creation and one from each of the two adoptions.
    EXPECT_EQ(shared->getRefCount(), 3);
    EXPECT_EQ(getSystem(), shared);
}

TEST_F(SystemTest, BlockNotLargerThanTheObjectGivesNone) {
    // A block of exactly the object's size is refused too, because nothing would be left for the
    // heap in front of the object.
    EXPECT_EQ(createSystem(m_block.data(), sizeof(CDX11System), &kNoDeviceDesc), nullptr);
    EXPECT_EQ(createSystem(m_block.data(), sizeof(CDX11System) - 1, &kNoDeviceDesc), nullptr);
    EXPECT_EQ(createSystem(nullptr, m_block.size(), &kNoDeviceDesc), nullptr);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST_F(SystemTest, CallerAllocatorMustBeThreadSafe) {
    TestHeap unsafe(false);
    // The refusal comes before any allocation, as the call count of 0 shows, so a rejected heap is
    // left untouched.
    EXPECT_EQ(createSystemWithAllocator(&unsafe, &kNoDeviceDesc), nullptr);
    EXPECT_EQ(unsafe.allocationCalls(), 0u);
    EXPECT_EQ(createSystemWithAllocator(nullptr, &kNoDeviceDesc), nullptr);
    EXPECT_EQ(getSystem(), nullptr);
}

TEST_F(SystemTest, SystemOverCallerAllocatorGivesItsMemoryBackAtTheLastRelease) {
    TestHeap heap;
    CDX11System* system = createSystemWithAllocator(&heap, &kNoDeviceDesc);
    ASSERT_NE(system, nullptr);
    // Over a caller's allocator the object is a block of its own with no heap attached, so the
    // request is exactly its size.
    EXPECT_EQ(heap.lastSize(), sizeof(CDX11System));
    EXPECT_EQ(heap.lastCategory(), CDX11System::kAllocCategory);
    EXPECT_EQ(system->getAllocator(), &heap);
    EXPECT_EQ(heap.getUsedBlockCount(), 1);

    EXPECT_EQ(createSystemWithAllocator(&heap, &kNoDeviceDesc), system) << "an existing system is shared";
    EXPECT_EQ(heap.getUsedBlockCount(), 1);
    // The shared creation above added a reference, so two releases are needed before the object's
    // block goes back to the heap.
    system->release();
    system->release();
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

TEST_F(SystemTest, DestroySystemEndsItWhateverItsCount) {
    TestHeap heap;
    CDX11System* system = createSystemWithAllocator(&heap, &kNoDeviceDesc);
    ASSERT_NE(system, nullptr);
    // The count is now 2, so a single release() would leave the system standing; destroySystem()
    // removes it all the same and returns its block.
    system->addRef();
    destroySystem();
    EXPECT_EQ(getSystem(), nullptr);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
}

// The processor and the counter decide the timer.
struct TimerCase {
    const char* name;
    // Zero means that leaf 1, which carries the feature bits, cannot be asked for.
    uint32_t highestLeaf;
    bool timeStampCounter;
    bool performanceCounter;
    bool expectCounter;
};

// The cpuid source is a plain function with no argument for test data, so the current case reaches
// it through these two globals.
uint32_t g_highestLeaf = 1;
bool g_timeStampCounter = true;

// Leaf 0 reports the highest supported leaf in EAX, and bit 4 of EDX in leaf 1 is the time stamp
// counter flag, as on a real x86 processor.
platform::CpuidResult fakeCpuid(uint32_t leaf) {
    platform::CpuidResult result;
    if (leaf == 0)
        result.eax = g_highestLeaf;
    else if (leaf == 1 && g_highestLeaf >= 1 && g_timeStampCounter)
        result.edx = 1u << 4;
    return result;
}

TEST_F(SystemTest, TimerTakesTheCounterOnlyWithTimeStampCounterAndFrequency) {
    // The counter is expected in the first row only. In the last row both features are marked
    // present, but without leaf 1 the processor's flag cannot be read, so the process clock is
    // used.
    const TimerCase cases[] = {
        {"counter and tsc", 13, true, true, true}, {"no tsc", 13, false, true, false},
        {"no counter", 13, true, false, false},    {"no tsc, no counter", 13, false, false, false},
        {"no cpuid", 0, true, true, false},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_highestLeaf = c.highestLeaf;
        g_timeStampCounter = c.timeStampCounter;
        // Both fakes are in place before the system is created, so whatever it reads at creation
        // belongs to this case.
        platform::setCpuidSource(&fakeCpuid);
        platform::ManualClock clock;
        clock.hasCounter = c.performanceCounter;
        clock.ticks = 123456789;
        clock.ticksPerSecond = 10'000'000;
        clock.processMilliseconds = 4321;
        platform::setClockSource(&clock);

        CDX11System* system = createOverBlock();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->hasCpuid(), c.highestLeaf > 0);
        EXPECT_EQ(system->hasTimeStampCounter(), c.highestLeaf > 0 && c.timeStampCounter);
        EXPECT_EQ(system->usePerformanceCounter(), c.expectCounter);
        // Without the counter the timer counts milliseconds, hence the frequency of 1000.
        EXPECT_EQ(getTimerFrequency(), c.expectCounter ? 10'000'000 : 1000);
        EXPECT_EQ(getTimerCount(), c.expectCounter ? 123456789 : 4321);
        // Both clocks move, but only the chosen one may show: 223456789 with the counter, 5000
        // without it.
        clock.processMilliseconds = 5000;
        clock.ticks = 223456789;
        EXPECT_EQ(getTimerCount(), c.expectCounter ? 223456789 : 5000);
        // The system has to go before the next case, or the next creation would share this one
        // together with its timer choice.
        system->release();
        // The clock lives inside the loop body, so the source must stop pointing at it before it
        // goes out of scope.
        platform::setClockSource(nullptr);
    }
}

TEST_F(SystemTest, FileDeviceFollowsTheDescriptorFlags) {
    {
        TestHeap heap;
        CDX11System* system = createSystemWithAllocator(&heap, &kNoDeviceDesc);
        ASSERT_NE(system, nullptr);
        // With no flags set there is no device, and the system object is the only block on the
        // heap.
        EXPECT_EQ(system->getFileDevice(), nullptr);
        EXPECT_EQ(heap.getUsedBlockCount(), 1);
        system->release();
    }
    {
        TestHeap heap;
        // The first three values are the flags, the request slots and the mount slots, as the
        // checks below read them back.
        const S_FILE_DEVICE_CONFIG config(0x20002, 12, 7, 1, 0, 0);
        const S_SYSTEM_DESC desc(config, nullptr);
        CDX11System* system = createSystemWithAllocator(&heap, &desc);
        ASSERT_NE(system, nullptr);
        CFileDevice* device = system->getFileDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getConfig().flags, 0x20002);
        EXPECT_EQ(device->getConfig().requestSlots, 12);
        EXPECT_EQ(device->getConfig().mountSlots, 7);
        // The device sits on a record boundary inside its block, so its address may differ from
        // the start of the allocation. The heap must be asked about getMemory(), not about the
        // device pointer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(device) % CFileDevice::kRecordAlignment, 0u);
        EXPECT_GE(heap.getBlockSize(device->getMemory()), CFileDevice::requiredSize(config) + CFileDevice::kBlockSlack)
            << "the system's block holds the records and the slack";
        // One block is the system and the other is the device's.
        EXPECT_EQ(heap.getUsedBlockCount(), 2);
        system->release();
        EXPECT_EQ(heap.getUsedBlockCount(), 0) << "the device's block goes back with the system";
    }
}

TEST_F(SystemTest, DefaultDescriptorCreatesAFileDevice) {
    CDX11System* system = createSystem(m_block.data(), m_block.size(), nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getFileDevice(), nullptr);
    EXPECT_EQ(system->getFileDevice()->getConfig().flags, 0x20007);
    EXPECT_EQ(system->getFileDevice()->getConfig().requestSlots, 5);
    EXPECT_EQ(system->getFileDevice()->getConfig().threadPriority, 1);
    // The one block is the device's. The system object itself lies behind the heap and is not
    // counted by it.
    EXPECT_EQ(system->getAllocator()->getUsedBlockCount(), 1);
}

TEST_F(SystemTest, FileDeviceFailureLeavesNoSystem) {
    const S_FILE_DEVICE_CONFIG config(0x20002, 12, 7, 1, 0, 0);
    const S_SYSTEM_DESC desc(config, nullptr);
    {
        SCOPED_TRACE("allocation of the device fails");
        TestHeap heap;
        // Refusing this exact size lets the system object be allocated and fails only the device
        // after it. The zero block count below shows that the half-built system is taken down and
        // its memory returned.
        heap.refuseSize(CFileDevice::requiredSize(config) + CFileDevice::kBlockSlack);
        EXPECT_EQ(createSystemWithAllocator(&heap, &desc), nullptr);
        EXPECT_EQ(getSystem(), nullptr);
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
    {
        SCOPED_TRACE("the device refuses its configuration");
        TestHeap heap;
        // A request slot count of -1 makes the device refuse a block it was already given, so both
        // the device's block and the system's must be returned.
        const S_SYSTEM_DESC bad(S_FILE_DEVICE_CONFIG(0x20002, -1, 7, 1, 0, 0), nullptr);
        EXPECT_EQ(createSystemWithAllocator(&heap, &bad), nullptr);
        EXPECT_EQ(getSystem(), nullptr);
        EXPECT_EQ(heap.getUsedBlockCount(), 0);
    }
    {
        SCOPED_TRACE("the block leaves no room for the device");
        // This passes the check that the block is larger than the object, but the 64 bytes at most
        // left for the heap cannot hold the device.
        EXPECT_EQ(createSystem(m_block.data(), sizeof(CDX11System) + 64, &desc), nullptr);
        EXPECT_EQ(getSystem(), nullptr);
    }
    // A later creation starts afresh.
    CDX11System* system = createOverBlock(&desc);
    ASSERT_NE(system, nullptr);
    // A count of 1 shows a new object, not a leftover of one of the failed creations.
    EXPECT_EQ(system->getRefCount(), 1);
}

TEST(FileDevice, CreateChecksBlockAndConfiguration) {
    const S_FILE_DEVICE_CONFIG config(0x20002, 12, 7, 1, 0, 0);
    // The slack on top of the records leaves room to move the device forward to a boundary when
    // the memory does not start on one.
    const uint64_t size = CFileDevice::requiredSize(config) + CFileDevice::kBlockSlack;
    std::vector<unsigned char> block(size + 1);
    unsigned char* memory = block.data() + 1; // not on the record boundary
    EXPECT_EQ(CFileDevice::create(nullptr, size, config), nullptr);
    EXPECT_EQ(CFileDevice::create(memory, size - 1, config), nullptr);
    // This fails on the third value alone, the mount slots at -1; the line after it fails on the
    // fifth at -5. The memory and size are good in both.
    EXPECT_EQ(CFileDevice::create(memory, size, S_FILE_DEVICE_CONFIG(2, 1, -1, 1, 0, 0)), nullptr);
    EXPECT_EQ(CFileDevice::create(memory, size, S_FILE_DEVICE_CONFIG(2, 1, 0, 1, -5, 0)), nullptr);

    CFileDevice* device = CFileDevice::create(memory, size, config);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(device) % CFileDevice::kRecordAlignment, 0u);
    EXPECT_LE(reinterpret_cast<unsigned char*>(device) + sizeof(CFileDevice), memory + size);
    // destroy() answers the address handed to create(), not the aligned device address, because
    // that is the pointer the caller has to free.
    EXPECT_EQ(device->destroy(), memory);
}

class RecordingSystemCallback : public CSystemCallBack {
public:
    RecordingSystemCallback(int id, std::vector<int>* order) : m_id(id), m_order(order) {}
    void onSystemDestroy() override {
        // Ids are appended in the order of the calls, so the vector shows which callback ran
        // first.
        m_order->push_back(m_id);
        m_sawSystem = getSystem() != nullptr;
    }
    bool m_sawSystem = false;

private:
    int m_id;
    std::vector<int>* m_order;
};

TEST_F(SystemTest, CallbacksRunNewestFirstWhenTheSystemGoes) {
    CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    std::vector<int> order;
    RecordingSystemCallback first(1, &order), second(2, &order), third(3, &order);
    // addCallback() puts the new callback at the head of the list and answers the old head, or
    // null for the first one. The links are kept in the callbacks themselves, so each must stay
    // alive until the system has gone.
    EXPECT_EQ(system->addCallback(&first), nullptr);
    EXPECT_EQ(system->addCallback(&second), &first);
    EXPECT_EQ(system->addCallback(&third), &second);
    EXPECT_EQ(third.getNext(), &second);

    system->addRef();
    system->release();
    EXPECT_TRUE(order.empty()) << "callbacks wait for the last release";
    system->release();
    // The walk starts at the head, so the callback added last runs first: 3, then 2, then 1.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(first.m_sawSystem) << "callbacks run while the system still stands";
}

TEST_F(SystemTest, LogLockCallbackHoldsTheSystemLogLock) {
    CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    // The probe needs a thread of its own: a critical section lets its owner enter again, so a try
    // from the test thread would succeed even while the lock is held.
    auto lockFreeElsewhere = [&] {
        bool free = false;
        std::thread other([&] {
            free = platform::TryEnterCriticalSection(system->getLogLock());
            if (free)
                platform::LeaveCriticalSection(system->getLogLock());
        });
        other.join();
        return free;
    };
    // The argument tells whether to unlock: false enters the log lock and true leaves it.
    logLockCallback(false);
    EXPECT_FALSE(lockFreeElsewhere());
    logLockCallback(true);
    EXPECT_TRUE(lockFreeElsewhere());
}

// A log line written while the system exists holds the system's log lock.
class LockProbeWriter : public IDebugLogWriter {
public:
    // This runs on the logging thread in the middle of a log call. Joining the probe here cannot
    // hang, because the probe only tries the lock and never waits for it.
    void write(int32_t, uint64_t, const char*, uint32_t, const char*, const char*) override {
        CDX11System* system = getSystem();
        std::thread other([&] {
            m_lockFree = platform::TryEnterCriticalSection(system->getLogLock());
            if (m_lockFree)
                platform::LeaveCriticalSection(system->getLogLock());
        });
        other.join();
        ++m_lines;
    }
    // Starting at true makes the test fail if the writer is never reached.
    bool m_lockFree = true;
    int m_lines = 0;
};

TEST_F(SystemTest, SystemSerialisesLogLinesOnItsLogLock) {
    CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    LockProbeWriter writer;
    setLogWriter(&writer);
    // The flags are a bit mask with one bit for each level, so this lets the error level through.
    setLogFlags(1u << kLogLevelError1F);
    logPrint(kLogLevelError1F, false, "f.cpp", 1, "Sys", "line");
    EXPECT_EQ(writer.m_lines, 1);
    EXPECT_FALSE(writer.m_lockFree) << "the line was written outside the log lock";
}

class CountingResource : public CResource {
public:
    // Counting instead of freeing lets the tests keep these objects on the stack and inspect them
    // after the last release.
    void destroySelf() override { ++m_destroyed; }
    int m_destroyed = 0;
};

class CountingSafeResource : public CSafeResource {
public:
    void destroySelf() override { ++m_destroyed; }
    int m_destroyed = 0;
};

TEST(Resource, LastReleaseDestroysOnce) {
    CountingResource plain;
    EXPECT_FALSE(plain.isThreadSafe());
    // A new resource starts at 0, so the creator has to add the first reference itself. The two
    // additions here take two releases, and only the second destroys.
    EXPECT_EQ(plain.getRefCount(), 0);
    EXPECT_EQ(plain.addRef(), 1u);
    EXPECT_EQ(plain.addRef(), 2u);
    EXPECT_EQ(plain.release(), 1u);
    EXPECT_EQ(plain.m_destroyed, 0);
    EXPECT_EQ(plain.release(), 0u);
    EXPECT_EQ(plain.m_destroyed, 1);

    // Without a system the safe count still works; there is just no lock to take.
    ASSERT_EQ(getSystem(), nullptr);
    CountingSafeResource safe;
    EXPECT_TRUE(safe.isThreadSafe());
    EXPECT_EQ(safe.addRef(), 1u);
    EXPECT_EQ(safe.release(), 0u);
    EXPECT_EQ(safe.m_destroyed, 1);
}

TEST(Resource, ReplacingAReferenceTakesTheNewOneFirst) {
    CountingResource a, b;
    a.addRef();
    CountingResource* slot = nullptr;
    replaceReference(slot, &a);
    EXPECT_EQ(a.getRefCount(), 2);
    // The test gives up its own reference, which leaves the slot as the sole owner of the object.
    a.release();
    // Taking the new reference first moves the count from 1 to 2 and back to 1. Releasing first
    // would reach 0 and destroy the object that is about to be stored.
    replaceReference(slot, &a); // the only reference, replaced by itself
    EXPECT_EQ(a.m_destroyed, 0);
    EXPECT_EQ(a.getRefCount(), 1);
    replaceReference(slot, &b);
    EXPECT_EQ(a.m_destroyed, 1);
    EXPECT_EQ(slot, &b);
    // Replacing by null only releases: the slot held the sole reference to b, so b is destroyed
    // and the slot ends up empty.
    replaceReference(slot, static_cast<CountingResource*>(nullptr));
    EXPECT_EQ(b.m_destroyed, 1);
    EXPECT_EQ(slot, nullptr);
}

// ---- locking heap wrappers ----

TEST(SafeMemoryAllocator, ForwardsToTheEmbeddedHeap) {
    platform::CRITICAL_SECTION lock;
    platform::InitializeCriticalSection(&lock);
    std::vector<unsigned char> memory(64 * 1024);
    CSafeMemoryAllocator allocator(&lock);
    EXPECT_TRUE(allocator.isThreadSafe());
    // -1 stands for a heap without memory, which keeps that state apart from an empty heap with 0
    // blocks.
    EXPECT_EQ(allocator.getUsedBlockCount(), -1) << "no memory yet";
    allocator.init(memory.data(), memory.size(), 4, 4, 16);

    // The embedded heap is reached directly so that its figures can be compared with the ones the
    // wrapper forwards.
    auto* base = dynamic_cast<CMemoryAllocator*>(allocator.getBaseAllocator());
    ASSERT_NE(base, nullptr);
    const S_ALLOC_TAG tag{47, 12, nullptr};
    void* a = allocator.allocate(100, tag);
    void* z = allocator.allocateZero(64, tag);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(z, nullptr);
    // Sizes are rounded up to a multiple of 16: 100 becomes 112, while 64 stays as it is. The
    // total for category 47 below is therefore 112 + 64 = 176.
    EXPECT_EQ(allocator.getBlockSize(a), 112u);
    EXPECT_EQ(allocator.getAllocTag(a)->category, 47);
    EXPECT_EQ(allocator.getUsedBlockCount(), 2);
    EXPECT_EQ(base->getUsedBlockCount(), 2);
    EXPECT_EQ(allocator.getUsedSize(), base->getUsedSize());
    EXPECT_EQ(allocator.getUsedSizeOfCategory(47), 112u + 64u);
    // From here on only grown may be used; a has been handed over to the reallocation and must not
    // be freed as well.
    void* grown = allocator.reallocate(a, 500, tag);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(allocator.getBlockSize(grown), 500u);
    allocator.free(grown);
    allocator.free(z);
    EXPECT_EQ(allocator.getUsedBlockCount(), 0);

    // The pointer is dropped on purpose, since freeAll() has to clear blocks that nobody frees one
    // by one.
    allocator.allocate(16, tag);
    allocator.freeAll();
    EXPECT_EQ(allocator.getUsedBlockCount(), 0);
    allocator.makeUninitialised();
    EXPECT_EQ(allocator.getUsedBlockCount(), -1);
    // After makeUninitialised() the wrapper has no heap behind it, so an allocation answers null,
    // just as the count is back at -1.
    EXPECT_EQ(allocator.allocate(16, tag), nullptr);
    platform::DeleteCriticalSection(&lock);
}

// Several threads allocating and freeing at once keep the heap consistent only when every call
// is serialised.
void hammer(IMemoryAllocator* allocator, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<void*> held;
    for (int i = 0; i < 4000; ++i) {
        // An empty list always leads to an allocation, so the modulo in the other branch never
        // divides by zero. With 32 blocks held the turn must free one; in between about two turns
        // in three allocate.
        if (held.size() < 32 && (held.empty() || random() % 3 != 0)) {
            // Sizes run from 16 to 715 bytes. A refused allocation only skips the turn, because
            // the test is about consistency and not about capacity.
            if (void* p = allocator->allocate(16 + random() % 700, S_ALLOC_TAG{}))
                held.push_back(p);
        } else {
            const size_t index = random() % held.size();
            allocator->free(held[index]);
            // The last entry fills the gap and the list shrinks by one, which avoids shifting the
            // rest. The order of held blocks does not matter.
            held[index] = held.back();
            held.pop_back();
        }
    }
    for (void* p : held)
        allocator->free(p);
}

class SafeAllocatorThreads : public EngineTest {};

TEST_F(SafeAllocatorThreads, SystemHeapStaysConsistentUnderThreads) {
    CDX11System* system = createOverBlock();
    ASSERT_NE(system, nullptr);
    IMemoryAllocator* allocator = system->getAllocator();
    std::vector<std::thread> threads;
    // Each thread gets its own seed, so the four sequences of sizes and frees differ.
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(hammer, allocator, t + 1);
    for (std::thread& thread : threads)
        thread.join();
    // Validation goes straight to the embedded heap and past the wrapper's lock, which is sound
    // here only because all threads have been joined.
    auto* base = dynamic_cast<CMemoryAllocator*>(allocator->getBaseAllocator());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->validate(), 0);
    EXPECT_TRUE(base->lastValidationPassed());
}

TEST_F(SafeAllocatorThreads, ExclusiveAllocatorOwnsAReferenceToItsSection) {
    TestHeap heap;
    CDX11System* system = createSystemWithAllocator(&heap, &kNoDeviceDesc);
    ASSERT_NE(system, nullptr);
    CDX11CriticalSection* section = createCriticalSection(system);
    ASSERT_NE(section, nullptr);
    // The two blocks are the system and the section, both taken from the caller's heap.
    EXPECT_EQ(heap.getUsedBlockCount(), 2);

    std::vector<unsigned char> memory(256 * 1024);
    {
        CExclusiveSafeMemoryAllocator allocator(section);
        // The allocator takes a reference of its own next to the creator's, so either may let go
        // first.
        EXPECT_EQ(section->getRefCount(), 2);
        EXPECT_EQ(allocator.getCriticalSection(), section);
        EXPECT_EQ(allocator.getLock(), section->getNativeSection());
        EXPECT_TRUE(allocator.isThreadSafe());
        section->release(); // the creator lets go; the allocator keeps the section alive
        EXPECT_EQ(heap.getUsedBlockCount(), 2);

        allocator.init(memory.data(), memory.size(), 4, 4, 16);
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < 4; ++t)
            threads.emplace_back(hammer, &allocator, t + 11);
        for (std::thread& thread : threads)
            thread.join();
        auto* base = dynamic_cast<CMemoryAllocator*>(allocator.getBaseAllocator());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->validate(), 0);
        EXPECT_TRUE(base->lastValidationPassed());
    }
    // Leaving the scope above destroyed the allocator and with it the last reference to the
    // section. Only the system's block remains, and it goes last because the section came from its
    // heap.
    EXPECT_EQ(heap.getUsedBlockCount(), 1) << "the last holder destroyed the section";
    system->release();
}

} // namespace
