// Engine threads and critical sections: the start gate, names, priorities, exit codes, and which
// release destroys a thread object.
#include "EngineSystemSupport.h"

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"
#include "vxgl/system/ThreadUtil.h"

#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace vxgl;
using enginetest::EngineTest;
using enginetest::kNoDeviceDesc;
using enginetest::TestHeap;

namespace {

// The system lives in m_heap; EngineTest::TearDown releases it before the members go.
class ThreadTest : public EngineTest {
protected:
    void SetUp() override {
        m_system = createSystemWithAllocator(&m_heap, &kNoDeviceDesc);
        ASSERT_NE(m_system, nullptr);
        // The tests measure against this baseline, so a thread or section that leaks shows up as a
        // difference whatever the system itself occupies.
        m_baseBlocks = m_heap.getUsedBlockCount();
    }
    TestHeap m_heap;
    CDX11System* m_system = nullptr;
    int64_t m_baseBlocks = 0;
};

struct GateProbe {
    // This is the only atomic member and the entry sets it last. Whoever reads true also sees the
    // other members complete.
    std::atomic<bool> ran{false};
    CDX11SimpleThread* seenThread = nullptr;
    std::string seenName;
    const char* storedName = nullptr;
};

uint32_t recordAndExit(CDX11SimpleThread* thread, void* argument) {
    auto* probe = static_cast<GateProbe*>(argument);
    probe->seenThread = thread;
    // This asks the host for the running thread's name, while storedName is the copy kept in the
    // thread object. The tests check the two separately.
    probe->seenName = platform::GetThreadName(platform::GetCurrentThreadId());
    // The pointer leads into the thread object's own block, so it is good only while that object
    // lives.
    probe->storedName = thread->getName();
    probe->ran = true;
    return 0x1234;
}

TEST_F(ThreadTest, EntryWaitsForTheFirstWakeAndJoinAnswersTheExitCode) {
    GateProbe probe;
    CDX11SimpleThread* thread = m_system->createThread(&recordAndExit, &probe, 0, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    // The pause gives an entry that ignores the gate time to run, so that the next check would
    // catch it.
    platform::Sleep(30);
    EXPECT_FALSE(probe.ran) << "the entry ran before its first wake";
    EXPECT_TRUE(thread->wake());
    // join() answers the value the entry returned. It must follow a wake, because a thread that
    // never passes the gate never ends.
    EXPECT_EQ(thread->join(), 0x1234u);
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(probe.seenThread, thread);
    thread->release();
}

TEST_F(ThreadTest, NameIsStoredAfterTheObjectAndAnnouncedInFull) {
    const std::string longName = "EngineStreamingWorker-07"; // longer than the host's 15 bytes
    GateProbe probe;
    CDX11SimpleThread* thread =
        m_system->createThread(&recordAndExit, &probe, 64 * 1024, 3, longName.c_str());
    ASSERT_NE(thread, nullptr);
    // Object and name share one allocation: the 24 characters and their terminator add 25 bytes.
    // The name therefore needs no block of its own and goes when the object goes.
    EXPECT_EQ(m_heap.lastSize(), sizeof(CDX11SimpleThread) + longName.size() + 1);
    EXPECT_EQ(m_heap.lastCategory(), CDX11System::kAllocCategory);
    EXPECT_EQ(thread->getFlags() & CDX11SimpleThread::kFlagHasName, CDX11SimpleThread::kFlagHasName);
    EXPECT_EQ(thread->getName(), reinterpret_cast<const char*>(thread) + sizeof(CDX11SimpleThread));
    EXPECT_EQ(std::string(thread->getName()), longName);
    EXPECT_NE(thread->getThreadId(), 0u);
    thread->wake();
    thread->join();
    // The name announced to the host must match all 24 characters, not a version cut to 15.
    EXPECT_EQ(probe.seenName, longName);
    thread->release();
}

TEST_F(ThreadTest, UnnamedThreadHasNoNameRoomAndAnnouncesNothing) {
    GateProbe probe;
    CDX11SimpleThread* thread = m_system->createThread(&recordAndExit, &probe, 0, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(m_heap.lastSize(), sizeof(CDX11SimpleThread));
    EXPECT_EQ(thread->getFlags(), 0);
    EXPECT_EQ(thread->getName(), nullptr);
    thread->wake();
    thread->join();
    EXPECT_EQ(probe.storedName, nullptr);
    EXPECT_EQ(probe.seenName, "");
    thread->release();
}

uint32_t returnZero(CDX11SimpleThread*, void*) {
    return 0;
}

TEST_F(ThreadTest, PriorityIndexSelectsFromTheTable) {
    // Index 3 is the middle of the table and stands for priority 0, the normal one; it is the
    // index the other tests pass.
    const int expected[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int index = 0; index < 7; ++index) {
        SCOPED_TRACE(index);
        CDX11SimpleThread* thread = m_system->createThread(&returnZero, nullptr, 0, index, nullptr);
        ASSERT_NE(thread, nullptr);
        // The priority is read before the first wake, so it has to be set at creation and not by
        // the thread itself.
        EXPECT_EQ(platform::GetThreadPriority(thread->getThreadHandle()), expected[index]);
        thread->wake();
        thread->join();
        thread->release();
    }
}

TEST_F(ThreadTest, ReleaseAfterJoinDestroysTheThreadAtThatRelease) {
    CDX11SimpleThread* thread = m_system->createThread(&returnZero, nullptr, 0, 3, "joined");
    ASSERT_NE(thread, nullptr);
    thread->wake();
    thread->join();
    // A started thread has two references, the creator's and its own. Once join() returns the
    // thread's own is gone, so the creator's release is the one that destroys.
    EXPECT_EQ(thread->getRefCount(), 1) << "the thread dropped its own reference at exit";
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks + 1);
    EXPECT_EQ(thread->release(), 0u);
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks);
}

struct HoldProbe {
    platform::Handle started = platform::CreateEvent(true, false);
    platform::Handle proceed = platform::CreateEvent(true, false);
    ~HoldProbe() {
        platform::CloseHandle(started);
        platform::CloseHandle(proceed);
    }
};

uint32_t holdUntilTold(CDX11SimpleThread*, void* argument) {
    auto* probe = static_cast<HoldProbe*>(argument);
    platform::SetEvent(probe->started);
    platform::WaitForSingleObject(probe->proceed, platform::kInfinite);
    return 0;
}

TEST_F(ThreadTest, ThreadReleasedWhileRunningDestroysItselfAtExit) {
    HoldProbe probe;
    CDX11SimpleThread* thread = m_system->createThread(&holdUntilTold, &probe, 0, 3, "detached");
    ASSERT_NE(thread, nullptr);
    thread->wake();
    // Waiting until the entry has begun makes sure that the release below happens while the thread
    // is running.
    platform::WaitForSingleObject(probe.started, platform::kInfinite);
    // The count falls from 2 to 1. From here the test owns no reference and must not touch thread
    // again.
    EXPECT_EQ(thread->release(), 1u) << "the running thread still holds its own reference";
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks + 1);
    platform::SetEvent(probe.proceed);
    // Joining is no longer possible without a reference, so the heap's block count tells when the
    // object has gone. The wait also keeps probe alive until the entry is done with it.
    EXPECT_TRUE(m_heap.waitForUsedBlocks(m_baseBlocks)) << "the thread did not destroy its object at exit";
}

