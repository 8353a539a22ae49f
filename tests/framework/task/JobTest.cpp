// Job manager, sections and helper: worker set-up and names, section order, once-per-execute
// delivery, wake counts, removal and registration, and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/FrameworkProbe.h"
#include "HeapTestSupport.h"
#include "ambrix/task/Job.h"
#include "ambrix/task/JobHelper.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/System.h"

using namespace ambrix;

namespace {

constexpr uint32_t kWorkerStackSize = 128 * 1024;

class JobSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_heaps.ok()); }

    static int64_t userBlocks() { return getHeapAllocationCount(HEAP_KIND_USER); }
    static int64_t engineBlocks() { return getHeapAllocationCount(HEAP_KIND_VXGL_GLOBAL); }

    testsupport::SmallFrameworkHeaps m_heaps;
};

struct ManagerDeleter {
    void operator()(JobManager* manager) const { destroyJobManager(manager); }
};
struct SectionDeleter {
    void operator()(JobSection* section) const { destroyJobSection(section); }
};
using ManagerPtr = std::unique_ptr<JobManager, ManagerDeleter>;
using SectionPtr = std::unique_ptr<JobSection, SectionDeleter>;

ManagerPtr makeManager(int32_t workers, const char* prefix = "Test_") {
    return ManagerPtr(createJobManager(2, workers, kWorkerStackSize, prefix));
}
SectionPtr makeSection(const char* name, uint32_t order) {
    return SectionPtr(createJobSection(name, order));
}

// A section-owned job (deleted by its section) that counts its calls and finishes after
// finishAfter calls (never when 0).
Job* makeCountingJob(std::atomic<int>* calls, int finishAfter = 0) {
    Job* job = createJob([calls, finishAfter](const Job::Arg&) {
        const int n = calls->fetch_add(1) + 1;
        return finishAfter != 0 && n >= finishAfter;
    });
    if (job != nullptr)
        job->setOwnedBySection(true);
    return job;
}

// A section stand-in that reports a fixed job count and records what the manager does with it.
class RecordingSection final : public IJobSection {
public:
    RecordingSection(const char* name, uint32_t order, int32_t jobCount)
        : m_name(name), m_order(order), m_jobCount(jobCount) {}

    int32_t getJobCount() override { return m_jobCount; }
    void begin(bool traced) override {
        ++beginCalls;
        traceMarks.push_back(traced);
    }
    void run(int32_t workerIndex, float) override {
        ++m_active;
        std::lock_guard lock(m_mutex);
        workers.insert(workerIndex);
        ++runCalls;
        --m_active;
    }
    void cleanup() override {
        ++cleanupCalls;
        activeAtCleanup.push_back(m_active.load());
        std::lock_guard lock(m_mutex);
        runsBeforeCleanup.push_back(runCalls);
    }
    void addJob(Job*) override {}
    void addJobFront(Job*) override {}
    void removeJob(Job*) override {}
    uint32_t getOrder() override { return m_order; }
    const char* getName() override { return m_name; }

    int beginCalls = 0;
    int cleanupCalls = 0;
    int runCalls = 0;
    std::vector<bool> traceMarks;
    std::vector<int> activeAtCleanup;
    std::vector<int> runsBeforeCleanup;
    std::set<int32_t> workers;

private:
    const char* m_name;
    uint32_t m_order;
    int32_t m_jobCount;
    std::atomic<int> m_active{0};
    std::mutex m_mutex;
};

} // namespace

// ---- workers ----

