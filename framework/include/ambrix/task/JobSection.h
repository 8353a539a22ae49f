// A job section: an ordered group of independent jobs that the job manager's workers run in
// parallel. Sections themselves run one after another in ascending order key.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/task/Job.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {

class IJobSection {
public:
    virtual ~IJobSection() = default;
    virtual int32_t getJobCount() = 0;
    // Takes the run snapshot; called by the manager while no worker runs the section.
    virtual void begin(bool traced) = 0;
    // Called on each woken worker at once; hands out the snapshot's jobs one at a time.
    virtual void run(int32_t workerIndex, float deltaTime) = 0;
    // Called by the manager once every worker has left the section.
    virtual void cleanup() = 0;
    virtual void addJob(Job* job) = 0;
    virtual void addJobFront(Job* job) = 0;
    virtual void removeJob(Job* job) = 0;
    virtual uint32_t getOrder() = 0;
    virtual const char* getName() = 0;
};

class JobSection final : public IJobSection {
public:
    // Longer names are cut to this many characters.
    static constexpr int kMaxNameLength = 30;
    // Spin settings of both section locks: they guard a few instructions, so they never sleep.
    static constexpr int32_t kLockSpinCount = -1;
    static constexpr int32_t kLockSleepMilliseconds = 0;

    JobSection(const char* name, uint32_t order);
    // Deletes the section-owned jobs it still holds (finished, retired or registered).
    ~JobSection() override;
    JobSection(const JobSection&) = delete;
    JobSection& operator=(const JobSection&) = delete;

    int32_t getJobCount() override;
    void begin(bool traced) override;
    void run(int32_t workerIndex, float deltaTime) override;
    void cleanup() override;
    void addJob(Job* job) override;
    void addJobFront(Job* job) override;
    void removeJob(Job* job) override;
    uint32_t getOrder() override { return m_order; }
    const char* getName() override { return m_name; }

    bool isTraced() const { return m_traced; }

private:
    char m_name[kMaxNameLength + 1];
    uint32_t m_order;
    std::vector<Job*> m_jobs;
    // The snapshot the workers walk; positions m_cursor..m_runEnd are still to be handed out.
    std::vector<Job*> m_runList;
    std::vector<Job*> m_retired;
    size_t m_cursor = 0;
    size_t m_runEnd = 0;
    SpinLock m_listLock{kLockSpinCount, kLockSleepMilliseconds};
    SpinLock m_cursorLock{kLockSpinCount, kLockSleepMilliseconds};
    bool m_traced = false;
    bool m_dirty = false;
};

// A new section from the User heap (category 47); null when the heap has no room.
JobSection* createJobSection(const char* name, uint32_t order);
// Destroys a section made by createJobSection. Take it out of its manager first.
void destroyJobSection(IJobSection* section);

} // namespace ambrix
