// The render worker pool with real threads: names and stacks, once-per-pass delivery, dependencies
// across the two lists (the render manager's table), unknown dependencies, the wait for the slowest
// thread, registration refusals and shut-down with idle or never-woken threads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/FrameworkProbe.h"
#include "HeapTestSupport.h"
#include "ambrix/render/RenderWorkerPool.h"
#include "vxgl/system/SimpleThread.h"

using ambrix::RenderWorkerPool;

namespace {

// A pass that does not end within this long is a deadlock; the test program stops rather than hang.
constexpr auto kPassBound = std::chrono::seconds(20);

void runBounded(RenderWorkerPool& pool) {
    std::future<void> pass = std::async(std::launch::async, [&pool] { pool.runWorkers(); });
    if (pass.wait_for(kPassBound) == std::future_status::timeout) {
        std::fprintf(stderr, "render worker pass did not end: deadlock\n");
        std::_Exit(1);
    }
}

struct JobSpec {
    int32_t id;
    bool render;
    std::vector<int32_t> dependencies;
};

// The render manager's fourteen jobs.
const std::vector<JobSpec> kManagerJobs = {
    {0, false, {}},     {1, false, {}},     {2, false, {}},       {3, false, {}},     {4, true, {}},
    {5, true, {4, 0}},  {6, true, {5, 2}},  {7, true, {6}},       {8, true, {}},      {9, true, {7, 8}},
    {10, true, {9}},    {11, false, {}},    {12, true, {6, 11}},  {13, true, {1, 11, 6}},
};

// What the jobs saw: runs per id, and any job that started before one it waits for was done.
struct Recorder {
    RenderWorkerPool* pool = nullptr;
    const std::vector<JobSpec>* specs = nullptr;
    std::array<std::atomic<int32_t>, 128> runs{};
    std::atomic<int32_t> earlyStarts{0};
    std::array<std::atomic<bool>, 128> finished{};
    // Ids that sleep before finishing, so that their dependants really have to wait.
    std::array<int32_t, 128> sleepMicros{};
    std::atomic<std::thread::id> renderThread{};
    std::atomic<int32_t> renderJobsOffThread{0};
    // The render jobs of the pass in the order they started.
    std::vector<int32_t> renderStarts;
};

void recordingWork(void* owner, int32_t id) {
    auto& recorder = *static_cast<Recorder*>(owner);
    for (const JobSpec& spec : *recorder.specs) {
        if (spec.id != id)
            continue;
        for (const int32_t dependency : spec.dependencies)
            if (FrameworkProbe::jobState(*recorder.pool, dependency) >= 0 &&
                FrameworkProbe::jobState(*recorder.pool, dependency) != RenderWorkerPool::JOB_DONE)
                recorder.earlyStarts.fetch_add(1);
        if (spec.render) {
            std::thread::id expected{};
            const std::thread::id self = std::this_thread::get_id();
            if (!recorder.renderThread.compare_exchange_strong(expected, self) && expected != self)
                recorder.renderJobsOffThread.fetch_add(1);
            else
                recorder.renderStarts.push_back(id);
        }
    }
    if (recorder.sleepMicros[size_t(id)] > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(recorder.sleepMicros[size_t(id)]));
    recorder.runs[size_t(id)].fetch_add(1);
    recorder.finished[size_t(id)].store(true);
}

class RenderWorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }

    void addAll(RenderWorkerPool& pool, Recorder& recorder, const std::vector<JobSpec>& specs) {
        recorder.pool = &pool;
        recorder.specs = &specs;
        for (const JobSpec& spec : specs)
            ASSERT_TRUE(pool.addJob(spec.id, &recordingWork, spec.dependencies.data(),
                                    int32_t(spec.dependencies.size()), spec.render));
    }

    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(RenderWorkerPoolTest, SixNamedThreadsRunEveryJobOncePerPassAfterItsDependencies) {
    RenderWorkerPool pool;
    Recorder recorder;
    addAll(pool, recorder, kManagerJobs);
    // Slow first jobs on both lists: job 5 must wait for job 0 as well as job 4, job 13 for 1 and 11.
    recorder.sleepMicros[0] = 300;
    recorder.sleepMicros[1] = 200;
    recorder.sleepMicros[4] = 100;
    recorder.sleepMicros[11] = 400;
    ASSERT_TRUE(pool.startWorkers(&recorder));
    for (int32_t i = 0; i < RenderWorkerPool::kWorkerCount; ++i) {
        ASSERT_NE(pool.getThread(i), nullptr);
        EXPECT_STREQ(pool.getThread(i)->getName(), "RenderManager");
    }
    EXPECT_STREQ(pool.getThread(RenderWorkerPool::kWorkerCount)->getName(), "RenderManagerR");

    constexpr int32_t kFrames = 60;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        if (frame == kFrames / 2)
            pool.setSpinLimit(-1); // the pure spinning option behaves the same
        runBounded(pool);
        for (const JobSpec& spec : kManagerJobs)
            ASSERT_EQ(recorder.runs[size_t(spec.id)].load(), frame + 1) << "job " << spec.id << " frame " << frame;
    }
    EXPECT_EQ(recorder.earlyStarts.load(), 0);
    EXPECT_EQ(recorder.renderJobsOffThread.load(), 0) << "render jobs run on the render worker alone";
    for (int32_t thread = 0; thread < RenderWorkerPool::kThreadCount; ++thread)
        EXPECT_EQ(pool.getPassCount(thread), uint32_t(kFrames)) << "thread " << thread;
}

