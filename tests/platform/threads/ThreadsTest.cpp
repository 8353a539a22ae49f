/*
 * Drives the handle-based events, threads and semaphores, and the critical sections and condition
 * variables, mostly with two threads at a time. Thread functions capture nothing and reach the
 * test's data through one void pointer, usually to objects on the test's stack. The test must
 * therefore wait until the thread has finished with them before it returns or closes them. Waits
 * with a zero timeout only poll the state, though a successful one still takes an auto-reset
 * signal or a semaphore unit.
 */
#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace platform;

TEST(Events, AutoResetReleasesOneWaitThenTimesOut) {
    Handle event = CreateEvent(false, false);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(event, 5), kWaitTimeout) << "the wait should have reset the event";
    CloseHandle(event);
}

TEST(Events, ManualResetStaysSignalledUntilReset) {
    // The first argument selects manual reset, the second the initial state, so this event starts
    // signalled and two waits in a row succeed.
    Handle event = CreateEvent(true, true);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
    CloseHandle(event);
}

TEST(Events, NullHandleFails) {
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), kWaitFailed);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_FALSE(CloseHandle(nullptr));
}

namespace {

// Only ran is atomic, because the test reads it while the thread exists but is still suspended.
// The plain members are read after the wait for the thread's end, which orders them.
struct GateProbe {
    std::atomic<bool> ran{false};
    uint32_t seenId = 0;
    std::string seenName;
};

uint32_t probeEntry(void* argument) {
    auto* probe = static_cast<GateProbe*>(argument);
    // The id 0xFFFFFFFF means the calling thread, as the lookup by its real id below confirms.
    // Linux itself keeps only 15 bytes of a thread name, so getting all 39 back needs a copy
    // stored elsewhere.
    SetThreadName(0xFFFFFFFFu, "a-thread-name-longer-than-fifteen-bytes");
    probe->seenId = GetCurrentThreadId();
    probe->seenName = GetThreadName(probe->seenId);
    probe->ran = true;
    return 42;
}

} // namespace

TEST(Threads, SuspendedThreadRunsOnlyAfterResumeAndReportsExitCode) {
    GateProbe probe;
    uint32_t id = 0;
    Handle thread = BeginThreadEx(64 * 1024, &probeEntry, &probe, true, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);

    // The 20 ms give a thread that wrongly started at once time to run and be caught by the next
    // check.
    EXPECT_EQ(WaitForSingleObject(thread, 20), kWaitTimeout);
    EXPECT_FALSE(probe.ran);
    uint32_t code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, kStillActive);

    // The result is the suspend count before the call: 1 for a thread created suspended, which
    // this call brings to 0 and so lets run.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, kInfinite), kWaitObject0);
    EXPECT_TRUE(probe.ran);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(probe.seenId, id);
    EXPECT_EQ(probe.seenName, "a-thread-name-longer-than-fifteen-bytes");
    // The handle is still open here, so the name goes with the end of the thread and not with
    // CloseHandle.
    EXPECT_EQ(GetThreadName(id), "") << "a finished thread's name is forgotten";
    CloseHandle(thread);
}

TEST(Threads, PriorityIsStoredAndClosingARunningThreadIsSafe) {
    struct Shared {
        // The closed gate keeps the thread alive while its priority is set and read and its handle
        // is closed.
        Handle gate = CreateEvent(true, false);
        std::atomic<bool> passed{false};
    } shared;
    Handle thread = BeginThreadEx(
        0,
        [](void* argument) -> uint32_t {
            auto* state = static_cast<Shared*>(argument);
            WaitForSingleObject(state->gate, kInfinite);
            state->passed = true;
            return 0;
        },
        &shared, false, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(SetThreadPriority(thread, kThreadPriorityTimeCritical));
    EXPECT_EQ(GetThreadPriority(thread), kThreadPriorityTimeCritical);
    CloseHandle(thread); // still running: the thread keeps its own reference
    SetEvent(shared.gate);
    // With its handle closed the thread can no longer be waited for, so the flag is polled
    // instead. Until it is set, the thread may still use shared and the gate, and neither may go
    // away.
    while (!shared.passed)
        Sleep(1);
    CloseHandle(shared.gate);
}

TEST(CriticalSections, AreRecursiveAndExclusive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section)) << "the owner may enter again";

    // -1 means that the thread never stored a result, 0 that it was refused and 1 that it got in,
    // so a thread that did not run cannot pass for a refusal.
    std::atomic<int> otherEntered{-1};
    std::pair<CRITICAL_SECTION*, std::atomic<int>*> probePair(&section, &otherEntered);
    Handle thread = BeginThreadEx(
        0,
        [](void* argument) -> uint32_t {
            auto* pair = static_cast<std::pair<CRITICAL_SECTION*, std::atomic<int>*>*>(argument);
            pair->second->store(TryEnterCriticalSection(pair->first) ? 1 : 0);
            return 0;
        },
        &probePair, false, nullptr);
    // The section must stay held until the other thread has tried it; leaving earlier could let
    // that thread in.
    WaitForSingleObject(thread, kInfinite);
    EXPECT_EQ(otherEntered.load(), 0);
    CloseHandle(thread);

    // Entered twice, by Enter and by TryEnter, so it takes two leaves to free it before it is
    // deleted.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