TEST_F(JobSystem, ManagersSideBySideNameTheirSevenWorkersByPrefix) {
    const char* const prefixes[] = {"FMWorld_", "BtlCharaMgr_", "AXField_"};
    std::vector<ManagerPtr> managers;
    std::vector<SectionPtr> sections;
    std::atomic<int> calls{0};
    for (const char* prefix : prefixes) {
        managers.push_back(makeManager(0, prefix));
        ASSERT_NE(managers.back(), nullptr);
        EXPECT_EQ(managers.back()->getWorkerCount(), JobManager::kDefaultWorkerCount);
        // Seven jobs wake all seven workers, so every worker has named itself once execute is back.
        sections.push_back(makeSection("Chara", 16));
        for (int j = 0; j < 7; ++j)
            sections.back()->addJob(makeCountingJob(&calls));
        managers.back()->addSection(sections.back().get());
    }
    for (auto& manager : managers)
        manager->execute(1.0f / 60.0f);
    EXPECT_EQ(calls.load(), 3 * 7);

    std::set<uint32_t> threadIds;
    for (size_t m = 0; m < managers.size(); ++m) {
        for (int32_t i = 0; i < 7; ++i) {
            const std::string expected = std::string(prefixes[m]) + "JobWorker[" + std::to_string(i) + "]";
            vxgl::CDX11SimpleThread* thread = FrameworkProbe::workerThread(*managers[m], i);
            ASSERT_NE(thread, nullptr);
            EXPECT_STREQ(thread->getName(), expected.c_str());
            EXPECT_EQ(platform::GetThreadName(thread->getThreadId()), expected);
            EXPECT_EQ(platform::GetThreadPriority(thread->getThreadHandle()), platform::kThreadPriorityBelowNormal);
            threadIds.insert(thread->getThreadId());
        }
        EXPECT_EQ(FrameworkProbe::workerThread(*managers[m], 7), nullptr);
        EXPECT_EQ(FrameworkProbe::workerThread(*managers[m], -1), nullptr);
    }
    EXPECT_EQ(threadIds.size(), 21u) << "every manager has threads of its own";
}

TEST_F(JobSystem, WorkerCountAndLongPrefixes) {
    ManagerPtr three = makeManager(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getWorkerCount(), 3);
    ManagerPtr negative = makeManager(-4);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->getWorkerCount(), JobManager::kDefaultWorkerCount);

    // 28 characters of prefix leave room for "Job" only: the name is cut to 31 characters.
    ManagerPtr longName = makeManager(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    ASSERT_NE(longName, nullptr);
    EXPECT_STREQ(FrameworkProbe::workerThread(*longName, 0)->getName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01Job");
    ManagerPtr noPrefix = makeManager(1, nullptr);
    ASSERT_NE(noPrefix, nullptr);
    EXPECT_STREQ(FrameworkProbe::workerThread(*noPrefix, 0)->getName(), "JobWorker[0]");
}

TEST_F(JobSystem, ShutDownEndsWorkersThatWereNeverWoken) {
    const int64_t engineBefore = engineBlocks();
    const int64_t userBefore = userBlocks();
    {
        ManagerPtr idle = makeManager(0);
        ASSERT_NE(idle, nullptr);
        ManagerPtr small = makeManager(2);
        ASSERT_NE(small, nullptr);
        EXPECT_GT(engineBlocks(), engineBefore);
    }
    // A thread object goes back to the engine heap only after its thread has dropped its own
    // reference on the way out, so the count shows that all nine threads ended.
    EXPECT_EQ(engineBlocks(), engineBefore);
    EXPECT_EQ(userBlocks(), userBefore);
}

TEST_F(JobSystem, ShutDownAfterWorkAndWithPartlyWokenWorkers) {
    const int64_t engineBefore = engineBlocks();
    {
        ManagerPtr manager = makeManager(0);
        ASSERT_NE(manager, nullptr);
        SectionPtr section = makeSection("Physics", 0);
        std::atomic<int> calls{0};
        section->addJob(makeCountingJob(&calls));
        section->addJob(makeCountingJob(&calls));
        manager->addSection(section.get());
        manager->execute(0.5f);
        manager->execute(0.5f);
        EXPECT_EQ(calls.load(), 4);
    }
    EXPECT_EQ(engineBlocks(), engineBefore);
}

TEST(JobSystemCreation, AnswersNullWhenTheUserHeapHasNoRoom) {
    ambrix::FrameworkHeapSizes tiny = testsupport::kSmallHeapSizes;
    tiny.user = 16; // smaller than any job system object
    testsupport::SmallFrameworkHeaps heaps(tiny);
    ASSERT_TRUE(heaps.ok());
    const int64_t engineBefore = getHeapAllocationCount(HEAP_KIND_VXGL_GLOBAL);
    EXPECT_EQ(createJobManager(2, 0, kWorkerStackSize, "X_"), nullptr);
    EXPECT_EQ(getHeapAllocationCount(HEAP_KIND_VXGL_GLOBAL), engineBefore) << "no worker was started";
    EXPECT_EQ(createJobSection("S", 0), nullptr);
    EXPECT_EQ(createJob({}), nullptr);
    JobHelper helper;
    RecordingSection section("S", 0, 0);
    EXPECT_EQ(helper.addJob(&section, "job", [](const Job::Arg&) { return false; }, nullptr), nullptr);
}

// ---- wakes, begin and cleanup ----

TEST_F(JobSystem, WakesOnlyAsManyWorkersAsTheSectionHasJobs) {
    struct Case {
        int32_t jobs;
        std::set<int32_t> workers;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0}},
        {3, {0, 1, 2}},
        {7, {0, 1, 2, 3, 4, 5, 6}},
        {20, {0, 1, 2, 3, 4, 5, 6}},
    };
    ManagerPtr manager = makeManager(0);
    ASSERT_NE(manager, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs);
        RecordingSection section("Recorded", 0, c.jobs);
        manager->addSection(&section);
        manager->execute(0.25f);
        manager->execute(0.25f);
        EXPECT_EQ(manager->removeSection("Recorded"), &section);

        const int expectedRuns = 2 * static_cast<int>(c.workers.size());
        EXPECT_EQ(section.workers, c.workers);
        EXPECT_EQ(section.runCalls, expectedRuns);
        // A section without jobs is skipped entirely.
        const int expectedPasses = c.jobs == 0 ? 0 : 2;
        EXPECT_EQ(section.beginCalls, expectedPasses);
        EXPECT_EQ(section.cleanupCalls, expectedPasses);
        // Cleanup starts only after every woken worker has left run.
        for (size_t pass = 0; pass < section.runsBeforeCleanup.size(); ++pass) {
            EXPECT_EQ(section.activeAtCleanup[pass], 0);
            EXPECT_EQ(section.runsBeforeCleanup[pass], static_cast<int>((pass + 1) * c.workers.size()));
        }
    }
}