TEST_F(ThreadTest, CreatorMayReleaseRightAfterWake) {
    // The running reference exists before the thread starts, so an early release cannot pull the
    // object from under it.
    GateProbe probe;
    CDX11SimpleThread* thread = m_system->createThread(&recordAndExit, &probe, 0, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    thread->wake();
    // The thread may not have reached its entry yet, or may already have finished. Depending on
    // that, this release or the thread's own at exit destroys the object, and both are correct.
    thread->release();
    EXPECT_TRUE(m_heap.waitForUsedBlocks(m_baseBlocks));
    EXPECT_TRUE(probe.ran);
}

struct PassCounter {
    std::atomic<int> passes{0};
    std::atomic<bool> stop{false};
    // The event resets itself after one wait, so each wait in the test stands for one new pass.
    platform::Handle passed = platform::CreateEvent(false, false);
    ~PassCounter() { platform::CloseHandle(passed); }
};

uint32_t passOncePerWake(CDX11SimpleThread* thread, void* argument) {
    auto* counter = static_cast<PassCounter*>(argument);
    // The first pass follows the start gate's wake; each later one follows a waitHandle.
    for (;;) {
        // The stop is checked before the pass is counted, so the wake that delivers it adds
        // nothing and the exit code stays at the number of real passes.
        if (counter->stop)
            return static_cast<uint32_t>(counter->passes.load());
        ++counter->passes;
        // The event is set after the count goes up, so a test that wakes from its wait already
        // reads the new number.
        platform::SetEvent(counter->passed);
        thread->waitHandle();
    }
}

TEST_F(ThreadTest, EachWakeLetsTheThreadPassOnce) {
    PassCounter counter;
    CDX11SimpleThread* thread = m_system->createThread(&passOncePerWake, &counter, 0, 3, nullptr);
    ASSERT_NE(thread, nullptr);
    for (int wake = 1; wake <= 3; ++wake) {
        thread->wake();
        // Waiting for the pass before the next wake keeps wakes from piling up, and the count can
        // be compared exactly on every round.
        platform::WaitForSingleObject(counter.passed, platform::kInfinite);
        EXPECT_EQ(counter.passes, wake);
    }
    // The flag must be set before the wake; otherwise the thread could pass the check, count a
    // fourth time and wait again.
    counter.stop = true;
    thread->wake();
    EXPECT_EQ(thread->join(), 3u) << "the last wake only let the thread see the stop";
    thread->release();
}

TEST_F(ThreadTest, CreationFailsCleanlyWithoutMemory) {
    // The name "none" takes 4 characters and a terminator, so this is the exact size the creation
    // will ask for.
    m_heap.refuseSize(sizeof(CDX11SimpleThread) + 5);
    EXPECT_EQ(m_system->createThread(&returnZero, nullptr, 0, 3, "none"), nullptr);
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks);
}

