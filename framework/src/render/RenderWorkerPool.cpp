// The render manager's worker pool.
#include "ambrix/render/RenderWorkerPool.h"

#include "platform/threads/Threads.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {
// The render worker takes the index just past the general workers, so comparing an index with this
// constant tells the two kinds apart.
constexpr int32_t kRenderContext = RenderWorkerPool::kWorkerCount;
} // namespace

RenderWorkerPool::RenderWorkerPool() = default;

RenderWorkerPool::~RenderWorkerPool() { stopWorkers(); }

const RenderWorkerPool::Job* RenderWorkerPool::findJob(const JobList& list, int32_t id) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.jobs[size_t(i)].id == id)
            return &list.jobs[size_t(i)];
    return nullptr;
}

// Adds a job only while the pool is stopped, so the workers can read the lists without guarding
// against growth. Ids are unique across both lists because findJob() looks dependencies up by id
// alone. A dependency need not exist yet; a refused call leaves both lists as they were.
bool RenderWorkerPool::addJob(int32_t id, Work work, const int32_t* dependencies, int32_t dependencyCount,
                              bool renderList) {
    JobList& list = m_lists[renderList ? LIST_RENDER : LIST_GENERAL];
    if (m_running || work == nullptr || list.count >= kMaxJobsPerList || dependencyCount < 0 ||
        dependencyCount > kMaxDependencies || (dependencyCount > 0 && dependencies == nullptr) ||
        findJob(m_lists[0], id) != nullptr || findJob(m_lists[1], id) != nullptr)
        return false;
    // The render worker runs its list in list order, so a render job named as a dependency by
    // one listed before it would never start.
    if (renderList)
        for (int32_t i = 0; i < list.count; ++i) {
            // With job 1 listed and depending on job 2, adding job 2 to the render list is refused
            // here. The general list has no such order to keep, since its workers pass over a job
            // that is not ready.
            const Job& earlier = list.jobs[size_t(i)];
            for (int32_t d = 0; d < earlier.dependencyCount; ++d)
                if (earlier.dependencies[size_t(d)] == id)
                    return false;
        }
    Job& job = list.jobs[size_t(list.count)];
    job.id = id;
    job.work = work;
    job.dependencyCount = dependencyCount;
    for (int32_t i = 0; i < dependencyCount; ++i)
        job.dependencies[size_t(i)] = dependencies[i];
    job.state.store(JOB_WAITING, std::memory_order_relaxed);
    ++list.count;
    return true;
}

bool RenderWorkerPool::startWorkers(void* owner) {
    vxgl::CDX11System* system = vxgl::getSystem();
    if (m_running || system == nullptr)
        return false;
    m_owner = owner;
    for (int32_t i = 0; i < kThreadCount; ++i) {
        WorkerContext& context = m_contexts[size_t(i)];
        const bool render = i == kRenderContext;
        context.pool = this;
        context.own = &m_lists[render ? LIST_RENDER : LIST_GENERAL];
        context.other = &m_lists[render ? LIST_GENERAL : LIST_RENDER];
        // Several general workers pick from one list and need the lock; the render worker is the
        // only one to pick from its own.
        context.lock = render ? nullptr : &m_lock;
        context.inOrder = render;
        // Status is -1 when a pass has been asked for, 0 while it runs and 2 when it has ended or
        // none was asked for.
        context.status.store(2, std::memory_order_relaxed);
        context.stop.store(false, std::memory_order_relaxed);
        context.passes.store(0, std::memory_order_relaxed);
        context.section = vxgl::createCriticalSection(system);
    }
    // Every context is filled in before a thread exists. A failure below goes through
    // stopWorkers(), which skips empty slots and clears this flag again.
    m_running = true;
    for (int32_t i = 0; i < kThreadCount; ++i) {
        WorkerContext& context = m_contexts[size_t(i)];
        const bool render = i == kRenderContext;
        if (context.section == nullptr) {
            stopWorkers();
            return false;
        }
        m_threads[size_t(i)] = system->createThread(&RenderWorkerPool::threadMain, &context,
                                                    render ? kRenderStackSize : kWorkerStackSize,
                                                    kThreadPriorityIndex, render ? kRenderName : kWorkerName);
        if (m_threads[size_t(i)] == nullptr) {
            stopWorkers();
            return false;
        }
    }
    return true;
}

void RenderWorkerPool::stopWorkers() {
    for (WorkerContext& context : m_contexts)
        context.stop.store(true, std::memory_order_release);
    // A thread never woken runs its entry on this wake, sees the stop flag and ends at once; an
    // idle one ends without another pass.
    for (vxgl::CDX11SimpleThread*& thread : m_threads) {
        if (thread == nullptr)
            continue;
        thread->wake();
        thread->join();
        thread->release();
        thread = nullptr;
    }
    // The sections go only after every thread is joined, because threadMain() enters and leaves
    // them.
    for (WorkerContext& context : m_contexts) {
        if (context.section != nullptr)
            context.section->release();
        context.section = nullptr;
    }
    m_running = false;
}

