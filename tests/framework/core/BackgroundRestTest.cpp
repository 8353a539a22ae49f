// The wait for background work to rest: units asked in one sweep, a hand-over during a sweep
// sending it round again, the time limit, and the file worker's thread as one such unit.
#include <gtest/gtest.h>

#include <atomic>

#include "HeapTestSupport.h"
#include "ambrix/core/BackgroundRest.h"
#include "ambrix/file/FileWorkerThread.h"
#include "platform/threads/Threads.h"

namespace {

using namespace ambrix;

struct ProbeState {
    std::atomic<bool> idle{true};
    std::atomic<int> asked{0};
    // Hands work over (as a unit waking another) on the first question only.
    std::atomic<bool> handOverOnce{false};
};

bool probeState(void* context) {
    auto* state = static_cast<ProbeState*>(context);
    state->asked.fetch_add(1);
    if (state->handOverOnce.exchange(false))
        noteBackgroundWork();
    return state->idle.load();
}

TEST(BackgroundRestTest, RestsOnlyWhenEveryUnitIsIdleInASweepWithoutAHandOver) {
    ProbeState first, second;
    ASSERT_TRUE(addBackgroundProbe(&probeState, &first));
    ASSERT_TRUE(addBackgroundProbe(&probeState, &second));
    EXPECT_TRUE(waitForBackgroundRest(1000));

    // Work handed over while the sweep ran: the idle answers of that sweep do not count.
    second.asked = 0;
    second.handOverOnce = true;
    EXPECT_TRUE(waitForBackgroundRest(1000));
    EXPECT_GE(second.asked.load(), 2);

    // A unit that stays busy: the wait gives up at its limit; removed, it is not asked again.
    second.idle = false;
    EXPECT_FALSE(waitForBackgroundRest(30));
    removeBackgroundProbe(&probeState, &second);
    EXPECT_TRUE(waitForBackgroundRest(1000));
    removeBackgroundProbe(&probeState, &first);
}

TEST(BackgroundRestTest, TheRegistryIsBounded) {
    ProbeState states[kMaxBackgroundProbes + 1];
    int added = 0;
    for (ProbeState& state : states)
        added += addBackgroundProbe(&probeState, &state) ? 1 : 0;
    EXPECT_EQ(added, kMaxBackgroundProbes);
    EXPECT_FALSE(addBackgroundProbe(nullptr, nullptr));
    for (ProbeState& state : states)
        removeBackgroundProbe(&probeState, &state);
    EXPECT_TRUE(addBackgroundProbe(&probeState, &states[0]));
    removeBackgroundProbe(&probeState, &states[0]);
}

std::atomic<bool> g_restWorkerRelease{false};
std::atomic<int> g_restWorkerRuns{0};

void restWorkerJob() {
    g_restWorkerRuns.fetch_add(1);
    while (!g_restWorkerRelease.load())
        platform::Sleep(1);
}

TEST(BackgroundRestTest, AWokenFileWorkerIsBusyUntilItsJobReturns) {
    testsupport::SmallFrameworkHeaps heaps; // the engine system makes the thread
    ASSERT_TRUE(heaps.ok());
    g_restWorkerRelease = true; // the start-up run returns at once
    FileWorkerThread worker;
    ASSERT_TRUE(worker.start(&restWorkerJob, "rest-test", 0, 64 * 1024));
    EXPECT_TRUE(waitForBackgroundRest(1000));
    g_restWorkerRelease = false;
    worker.wake();
    EXPECT_FALSE(waitForBackgroundRest(30));
    g_restWorkerRelease = true;
    EXPECT_TRUE(waitForBackgroundRest(5000));
    worker.stop();
    EXPECT_TRUE(waitForBackgroundRest(1000));
}

} // namespace
