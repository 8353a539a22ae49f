// JobHelper: posts jobs into sections and remembers them per section, so that every job it
// added can be taken out and deleted together.
#include "ambrix/task/JobHelper.h"

#include <map>
#include <utility>
#include <vector>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {

namespace {
// Creates jobs, hands them to sections and keeps a list per section so they can be withdrawn
// together. The add functions all go through post(), the section-name variants after a lookup in
// the manager. The helper owns the jobs: unregisterJobs or the helper's destruction deletes them,
// so returned pointers are valid only until then, and each section must outlive its registered
// jobs.
const vxgl::S_ALLOC_TAG kHelperTag{vxgl::ALLOC_CATEGORY_OBJECT};
// Room each section's job array starts with.
constexpr size_t kInitialJobsPerSection = 16;
} // namespace

// Copying is disabled because two copies would destroy the same jobs twice.
class JobHelper::Impl {
public:
    Impl() = default;
    virtual ~Impl() { unregisterJobs(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void remember(IJobSection* section, Job* job) {
        // Finds the section's list or creates it in one lookup; just a new list reserves its
        // starting room.
        auto [entry, inserted] = m_jobsBySection.try_emplace(section);
        if (inserted)
            entry->second.reserve(kInitialJobsPerSection);
        entry->second.push_back(job);
    }

    void unregisterJobs() {
        for (auto& [section, jobs] : m_jobsBySection) {
            for (Job* job : jobs) {
                // The section must let go of the job before it is destroyed, or it would keep a
                // dangling pointer.
                section->removeJob(job);
                destroyJob(job);
            }
        }
        // Emptying the map makes a second call harmless, such as the one from the destructor after
        // an explicit unregister.
        m_jobsBySection.clear();
    }

private:
    std::map<IJobSection*, std::vector<Job*>> m_jobsBySection;
};

JobHelper::JobHelper() : m_impl(createObject<Impl>(getHeapByKind(HEAP_KIND_USER), kHelperTag)) {}

JobHelper::~JobHelper() {
    destroyObject(m_impl, getHeapByKind(HEAP_KIND_USER));
}

Job* JobHelper::post(IJobSection* section, Job::Function function, void* userData, bool front) {
    // A null manager or an unknown section name also ends here, since the callers pass the failed
    // lookup on as a null section.
    if (section == nullptr || m_impl == nullptr)
        return nullptr;
    Job* job = createJob(std::move(function));
    if (job == nullptr)
        return nullptr;
    m_impl->remember(section, job);
    // Set before the section receives the job, so whoever takes it from there finds its data in
    // place.
    job->setUserData(userData);
    if (front)
        section->addJobFront(job);
    else
        section->addJob(job);
    return job;
}

Job* JobHelper::addJob(IJobSection* section, const char* jobName, Job::Function function, void* userData) {
    (void)jobName;
    return post(section, std::move(function), userData, false);
}

Job* JobHelper::addJobFront(IJobSection* section, const char* jobName, Job::Function function, void* userData) {
    (void)jobName;
    return post(section, std::move(function), userData, true);
}

Job* JobHelper::addJobToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                                Job::Function function, void* userData) {
    (void)jobName;
    IJobSection* section = manager != nullptr ? manager->findSection(sectionName) : nullptr;
    return post(section, std::move(function), userData, false);
}

Job* JobHelper::addJobFrontToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                                     Job::Function function, void* userData) {
    (void)jobName;
    IJobSection* section = manager != nullptr ? manager->findSection(sectionName) : nullptr;
    return post(section, std::move(function), userData, true);
}

void JobHelper::unregisterJobs() {
    if (m_impl != nullptr)
        m_impl->unregisterJobs();
}

} // namespace ambrix