// Counts calls up to the limit, then yields. With a limit of 100 the first 100 calls return at
// once and later ones sleep; a limit of 0 sleeps on each call, and a negative one never sleeps.
void RenderWorkerPool::waitSweep(int32_t& sweeps) const {
    const int32_t limit = m_spinLimit.load(std::memory_order_relaxed);
    if (limit < 0 || sweeps < limit) {
        ++sweeps;
        return;
    }
    platform::Sleep(0);
}

void RenderWorkerPool::runWorkers() {
    if (!m_running)
        return;
    for (JobList& list : m_lists)
        for (int32_t i = 0; i < list.count; ++i)
            list.jobs[size_t(i)].state.store(JOB_WAITING, std::memory_order_relaxed);
    // Set before the wake so that a status of 2 left by the last pass is not taken for this one.
    for (WorkerContext& context : m_contexts)
        context.status.store(-1, std::memory_order_relaxed);
    // The wake is the release point: the threads see the reset states after it.
    std::atomic_thread_fence(std::memory_order_release);
    for (vxgl::CDX11SimpleThread* thread : m_threads)
        thread->wake();
    // Render worker first, then workers 0 .. 4: wait for the pass to start, then for its section.
    static constexpr int32_t kWaitOrder[kThreadCount] = {kRenderContext, 0, 1, 2, 3, 4};
    for (const int32_t index : kWaitOrder) {
        WorkerContext& context = m_contexts[size_t(index)];
        int32_t sweeps = 0;
        while (context.status.load(std::memory_order_acquire) < 0)
            waitSweep(sweeps);
        // A worker enters its section before it stores status 0, so by now it either holds the
        // section or has finished the pass; entering it therefore blocks until the pass is over.
        context.section->enter();
        context.section->leave();
    }
}

uint32_t RenderWorkerPool::threadMain(vxgl::CDX11SimpleThread* thread, void* argument) {
    auto* context = static_cast<WorkerContext*>(argument);
    // The first wake starts the entry; later ones pass waitHandle.
    while (!context->stop.load(std::memory_order_acquire)) {
        context->section->enter();
        context->status.store(0, std::memory_order_release);
        context->pool->runPass(*context);
        context->passes.fetch_add(1, std::memory_order_relaxed);
        context->status.store(2, std::memory_order_release);
        context->section->leave();
        thread->waitHandle();
    }
    return 0;
}

// An id found in neither list counts as met. The acquire load pairs with the release store of
// JOB_DONE in runPass(), so a dependent job sees what its dependency wrote.
bool RenderWorkerPool::isReady(const Job& job, const JobList& own, const JobList& other) {
    for (int32_t i = 0; i < job.dependencyCount; ++i) {
        const int32_t id = job.dependencies[size_t(i)];
        const Job* dependency = findJob(own, id);
        if (dependency == nullptr)
            dependency = findJob(other, id);
        if (dependency != nullptr && dependency->state.load(std::memory_order_acquire) != JOB_DONE)
            return false;
    }
    return true;
}

// Runs jobs until its own list has none waiting; jobs still running on other workers do not hold
// it. If job 2 depends on job 1, a second worker finds 2 not ready, sweeps until 1 is done and
// then runs it.
void RenderWorkerPool::runPass(WorkerContext& context) {
    JobList& own = *context.own;
    int32_t sweeps = 0;
    for (;;) {
        Job* picked = nullptr;
        bool waiting = false;
        if (context.lock != nullptr)
            context.lock->lock();
        for (int32_t i = 0; i < own.count; ++i) {
            Job& job = own.jobs[size_t(i)];
            if (job.state.load(std::memory_order_acquire) != JOB_WAITING)
                continue;
            if (picked == nullptr && isReady(job, own, *context.other)) {
                // For the general list this is set under the lock, so no other worker can pick the
                // same job.
                job.state.store(JOB_RUNNING, std::memory_order_relaxed);
                picked = &job;
            } else {
                waiting = true;
            }
            // In order, only the first waiting job is looked at, so a later one cannot overtake
            // it.
            if (context.inOrder)
                break;
        }
        if (context.lock != nullptr)
            context.lock->unlock();
        if (picked != nullptr) {
            // Runs outside the lock so the other workers can pick jobs meanwhile.
            picked->work(m_owner, picked->id);
            picked->state.store(JOB_DONE, std::memory_order_release);
            sweeps = 0;
            continue;
        }
        if (!waiting)
            return;
        waitSweep(sweeps);
    }
}

uint32_t RenderWorkerPool::getPassCount(int32_t thread) const {
    return thread >= 0 && thread < kThreadCount ? m_contexts[size_t(thread)].passes.load(std::memory_order_relaxed)
                                                : 0;
}

vxgl::CDX11SimpleThread* RenderWorkerPool::getThread(int32_t index) const {
    return index >= 0 && index < kThreadCount ? m_threads[size_t(index)] : nullptr;
}

} // namespace ambrix