TEST_F(ThreadTest, CriticalSectionExcludesOtherThreadsAndGoesAtTheLastRelease) {
    CDX11CriticalSection* section = createCriticalSection(m_system);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getRefCount(), 1);
    EXPECT_EQ(m_heap.lastSize(), sizeof(CDX11CriticalSection));
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks + 1);

    // The try has to come from another thread, since the owner of a critical section may enter it
    // again.
    auto freeElsewhere = [section] {
        bool entered = false;
        std::thread other([&] {
            entered = platform::TryEnterCriticalSection(section->getNativeSection());
            if (entered)
                platform::LeaveCriticalSection(section->getNativeSection());
        });
        other.join();
        return entered;
    };
    section->enter();
    EXPECT_FALSE(freeElsewhere());
    section->leave();
    EXPECT_TRUE(freeElsewhere());
    {
        CriticalSectionGuard guard(section);
        EXPECT_FALSE(freeElsewhere()) << "held for the guard's lifetime";
    }
    EXPECT_TRUE(freeElsewhere()) << "left when the guard goes";
    { CriticalSectionGuard none(nullptr); }

    EXPECT_EQ(section->addRef(), 2u);
    EXPECT_EQ(section->release(), 1u);
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks + 1);
    EXPECT_EQ(section->release(), 0u);
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks);
}

TEST_F(ThreadTest, CriticalSectionCreationFailsWithoutSystemOrMemory) {
    EXPECT_EQ(createCriticalSection(nullptr), nullptr);
    // The refusal is set for the section's size only, after the system has been created, so
    // nothing but the section can fail.
    m_heap.refuseSize(sizeof(CDX11CriticalSection));
    EXPECT_EQ(createCriticalSection(m_system), nullptr);
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks);
}

// ---- runThreadsAndJoin ----

struct RunItem {
    // A plain int is enough, because each item is touched by one thread and read only after all
    // threads have been joined.
    int runs = 0;
    std::string name;
    int priority = 0;
};

uint32_t runItem(CDX11SimpleThread* thread, void* argument) {
    auto* item = static_cast<RunItem*>(argument);
    ++item->runs;
    item->name = platform::GetThreadName(platform::GetCurrentThreadId());
    item->priority = platform::GetThreadPriority(thread->getThreadHandle());
    return 0;
}

TEST_F(ThreadTest, RunThreadsAndJoinRunsEachItemOnItsOwnThread) {
    // The vector gets its full size before addresses are taken and does not grow later, so the
    // pointers stay good while the threads run.
    std::vector<RunItem> items(5);
    std::vector<void*> pointers;
    for (RunItem& item : items)
        pointers.push_back(&item);
    const uint64_t callsBefore = m_heap.allocationCalls();
    // The answer is the number of items that got no thread, so 0 means that all of them ran.
    EXPECT_EQ(runThreadsAndJoin(&runItem, pointers), 0);
    // Each thread costs a single allocation, because its name lies in the same block as the
    // object. Five items therefore mean five calls.
    EXPECT_EQ(m_heap.allocationCalls() - callsBefore, 5u);
    for (const RunItem& item : items) {
        EXPECT_EQ(item.runs, 1);
        EXPECT_EQ(item.name, kRunThreadName);
        EXPECT_EQ(item.priority, platform::kThreadPriorityBelowNormal);
    }
    EXPECT_EQ(m_heap.getUsedBlockCount(), m_baseBlocks) << "every thread was released";
}

TEST_F(ThreadTest, RunThreadsAndJoinWithNoItemsCreatesNoThread) {
    const uint64_t callsBefore = m_heap.allocationCalls();
    EXPECT_EQ(runThreadsAndJoin(&runItem, {}), 0);
    EXPECT_EQ(m_heap.allocationCalls(), callsBefore);
}

TEST(RunThreadsAndJoin, ReportsItemsThatGotNoThread) {
    ASSERT_EQ(getSystem(), nullptr);
    RunItem item;
    void* pointers[] = {&item, &item};
    // Without a system no thread can be created, so both entries are reported. They are not run on
    // the calling thread instead, as the run count of 0 shows.
    EXPECT_EQ(runThreadsAndJoin(&runItem, pointers), 2);
    EXPECT_EQ(item.runs, 0);
}

} // namespace