TEST_F(JobSystem, TraceMarkReachesEveryBeginOfTheNextExecuteOnly) {
    ManagerPtr manager = makeManager(2);
    ASSERT_NE(manager, nullptr);
    RecordingSection first("First", 0, 1);
    RecordingSection empty("Empty", 1, 0);
    RecordingSection second("Second", 2, 5);
    manager->addSection(&second);
    manager->addSection(&empty);
    manager->addSection(&first);
    manager->execute(0.0f);
    manager->requestTrace();
    manager->execute(0.0f);
    manager->execute(0.0f);
    EXPECT_EQ(first.traceMarks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(second.traceMarks, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(empty.traceMarks.empty());
}

// ---- section order ----

TEST_F(JobSystem, SectionsRunOneAfterAnotherInAscendingStableKeyOrder) {
    struct SectionCase {
        const char* name;
        uint32_t order;
    };
    // Added in this order; 0xFFFFFFFF is the largest key (unsigned).
    const SectionCase cases[] = {{"C", 16}, {"Top", 0xFFFFFFFFu}, {"A", 0}, {"D", 16}, {"B", 0}, {"E", 17}};
    const std::vector<std::string> expectedOrder = {"A", "B", "C", "D", "E", "Top"};
    constexpr int kJobsPerSection = 25;

    ManagerPtr manager = makeManager(0);
    ASSERT_NE(manager, nullptr);
    std::mutex logMutex;
    std::vector<std::string> log;
    std::vector<SectionPtr> sections;
    for (const SectionCase& spec : cases) {
        sections.push_back(makeSection(spec.name, spec.order));
        for (int j = 0; j < kJobsPerSection; ++j) {
            Job* job = createJob([&log, &logMutex](const Job::Arg& arg) {
                std::lock_guard lock(logMutex);
                log.push_back(arg.section->getName());
                return false;
            });
            ASSERT_NE(job, nullptr);
            job->setOwnedBySection(true);
            sections.back()->addJob(job);
        }
        manager->addSection(sections.back().get());
    }

    for (int frame = 0; frame < 3; ++frame) {
        log.clear();
        manager->execute(0.0f);
        // Every job of a section is logged before any job of the next one.
        std::vector<std::string> expected;
        for (const std::string& name : expectedOrder)
            expected.insert(expected.end(), kJobsPerSection, name);
        EXPECT_EQ(log, expected) << "frame " << frame;
    }
    for (const SectionCase& spec : cases)
        manager->removeSection(spec.name);
}

TEST_F(JobSystem, FindAndRemoveSectionsByName) {
    ManagerPtr manager = makeManager(1);
    ASSERT_NE(manager, nullptr);
    SectionPtr physics = makeSection("Physics", 0);
    SectionPtr chara = makeSection("Chara", 16);
    SectionPtr charaTwin = makeSection("Chara", 20);
    manager->addSection(charaTwin.get());
    manager->addSection(chara.get());
    manager->addSection(physics.get());

    EXPECT_EQ(manager->findSection("Physics"), physics.get());
    EXPECT_EQ(manager->findSection("Chara"), chara.get()) << "first in key order";
    EXPECT_EQ(manager->findSection("Missing"), nullptr);
    EXPECT_EQ(manager->findSection(nullptr), nullptr);
    EXPECT_EQ(manager->removeSection("Missing"), nullptr);
    EXPECT_EQ(manager->removeSection(nullptr), nullptr);
    EXPECT_EQ(manager->findSection("Physics"), physics.get());

    std::atomic<int> calls{0};
    chara->addJob(makeCountingJob(&calls));
    EXPECT_EQ(manager->removeSection("Chara"), chara.get());
    EXPECT_EQ(manager->findSection("Chara"), charaTwin.get());
    manager->execute(0.0f);
    EXPECT_EQ(calls.load(), 0) << "a removed section no longer runs";
    EXPECT_EQ(chara->getJobCount(), 1) << "and is not touched";
}

TEST(JobSectionName, IsCutToThirtyCharacters) {
    JobSection longName("0123456789abcdefghijklmnopqrstuvwxyz", 3);
    EXPECT_STREQ(longName.getName(), "0123456789abcdefghijklmnopqrst");
    EXPECT_EQ(longName.getOrder(), 3u);
    JobSection noName(nullptr, 0);
    EXPECT_STREQ(noName.getName(), "");
}

// ---- job delivery ----

TEST_F(JobSystem, EveryJobRunsExactlyOncePerExecuteWithItsArguments) {
    const int jobCounts[] = {1, 3, 7, 20, 1000};
    constexpr int kFrames = 4;
    ManagerPtr manager = makeManager(0);
    ASSERT_NE(manager, nullptr);
    for (int count : jobCounts) {
        SCOPED_TRACE(count);
        SectionPtr section = makeSection("Work", 5);
        std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
        std::vector<Job*> jobs;
        std::atomic<int> badArgs{0};
        float expectedDelta = 0.0f;
        const int32_t woken = std::min(count, 7);
        for (int j = 0; j < count; ++j) {
            Job* job = createJob([&, j](const Job::Arg& arg) {
                calls[static_cast<size_t>(j)].fetch_add(1);
                const bool good = arg.section == section.get() && arg.job == jobs[static_cast<size_t>(j)] &&
                                  arg.userData == &calls[static_cast<size_t>(j)] && arg.deltaTime == expectedDelta &&
                                  arg.workerIndex >= 0 && arg.workerIndex < woken;
                if (!good)
                    badArgs.fetch_add(1);
                return false;
            });
            ASSERT_NE(job, nullptr);
            job->setOwnedBySection(true);
            job->setUserData(&calls[static_cast<size_t>(j)]);
            jobs.push_back(job);
            section->addJob(job);
        }
        manager->addSection(section.get());
        for (int frame = 1; frame <= kFrames; ++frame) {
            expectedDelta = 0.125f * frame;
            manager->execute(expectedDelta);
            int wrong = 0;
            for (const auto& c : calls)
                wrong += c.load() != frame;
            EXPECT_EQ(wrong, 0) << "frame " << frame;
        }
        EXPECT_EQ(badArgs.load(), 0);
        manager->removeSection("Work");
    }
}

TEST_F(JobSystem, JobIdsAreUniqueAndConsecutiveAcrossWorkers) {
    constexpr int kJobs = 500;
    ManagerPtr manager = makeManager(0);
    ASSERT_NE(manager, nullptr);
    SectionPtr section = makeSection("Ids", 0);
    std::mutex idMutex;
    std::vector<uint64_t> ids;
    for (int j = 0; j < kJobs; ++j) {
        Job* job = createJob([&](const Job::Arg&) {
            const uint64_t id = nextJobId();
            std::lock_guard lock(idMutex);
            ids.push_back(id);
            return true;
        });
        job->setOwnedBySection(true);
        section->addJob(job);
    }
    manager->addSection(section.get());
    manager->execute(0.0f);
    ASSERT_EQ(ids.size(), static_cast<size_t>(kJobs));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no id given twice";
    EXPECT_EQ(ids.back() - ids.front(), static_cast<uint64_t>(kJobs - 1)) << "none skipped";

    Job* a = createJob({});
    Job* b = createJob({});
    EXPECT_EQ(b->getId(), a->getId() + 1);
    EXPECT_GT(a->getId(), ids.back());
    destroyJob(a);
    destroyJob(b);
}

TEST_F(JobSystem, JobReturningTrueIsRemovedAfterItsLastRun) {
    const int64_t userBefore = userBlocks();
    {
        ManagerPtr manager = makeManager(0);
        ASSERT_NE(manager, nullptr);
        SectionPtr section = makeSection("Chara", 16);
        std::atomic<int> once{0}, thrice{0}, forever{0};
        section->addJob(makeCountingJob(&once, 1));
        section->addJob(makeCountingJob(&thrice, 3));
        section->addJob(makeCountingJob(&forever));
        manager->addSection(section.get());
        const int64_t withJobs = userBlocks();

        const int expectedCount[] = {2, 2, 1, 1, 1, 1};
        for (int frame = 0; frame < 6; ++frame) {
            manager->execute(0.0f);
            EXPECT_EQ(section->getJobCount(), expectedCount[frame]) << "frame " << frame;
        }
        EXPECT_EQ(once.load(), 1);
        EXPECT_EQ(thrice.load(), 3);
        EXPECT_EQ(forever.load(), 6);
        EXPECT_EQ(userBlocks(), withJobs - 2) << "finished section-owned jobs are deleted";
        manager->removeSection("Chara");
    }
    EXPECT_EQ(userBlocks(), userBefore);
}

TEST_F(JobSystem, DisabledAndEmptyJobsAreSkipped) {
    ManagerPtr manager = makeManager(0);
    ASSERT_NE(manager, nullptr);
    SectionPtr section = makeSection("S", 0);
    std::atomic<int> calls{0};
    Job* toggled = makeCountingJob(&calls, 1);
    toggled->setEnabled(false);
    Job* empty = createJob({});
    empty->setOwnedBySection(true);
    section->addJob(toggled);
    section->addJob(empty);
    manager->addSection(section.get());

    manager->execute(0.0f);
    manager->execute(0.0f);
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(section->getJobCount(), 2) << "skipped jobs stay registered";
    toggled->setEnabled(true);
    manager->execute(0.0f);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(section->getJobCount(), 1);
    manager->removeSection("S");
}

TEST_F(JobSystem, JobsAddedOrRemovedDuringARunTakeEffectNextExecute) {
    // One worker takes the jobs in list order, which makes the sequence within a section visible.
    ManagerPtr manager = makeManager(1);
    ASSERT_NE(manager, nullptr);
    SectionPtr section = makeSection("S", 0);
    std::vector<std::string> log;
    std::atomic<int> lateCalls{0};
    Job* victim = createJob([&](const Job::Arg&) {
        log.push_back("victim");
        return false;
    });
    victim->setOwnedBySection(true);
    bool acted = false;
    Job* actor = createJob([&](const Job::Arg& arg) {
        log.push_back("actor");
        if (!acted) {
            acted = true;
            arg.section->removeJob(victim);
            arg.section->addJob(makeCountingJob(&lateCalls));
        }
        return false;
    });
    actor->setOwnedBySection(true);
    section->addJob(victim);
    section->addJobFront(actor);
    manager->addSection(section.get());

    manager->execute(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"actor", "victim"})) << "the snapshot still holds the removed job";
    EXPECT_EQ(lateCalls.load(), 0) << "the added job waits for the next begin";
    log.clear();
    manager->execute(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"actor"}));
    EXPECT_EQ(lateCalls.load(), 1);
    manager->removeSection("S");
}

