// Job construction, the process-wide job-id counter and the User-heap home of jobs.
#include "ambrix/task/Job.h"

#include <utility>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {

namespace {

// The counter lock is held for one increment, so it never sleeps.
constexpr int32_t kJobIdLockSpinCount = -1;
constexpr int32_t kJobIdLockSleepMilliseconds = 0;

const vxgl::S_ALLOC_TAG kJobTag{vxgl::ALLOC_CATEGORY_OBJECT};

struct JobIdCounter {
    SpinLock lock{kJobIdLockSpinCount, kJobIdLockSleepMilliseconds};
    uint64_t last = 0;
};

// Made on first use, so jobs created by other globals' constructors find it ready.
JobIdCounter& jobIdCounter() {
    static JobIdCounter counter;
    return counter;
}

} // namespace

uint64_t nextJobId() {
    JobIdCounter& counter = jobIdCounter();
    SpinLockGuard guard(&counter.lock);
    return ++counter.last;
}

Job::Job(Function function) : m_id(nextJobId()), m_function(std::move(function)) {}

Job* createJob(Job::Function function) {
    return createObject<Job>(getHeapByKind(HEAP_KIND_USER), kJobTag, std::move(function));
}

void destroyJob(Job* job) {
    destroyObject(job, getHeapByKind(HEAP_KIND_USER));
}

} // namespace ambrix
