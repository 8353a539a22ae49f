// The battle's worker and support-model threads, on a clock the tests drive: jobs run once per
// start, queued models load in order, and the 20 s waits give up.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/flow/BtlThread.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"

namespace {

// Time moves only by the sleeps asked of it, from any thread.
class SteppedClock final : public BtlThread::Clock {
public:
    uint64_t nowMilliseconds() override { return m_now.load(); }
    // Returns without really sleeping, so a 20 s limit passes in moments. Sleeps from all threads
    // add to one counter: two threads sleeping 10 ms each move the time by 20. The yield gives the
    // other threads a chance to work between the steps.
    void sleepMilliseconds(uint32_t milliseconds) override {
        m_now.fetch_add(milliseconds);
        std::this_thread::yield();
    }

private:
    std::atomic<uint64_t> m_now{0};
};

// The loading thread calls create and finish while the test thread reads the results, so the lock
// guards both vectors. The readers return copies, which can be compared after the lock is
// released.
class RecordingLoader final : public BtlThread::ModelLoader {
public:
    void create(BtlChara& chara) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        created.push_back(&chara);
    }
    bool isLoaded(BtlChara&) override { return loads.load(); }
    void finish(BtlChara& chara) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished.push_back(&chara);
    }
    std::vector<BtlChara*> createdNow() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return created;
    }
    std::vector<BtlChara*> finishedNow() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return finished;
    }

    // Set to false to play a model that never finishes loading; atomic because the loading thread
    // reads it.
    std::atomic<bool> loads{true};

private:
    std::mutex m_mutex;
    std::vector<BtlChara*> created;
    std::vector<BtlChara*> finished;
};

// A job is a plain function and can't carry test state, hence the global. Workers raise it at the
// same time, and it outlives each test, so SetUp sets it back to 0.
std::atomic<int32_t> g_jobRuns{0};
void countingJob(BtlThread&) { g_jobRuns.fetch_add(1); }

class BtlThreadTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        first = addParty(0, 0, 10);
        second = addParty(1, 1, 10);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        g_jobRuns.store(0);
    }

    // The clock and the loader are fixture members so that they outlive the BtlThread each test
    // creates, whose threads use them until its destructor joins them.
    SteppedClock clock;
    RecordingLoader loader;
    BtlChara* first = nullptr;
    BtlChara* second = nullptr;
};

} // namespace

TEST_F(BtlThreadTest, AJobRunsOncePerWorkerForEachStartAndTheWaitSeesItDone) {
    BtlThread threads(battle, &clock, &loader);
    ASSERT_EQ(threads.getWorkerCount(), BtlThread::kWorkerCount);
    for (int32_t round = 1; round <= 3; ++round) {
        threads.runJob(&countingJob);
        threads.waitJob();
        EXPECT_EQ(threads.getExpected(), BtlThread::kWorkerCount);
        EXPECT_GE(threads.getDone(), threads.getExpected());
        // The total grows by one run per worker each round, so a worker that ran a job twice or
        // missed a start would show up here.
        EXPECT_EQ(g_jobRuns.load(), round * BtlThread::kWorkerCount) << "round " << round;
    }
}

TEST_F(BtlThreadTest, QueuedModelsLoadInOrderAndTheSyncWaitThenSucceeds) {
    BtlThread threads(battle, &clock, &loader);
    ASSERT_TRUE(threads.hasSyncThread());
    threads.queueModel(first);
    threads.queueModel(second);
    EXPECT_TRUE(threads.waitSync());
    EXPECT_EQ(loader.createdNow(), (std::vector<BtlChara*>{first, second}));
    // Read straight after the wait, so waitSync may succeed only once finish has been called for
    // both models.
    EXPECT_EQ(loader.finishedNow(), (std::vector<BtlChara*>{first, second}));
}

TEST_F(BtlThreadTest, AModelThatNeverLoadsFailsTheSyncWaitAfterTwentySecondsAndDoesNotHoldTheEnd) {
    loader.loads.store(false);
    {
        // The inner scope makes the destructor run before the last check. By then the threads are
        // joined and no late finish can still arrive.
        BtlThread threads(battle, &clock, &loader);
        threads.queueModel(first);
        const uint64_t start = clock.nowMilliseconds();
        EXPECT_FALSE(threads.waitSync());
        // Only a lower bound is checked, since sleeps on other threads can carry the shared clock
        // past the limit.
        EXPECT_GE(clock.nowMilliseconds() - start, BtlThread::kWaitLimitMilliseconds);
        EXPECT_EQ(loader.createdNow(), std::vector<BtlChara*>{first});
        EXPECT_TRUE(loader.finishedNow().empty());
    }  // the destructor stops the load and joins
    EXPECT_TRUE(loader.finishedNow().empty());
}

TEST_F(BtlThreadTest, TheModelWaitAnswersAtOnceForNoneOrAReadyModelAndGivesUpAfterTwentySeconds) {
    BtlThread threads(battle, &clock, &loader);
    EXPECT_TRUE(threads.waitModelReady(nullptr));
    ASSERT_TRUE(first->isModelReady());
    EXPECT_TRUE(threads.waitModelReady(first));
    // A hidden model made afresh is not ready until the character sets it up.
    second->createModel(second->getCharaId(), -1, true);
    ASSERT_FALSE(second->isModelReady());
    const uint64_t start = clock.nowMilliseconds();
    // Nothing in this test sets the model up, so the wait can end only by reaching its limit.
    EXPECT_FALSE(threads.waitModelReady(second));
    EXPECT_GE(clock.nowMilliseconds() - start, BtlThread::kWaitLimitMilliseconds);
}
