// The job manager: its worker threads, the ordered section list and the per-frame run that
// hands each section to as many workers as it has jobs and collects them again.
#include "ambrix/task/JobManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

const vxgl::S_ALLOC_TAG kJobManagerTag{vxgl::ALLOC_CATEGORY_OBJECT};

// Sweeps over the worker states before the collecting thread starts giving up its time slice
// between sweeps. Workers normally start within this many sweeps; yielding afterwards keeps an
// overcommitted machine from starving the very workers being waited for.
constexpr int kCollectSpinSweeps = 1 << 14;

} // namespace

JobManager::JobManager(int32_t workerCount, uint32_t stackSize, const char* namePrefix)
    : m_workers(static_cast<size_t>(workerCount > 0 ? workerCount : kDefaultWorkerCount)) {
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system == nullptr) {
        m_workers.clear();
        return;
    }
    const char* prefix = namePrefix != nullptr ? namePrefix : "";
    m_workerThreads.reserve(m_workers.size());
    for (size_t i = 0; i < m_workers.size(); ++i) {
        JobWorkerContext& context = m_workers[i];
        context.workerIndex = static_cast<int32_t>(i);
        // The lock exists before the thread can first be woken.
        context.lock = vxgl::createCriticalSection(system);
        if (context.lock == nullptr)
            return;
        char name[kWorkerNameBytes];
        std::snprintf(name, sizeof name, kWorkerNameFormat, prefix, static_cast<int>(i));
        vxgl::CDX11SimpleThread* thread =
            system->createThread(&JobManager::workerMain, &context, stackSize, kWorkerPriorityIndex, name);
        if (thread == nullptr)
            return;
        m_workerThreads.push_back(thread);
    }
    m_valid = true;
}

JobManager::~JobManager() {
    for (JobWorkerContext& context : m_workers)
        context.stop.store(true, std::memory_order_release);
    // A worker never woken runs its entry on this wake, sees the stop flag and ends at once.
    for (vxgl::CDX11SimpleThread* thread : m_workerThreads) {
        thread->wake();
        thread->join();
        thread->release();
    }
    for (JobWorkerContext& context : m_workers) {
        if (context.lock != nullptr)
            context.lock->release();
        context.lock = nullptr;
    }
    m_workerThreads.clear();
    m_workers.clear();
    m_sections.clear();
}

IJobSection* JobManager::findSection(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (IJobSection* section : m_sections) {
        if (std::strcmp(section->getName(), name) == 0)
            return section;
    }
    return nullptr;
}

void JobManager::addSection(IJobSection* section) {
    if (section == nullptr)
        return;
    m_sections.push_back(section);
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](IJobSection* a, IJobSection* b) { return a->getOrder() < b->getOrder(); });
}

IJobSection* JobManager::removeSection(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (std::strcmp((*it)->getName(), name) == 0) {
            IJobSection* section = *it;
            m_sections.erase(it);
            return section;
        }
    }
    return nullptr;
}

void JobManager::execute(float deltaTime) {
    const size_t workerCount = m_workerThreads.size();
    for (IJobSection* section : m_sections) {
        for (JobWorkerContext& context : m_workers) {
            context.section = section;
            context.deltaTime = deltaTime;
            context.state.store(JobWorkerContext::STATE_ASSIGNED, std::memory_order_relaxed);
        }
        const int32_t jobCount = section->getJobCount();
        if (jobCount <= 0)
            continue;
        section->begin(m_traceRequested);

        // Only as many workers as there are jobs; a worker with nothing left returns at once.
        const size_t woken = std::min(static_cast<size_t>(jobCount), workerCount);
        for (size_t i = 0; i < woken; ++i)
            m_workerThreads[i]->wake();

        // Each woken worker holds its lock from before it reports running until after it
        // reports having run, so entering the lock waits out the rest of its run.
        size_t collected = 0;
        for (int sweep = 0; collected < woken; ++sweep) {
            for (size_t i = 0; i < woken; ++i) {
                JobWorkerContext& context = m_workers[i];
                const int32_t state = context.state.load(std::memory_order_acquire);
                if (state != JobWorkerContext::STATE_RUNNING && state != JobWorkerContext::STATE_RAN)
                    continue;
                context.lock->enter();
                context.state.store(JobWorkerContext::STATE_COLLECTED, std::memory_order_relaxed);
                context.lock->leave();
                ++collected;
            }
            if (sweep >= kCollectSpinSweeps && collected < woken)
                platform::Sleep(0);
        }
        section->cleanup();
    }
    m_traceRequested = false;
}

uint32_t JobManager::workerMain(vxgl::CDX11SimpleThread* thread, void* argument) {
    auto* context = static_cast<JobWorkerContext*>(argument);
    if (context == nullptr)
        return 0;
    while (!context->stop.load(std::memory_order_acquire)) {
        context->lock->enter();
        context->state.store(JobWorkerContext::STATE_RUNNING, std::memory_order_release);
        if (context->section != nullptr)
            context->section->run(context->workerIndex, context->deltaTime);
        context->state.store(JobWorkerContext::STATE_RAN, std::memory_order_release);
        context->lock->leave();
        thread->waitHandle();
    }
    return 0;
}

JobManager* createJobManager(int32_t unused, int32_t workerCount, uint32_t stackSize, const char* namePrefix) {
    (void)unused;
    JobManager* manager =
        createObject<JobManager>(getHeapByKind(HEAP_KIND_USER), kJobManagerTag, workerCount, stackSize, namePrefix);
    if (manager != nullptr && !manager->isValid()) {
        destroyJobManager(manager);
        return nullptr;
    }
    return manager;
}

void destroyJobManager(IJobManager* manager) {
    destroyObject(manager, getHeapByKind(HEAP_KIND_USER));
}

} // namespace ambrix