TEST_F(RenderWorkerPoolTest, TheRenderWorkerRunsItsListInListOrder) {
    // Jobs 5, 6 and 13 wait for slow general jobs while jobs 8 and 12 could start at once: the
    // render worker still waits, so the frame records in the same order every pass.
    const std::vector<JobSpec> specs = {{0, false, {}}, {1, false, {}},  {5, true, {0}},
                                        {6, true, {5}}, {8, true, {}},   {13, true, {1}},
                                        {12, true, {}}};
    RenderWorkerPool pool;
    Recorder recorder;
    addAll(pool, recorder, specs);
    recorder.sleepMicros[0] = 3000;
    recorder.sleepMicros[1] = 3000;
    ASSERT_TRUE(pool.startWorkers(&recorder));
    for (int32_t pass = 0; pass < 5; ++pass) {
        recorder.renderStarts.clear();
        runBounded(pool);
        EXPECT_EQ(recorder.renderStarts, (std::vector<int32_t>{5, 6, 8, 13, 12})) << "pass " << pass;
    }
    EXPECT_EQ(recorder.earlyStarts.load(), 0);
}

TEST_F(RenderWorkerPoolTest, UnknownDependenciesCountAsDoneAndThePassWaitsForTheSlowestThread) {
    const std::vector<JobSpec> specs = {{0, false, {99}}, {1, true, {77, 0}}, {2, true, {}}};
    RenderWorkerPool pool;
    Recorder recorder;
    addAll(pool, recorder, specs);
    // The general workers finish at once; the render worker is still busy when they end.
    recorder.sleepMicros[2] = 20000;
    ASSERT_TRUE(pool.startWorkers(&recorder));
    runBounded(pool);
    EXPECT_EQ(recorder.runs[0].load(), 1);
    EXPECT_EQ(recorder.runs[1].load(), 1);
    EXPECT_TRUE(recorder.finished[2].load()) << "runWorkers returned before the render worker's pass ended";
    EXPECT_EQ(FrameworkProbe::jobState(pool, 2), RenderWorkerPool::JOB_DONE);
}

TEST_F(RenderWorkerPoolTest, RegistrationIsRefusedForBadJobsAndOnceTheWorkersRun) {
    RenderWorkerPool pool;
    Recorder recorder;
    const int32_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(pool.addJob(0, nullptr, nullptr, 0, false)) << "no work";
    EXPECT_FALSE(pool.addJob(0, &recordingWork, five, 5, false)) << "too many dependencies";
    EXPECT_FALSE(pool.addJob(0, &recordingWork, nullptr, 1, false)) << "dependencies missing";
    {
        // The render worker runs its list in order: a render job that an earlier one waits for
        // would never start. A general job or an unknown id may be waited for.
        RenderWorkerPool ordered;
        const int32_t later = 2;
        ASSERT_TRUE(ordered.addJob(1, &recordingWork, &later, 1, true));
        EXPECT_TRUE(ordered.addJob(2, &recordingWork, nullptr, 0, false));
        EXPECT_TRUE(ordered.addJob(3, &recordingWork, nullptr, 0, true));
        const int32_t first = 4;
        ASSERT_TRUE(ordered.addJob(5, &recordingWork, &first, 1, true));
        EXPECT_FALSE(ordered.addJob(4, &recordingWork, nullptr, 0, true)) << "waited for by an earlier render job";
    }
    ASSERT_TRUE(pool.addJob(0, &recordingWork, nullptr, 0, false));
    EXPECT_FALSE(pool.addJob(0, &recordingWork, nullptr, 0, true)) << "id used in the other list";
    for (int32_t id = 1; id < RenderWorkerPool::kMaxJobsPerList; ++id)
        ASSERT_TRUE(pool.addJob(id, &recordingWork, nullptr, 0, false));
    EXPECT_FALSE(pool.addJob(100, &recordingWork, nullptr, 0, false)) << "list full";
    const std::vector<JobSpec> none;
    recorder.pool = &pool;
    recorder.specs = &none;
    ASSERT_TRUE(pool.startWorkers(&recorder));
    EXPECT_FALSE(pool.startWorkers(&recorder));
    EXPECT_FALSE(pool.addJob(200, &recordingWork, nullptr, 0, true)) << "lists are fixed while the workers run";
    runBounded(pool);
    EXPECT_EQ(recorder.runs[15].load(), 1);
}

TEST_F(RenderWorkerPoolTest, StoppingEndsIdleAndNeverWokenThreadsWithoutAnotherPass) {
    Recorder recorder;
    {
        RenderWorkerPool neverRun;
        addAll(neverRun, recorder, kManagerJobs);
        ASSERT_TRUE(neverRun.startWorkers(&recorder));
    } // destroyed without a frame: the six threads end on their first wake
    for (const JobSpec& spec : kManagerJobs)
        EXPECT_EQ(recorder.runs[size_t(spec.id)].load(), 0);

    RenderWorkerPool pool;
    Recorder ran;
    addAll(pool, ran, kManagerJobs);
    ASSERT_TRUE(pool.startWorkers(&ran));
    runBounded(pool);
    runBounded(pool);
    pool.stopWorkers();
    EXPECT_FALSE(pool.isRunning());
    EXPECT_EQ(pool.getThread(0), nullptr);
    for (const JobSpec& spec : kManagerJobs)
        EXPECT_EQ(ran.runs[size_t(spec.id)].load(), 2) << "job " << spec.id;
    runBounded(pool); // nothing runs on a stopped pool
    EXPECT_EQ(ran.runs[0].load(), 2);
}

} // namespace
