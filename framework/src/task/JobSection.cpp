// Job sections: the registered jobs, the run snapshot the workers share through one cursor, and
// the removal of finished and removed jobs between runs.
#include "ambrix/task/JobSection.h"

#include <algorithm>
#include <cstring>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {
const vxgl::S_ALLOC_TAG kSectionTag{vxgl::ALLOC_CATEGORY_OBJECT};
} // namespace

JobSection::JobSection(const char* name, uint32_t order) : m_order(order) {
    const char* text = name != nullptr ? name : "";
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(kMaxNameLength));
    std::memcpy(m_name, text, length);
    m_name[length] = '\0';
}

JobSection::~JobSection() {
    cleanup();
    for (Job* job : m_jobs) {
        if (job->isOwnedBySection())
            destroyJob(job);
    }
}

int32_t JobSection::getJobCount() {
    SpinLockGuard guard(&m_listLock);
    return static_cast<int32_t>(m_jobs.size());
}

void JobSection::begin(bool traced) {
    m_traced = traced;
    {
        // Jobs may be added from other threads at any time, so the copy is taken under the list
        // lock even though no worker runs the section now.
        SpinLockGuard guard(&m_listLock);
        if (m_dirty) {
            m_runList = m_jobs;
            m_dirty = false;
        }
    }
    m_cursor = 0;
    m_runEnd = m_runList.size();
}

void JobSection::run(int32_t workerIndex, float deltaTime) {
    Job::Arg arg;
    arg.section = this;
    arg.workerIndex = workerIndex;
    arg.deltaTime = deltaTime;
    for (;;) {
        m_cursorLock.lock();
        if (m_cursor == m_runEnd) {
            m_cursorLock.unlock();
            return;
        }
        Job* job = m_runList[m_cursor++];
        m_cursorLock.unlock();

        if (!job->isEnabled() || !job->getFunction())
            continue;
        arg.job = job;
        arg.userData = job->getUserData();
        if (job->getFunction()(arg))
            job->setFinished(true);
    }
}

void JobSection::cleanup() {
    std::vector<Job*> doomed;
    {
        SpinLockGuard guard(&m_listLock);
        // Compact in place, keeping the order of the jobs that stay.
        size_t kept = 0;
        for (Job* job : m_jobs) {
            if (!job->isFinished())
                m_jobs[kept++] = job;
            else if (job->isOwnedBySection())
                m_retired.push_back(job);
        }
        if (kept != m_jobs.size()) {
            m_jobs.resize(kept);
            m_dirty = true;
        }
        doomed.swap(m_retired);
    }
    // Deleted outside the list lock: freeing takes the heap's lock, and no other lock is taken
    // while a section lock is held.
    for (Job* job : doomed)
        destroyJob(job);
}

void JobSection::addJob(Job* job) {
    if (job == nullptr)
        return;
    SpinLockGuard guard(&m_listLock);
    m_jobs.push_back(job);
    m_dirty = true;
}

void JobSection::addJobFront(Job* job) {
    if (job == nullptr)
        return;
    SpinLockGuard guard(&m_listLock);
    m_jobs.insert(m_jobs.begin(), job);
    m_dirty = true;
}

void JobSection::removeJob(Job* job) {
    if (job == nullptr)
        return;
    SpinLockGuard guard(&m_listLock);
    const auto found = std::find(m_jobs.begin(), m_jobs.end(), job);
    if (found != m_jobs.end()) {
        m_jobs.erase(found);
        m_dirty = true;
    }
    // A job removed twice is retired once, so it is deleted once.
    if (job->isOwnedBySection() && std::find(m_retired.begin(), m_retired.end(), job) == m_retired.end())
        m_retired.push_back(job);
}

JobSection* createJobSection(const char* name, uint32_t order) {
    return createObject<JobSection>(getHeapByKind(HEAP_KIND_USER), kSectionTag, name, order);
}

void destroyJobSection(IJobSection* section) {
    destroyObject(section, getHeapByKind(HEAP_KIND_USER));
}

} // namespace ambrix