TEST(Semaphores, CountUpToTheirMaximumAndWaitAnyTakesTheFirstSignalled) {
    Handle semaphore = CreateSemaphore(1, 2);
    ASSERT_NE(semaphore, nullptr);
    // An initial count of 3 above the maximum of 2 is refused.
    EXPECT_EQ(CreateSemaphore(3, 2), nullptr);
    int32_t previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 1);
    // The count went from 1 to 2 above; a release to 3 fails and leaves it at 2, which the waits
    // below confirm by getting exactly two units.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr)) << "the maximum is 2";

    Handle event = CreateEvent(false, false);
    Handle both[2] = {event, semaphore};
    // The result carries the index of the object that ended the wait. The event at 0 is not
    // signalled, so the semaphore at 1 answers twice, its count going from 2 to 1 to 0.
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0), kWaitObject0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0), kWaitObject0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, 10), kWaitTimeout) << "both units taken";
    EXPECT_EQ(WaitForMultipleObjects(0, both, 0), kWaitFailed);

    // A signal from another thread wakes a waiter that is already asleep.
    Handle setter = BeginThreadEx(
        0,
        [](void* e) -> uint32_t {
            // Gives the main thread time to fall asleep in its wait. The semaphore is empty by
            // then, so only the event at index 0 can end that wait.
            Sleep(20);
            SetEvent(static_cast<Handle>(e));
            return 0;
        },
        event, false, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(2, both, kInfinite), kWaitObject0);
    WaitForSingleObject(setter, kInfinite);
    CloseHandle(setter);
    CloseHandle(event);
    CloseHandle(semaphore);
}

TEST(ConditionVariables, WakeAWaiterInsideItsSectionAndTimeOut) {
    CRITICAL_SECTION section;
    CONDITION_VARIABLE changed;
    InitializeCriticalSection(&section);
    InitializeConditionVariable(&changed);
    struct Shared {
        CRITICAL_SECTION* section;
        CONDITION_VARIABLE* changed;
        bool ready = false;
    } shared{&section, &changed};
    EnterCriticalSection(&section);
    // Nobody signals yet, so this times out with false. The section is held again afterwards all
    // the same, which the loop below relies on.
    EXPECT_FALSE(SleepConditionVariableCS(&changed, &section, 10));
    Handle waker = BeginThreadEx(
        0,
        [](void* raw) -> uint32_t {
            auto* s = static_cast<Shared*>(raw);
            EnterCriticalSection(s->section); // only possible while the waiter sleeps
            s->ready = true;
            WakeAllConditionVariable(s->changed);
            LeaveCriticalSection(s->section);
            return 0;
        },
        &shared, false, nullptr);
    // The flag is tested in a loop because a condition variable can wake without a signal. Holding
    // the section from the test to the sleep means that the waker cannot set the flag and signal
    // in between, so no wake-up is lost.
    while (!shared.ready)
        ASSERT_TRUE(SleepConditionVariableCS(&changed, &section, 5000));
    LeaveCriticalSection(&section);
    // The waker uses shared and the section on this stack, so it must have ended before the
    // section is deleted.
    WaitForSingleObject(waker, kInfinite);
    CloseHandle(waker);
    DeleteCriticalSection(&section);
}