TEST_F(JobSystem, SectionDeletesOnlyTheJobsItOwns) {
    const int64_t userBefore = userBlocks();
    std::atomic<int> calls{0};
    Job* borrowed = createJob({});
    {
        SectionPtr section = makeSection("S", 0);
        Job* retired = makeCountingJob(&calls);
        section->addJob(makeCountingJob(&calls));
        section->addJob(retired);
        section->addJob(borrowed);
        section->removeJob(retired);
        section->removeJob(retired); // retired once, deleted once
        EXPECT_EQ(section->getJobCount(), 2);
        section->cleanup();
        EXPECT_EQ(userBlocks(), userBefore + 3) << "section, owned job and borrowed job";
    }
    EXPECT_EQ(userBlocks(), userBefore + 1) << "the borrowed job survives its section";
    destroyJob(borrowed);
    EXPECT_EQ(userBlocks(), userBefore);
}

// ---- JobHelper ----

namespace {

class Mover final : public JobHelper {
public:
    bool step(const Job::Arg& arg) {
        std::lock_guard lock(mutex);
        log.push_back(std::string(arg.section->getName()) + ":" + static_cast<const char*>(arg.userData));
        return false;
    }
    bool stepOnce(const Job::Arg& arg) {
        std::lock_guard lock(mutex);
        log.push_back(std::string("once:") + static_cast<const char*>(arg.userData));
        return true;
    }

