// The job manager: a pool of named worker threads and an ordered list of job sections. Once per
// frame execute runs the sections in ascending order key; the jobs of one section are spread over
// as many workers as the section has jobs.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ambrix/task/JobSection.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/SimpleThread.h"

struct FrameworkProbe;

namespace ambrix {

class IJobManager {
public:
    virtual ~IJobManager() = default;
    // The first section with that name; null when none has it or name is null.
    virtual IJobSection* findSection(const char* name) = 0;
    // The manager does not own its sections.
    virtual void addSection(IJobSection* section) = 0;
    // Takes the first section with that name out of the list and answers it (not deleted).
    virtual IJobSection* removeSection(const char* name) = 0;
    virtual void execute(float deltaTime) = 0;
    // Marks the next execute as traced for every section's begin.
    virtual void requestTrace() = 0;
    virtual int32_t getWorkerCount() = 0;
};

// Per-worker hand-over between the manager and its thread. Each on its own cache line, since the
// manager polls every state while the workers write theirs.
struct alignas(64) JobWorkerContext {
    enum State : int32_t {
        STATE_ASSIGNED = 0,
        STATE_RUNNING = 1,
        STATE_RAN = 2,
        STATE_COLLECTED = 3,
    };

    std::atomic<bool> stop{false};
    int32_t workerIndex = 0;
    float deltaTime = 0.0f;
    IJobSection* section = nullptr;
    std::atomic<int32_t> state{STATE_ASSIGNED};
    // Held by the worker for the whole of a section's run; the manager enters it to wait.
    vxgl::CDX11CriticalSection* lock = nullptr;
};

class JobManager final : public IJobManager {
public:
    // A worker count of 0 (or less) asks for this many workers.
    static constexpr int32_t kDefaultWorkerCount = 7;
    // Worker names: prefix and index, cut to the buffer.
    static constexpr const char* kWorkerNameFormat = "%sJobWorker[%d]";
    static constexpr int kWorkerNameBytes = 32;
    // Below normal.
    static constexpr int32_t kWorkerPriorityIndex = 2;

    // Creates the workers; they sleep until first woken. isValid tells whether all of them
    // could be had.
    JobManager(int32_t workerCount, uint32_t stackSize, const char* namePrefix);
    // Ends every worker (woken or not) and joins it. The sections are not deleted.
    ~JobManager() override;
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    IJobSection* findSection(const char* name) override;
    void addSection(IJobSection* section) override;
    IJobSection* removeSection(const char* name) override;
    void execute(float deltaTime) override;
    void requestTrace() override { m_traceRequested = true; }
    int32_t getWorkerCount() override { return static_cast<int32_t>(m_workerThreads.size()); }

    bool isValid() const { return m_valid; }

private:
    // The tests' reader of the private state (tests/support/framework): the workers' ids and names.
    friend struct ::FrameworkProbe;
    static uint32_t workerMain(vxgl::CDX11SimpleThread* thread, void* argument);

    bool m_traceRequested = false;
    bool m_valid = false;
    std::vector<IJobSection*> m_sections;
    std::vector<vxgl::CDX11SimpleThread*> m_workerThreads;
    // Sized once at construction: the threads hold the addresses of their contexts.
    std::vector<JobWorkerContext> m_workers;
};

// A new manager from the User heap (category 47). The first argument is not used (callers pass
// 2). Answers null when the heap has no room or a worker thread or its lock cannot be created.
JobManager* createJobManager(int32_t unused, int32_t workerCount, uint32_t stackSize, const char* namePrefix);
// Ends the workers and frees a manager made by createJobManager.
void destroyJobManager(IJobManager* manager);

} // namespace ambrix
