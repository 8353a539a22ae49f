// The render manager's worker pool: five general workers share one job list and one render worker,
// the only thread that records into the device's recording context during the frame's jobs, runs
// the other. A job starts once every job it depends on (in either list) is done; an id found in
// neither list counts as done. The general workers take any ready job; the render worker runs its
// list in list order, waiting for the next job's dependencies rather than starting a later job
// that is ready: the recording context leaves out states it already holds, so the frame's display
// list is the same from run to run only when its jobs record in the same order. runWorkers wakes all six threads and returns after every thread has
// finished its pass, so each job runs exactly once per call.
//
// Job states and thread status words are atomics written with release and read with acquire, so a
// job sees what the jobs it waits for wrote. A thread that finds nothing ready spins a bounded
// number of sweeps and then gives up its time slice between sweeps (a negative spin limit spins
// without end), so seven waiting threads do not starve the workers on a machine with few cores.
// Jobs and lists are fixed once the workers run; a frame only resets states, wakes and waits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "vxgl/system/SpinLock.h"

struct FrameworkProbe;

namespace vxgl {
class CDX11CriticalSection;
class CDX11SimpleThread;
} // namespace vxgl

namespace ambrix {

class RenderWorkerPool {
public:
    static constexpr int32_t kWorkerCount = 5;
    static constexpr int32_t kThreadCount = kWorkerCount + 1;
    static constexpr uint32_t kWorkerStackSize = 0x20000;
    static constexpr uint32_t kRenderStackSize = 0x10000;
    static constexpr int32_t kThreadPriorityIndex = 2;
    static constexpr const char* kWorkerName = "RenderManager";
    static constexpr const char* kRenderName = "RenderManagerR";
    static constexpr int32_t kMaxJobsPerList = 16;
    static constexpr int32_t kMaxDependencies = 4;
    // Sweeps before a waiting thread starts yielding between sweeps.
    static constexpr int32_t kDefaultSpinLimit = 1 << 12;

    enum JobState : uint8_t { JOB_WAITING = 0, JOB_RUNNING = 1, JOB_DONE = 2 };
    enum ListKind : int32_t { LIST_GENERAL = 0, LIST_RENDER = 1 };

    // The work of a job: called with the pool's owner and the job's id.
    using Work = void (*)(void* owner, int32_t id);

    struct Job {
        int32_t id = -1;
        Work work = nullptr;
        std::array<int32_t, kMaxDependencies> dependencies{};
        int32_t dependencyCount = 0;
        std::atomic<uint8_t> state{JOB_WAITING};
    };

    RenderWorkerPool();
    ~RenderWorkerPool();
    RenderWorkerPool(const RenderWorkerPool&) = delete;
    RenderWorkerPool& operator=(const RenderWorkerPool&) = delete;

    // Adds a job to the render list (true) or the general list. False, with nothing added, once
    // the workers run, for a null work, a full list, an id already used in either list, more than
    // kMaxDependencies dependencies or a render job that a render job listed before it waits for.
    bool addJob(int32_t id, Work work, const int32_t* dependencies, int32_t dependencyCount, bool renderList);

    // Creates the six critical sections and threads. False, with everything made so far stopped
    // again, without an engine system or when a thread or section cannot be made; also false when
    // the workers already run.
    bool startWorkers(void* owner);
    bool isRunning() const { return m_running; }
    // One pass of every job; returns when all six threads have finished. Nothing happens while the
    // workers do not run.
    void runWorkers();
    // Stops and joins the six threads (idle ones end without another pass) and frees the sections.
    void stopWorkers();

    // A negative limit spins without yielding.
    void setSpinLimit(int32_t sweeps) { m_spinLimit.store(sweeps, std::memory_order_relaxed); }
    int32_t getSpinLimit() const { return m_spinLimit.load(std::memory_order_relaxed); }

    int32_t getJobCount(int32_t list) const { return m_lists[list & 1].count; }
    // Passes every thread has run since the workers started (the render worker's at index 5).
    uint32_t getPassCount(int32_t thread) const;
    // The thread object of worker 0 .. 4, or of the render worker at index 5; null when stopped.
    vxgl::CDX11SimpleThread* getThread(int32_t index) const;

private:
    // The tests' reader of the private state (tests/support/framework): a job's state.
    friend struct ::FrameworkProbe;
    struct JobList {
        std::array<Job, kMaxJobsPerList> jobs;
        int32_t count = 0;
    };
    struct WorkerContext {
        RenderWorkerPool* pool = nullptr;
        JobList* own = nullptr;
        JobList* other = nullptr;
        SpinLock* lock = nullptr;
        // Only the list's first waiting job may start (the render worker's list).
        bool inOrder = false;
        vxgl::CDX11CriticalSection* section = nullptr;
        std::atomic<int32_t> status{2};
        std::atomic<bool> stop{false};
        std::atomic<uint32_t> passes{0};
    };

    static uint32_t threadMain(vxgl::CDX11SimpleThread* thread, void* argument);
    void runPass(WorkerContext& context);
    static bool isReady(const Job& job, const JobList& own, const JobList& other);
    static const Job* findJob(const JobList& list, int32_t id);
    void waitSweep(int32_t& sweeps) const;

    JobList m_lists[2];
    // Held for one scan of the general list; yields after a bounded spin like every other wait.
    SpinLock m_lock{1024, 0};
    // Contexts 0 .. 4 the workers, 5 the render worker; threads in the same order.
    std::array<WorkerContext, kThreadCount> m_contexts;
    std::array<vxgl::CDX11SimpleThread*, kThreadCount> m_threads{};
    void* m_owner = nullptr;
    bool m_running = false;
    std::atomic<int32_t> m_spinLimit{kDefaultSpinLimit};
};

} // namespace ambrix