    std::mutex mutex;
    std::vector<std::string> log;
};

char kFirst[] = "first";
char kSecond[] = "second";
char kFront[] = "front";

} // namespace

TEST_F(JobSystem, HelperRegistersByNameAndUnregistersEverything) {
    ManagerPtr manager = makeManager(1);
    ASSERT_NE(manager, nullptr);
    SectionPtr physics = makeSection("Physics", 0);
    SectionPtr chara = makeSection("Chara", 16);
    manager->addSection(chara.get());
    manager->addSection(physics.get());
    const int64_t userBefore = userBlocks();
    {
        Mover mover;
        Job* a = mover.addJobToSection(manager.get(), "Chara", "step", &Mover::step, kFirst);
        Job* b = mover.addJobToSection(manager.get(), "Chara", "step", &Mover::step, kSecond);
        Job* c = mover.addJobFrontToSection(manager.get(), "Chara", "step", &Mover::step, kFront);
        Job* d = mover.addJob(physics.get(), "once", &Mover::stepOnce, kFirst);
        ASSERT_TRUE(a && b && c && d);
        EXPECT_EQ(a->getUserData(), kFirst);
        EXPECT_FALSE(a->isOwnedBySection());
        EXPECT_LT(a->getId(), b->getId());

        const int64_t withJobs = userBlocks();
        EXPECT_EQ(mover.addJobToSection(manager.get(), "Missing", "step", &Mover::step, kFirst), nullptr);
        EXPECT_EQ(mover.addJobFrontToSection(manager.get(), nullptr, "step", &Mover::step, kFirst), nullptr);
        EXPECT_EQ(mover.addJobToSection(nullptr, "Chara", "step", &Mover::step, kFirst), nullptr);
        EXPECT_EQ(userBlocks(), withJobs) << "a missing section allocates nothing";

        manager->execute(0.0f);
        manager->execute(0.0f);
        const std::vector<std::string> expected = {
            "once:first", "Chara:front", "Chara:first", "Chara:second", // frame 1
            "Chara:front", "Chara:first", "Chara:second",               // frame 2: the finished job is gone
        };
        EXPECT_EQ(mover.log, expected);
        EXPECT_EQ(physics->getJobCount(), 0);
        EXPECT_EQ(userBlocks(), withJobs) << "the helper, not the section, deletes its finished job";

        mover.unregisterJobs();
        EXPECT_EQ(chara->getJobCount(), 0);
        EXPECT_EQ(userBlocks(), userBefore + 1) << "only the helper's own record is left";
        mover.log.clear();
        manager->execute(0.0f);
        EXPECT_TRUE(mover.log.empty());

        // Jobs added after an unregister are taken out again by the destructor.
        EXPECT_NE(mover.addJob(chara.get(), "step", &Mover::step, kFirst), nullptr);
        EXPECT_NE(mover.addJobFront(physics.get(), "step", [](const Job::Arg&) { return false; }, nullptr),
                  nullptr);
        EXPECT_EQ(mover.addJob(nullptr, "step", &Mover::step, kFirst), nullptr);
    }
    EXPECT_EQ(chara->getJobCount(), 0);
    EXPECT_EQ(physics->getJobCount(), 0);
    EXPECT_EQ(userBlocks(), userBefore);
    manager->removeSection("Chara");
    manager->removeSection("Physics");
}
