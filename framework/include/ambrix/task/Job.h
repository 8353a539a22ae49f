// One frame job: a callable a job section hands to one worker per execute. The callable answers
// true when the job has finished, after which the section drops it from its list.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ambrix {

class IJobSection;

class Job {
public:
    // What a worker passes to each call.
    struct Arg {
        IJobSection* section = nullptr;
        Job* job = nullptr;
        void* userData = nullptr;
        int32_t workerIndex = 0;
        float deltaTime = 0.0f;
    };
    using Function = std::function<bool(const Arg&)>;

    // Enabled, not finished, not owned by its section, no user data, and a fresh id.
    explicit Job(Function function);
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // The usual job: a member function of the posting object, bound to that object.
    template <class T>
    static Function bind(T* object, bool (T::*method)(const Arg&)) {
        return [object, method](const Arg& arg) { return (object->*method)(arg); };
    }

    uint64_t getId() const { return m_id; }
    const Function& getFunction() const { return m_function; }
    void* getUserData() const { return m_userData; }
    void setUserData(void* userData) { m_userData = userData; }
    bool isEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_relaxed); }
    bool isFinished() const { return m_finished.load(std::memory_order_relaxed); }
    void setFinished(bool finished) { m_finished.store(finished, std::memory_order_relaxed); }
    // When set, the section deletes the job once it has finished or been removed.
    bool isOwnedBySection() const { return m_ownedBySection; }
    void setOwnedBySection(bool owned) { m_ownedBySection = owned; }

private:
    uint64_t m_id;
    Function m_function;
    void* m_userData = nullptr;
    // Atomic because the owner may switch a job off while a worker looks at it.
    std::atomic<bool> m_enabled{true};
    std::atomic<bool> m_finished{false};
    bool m_ownedBySection = false;
};

// The next job id from the process-wide counter; the first is 1.
uint64_t nextJobId();

// Jobs live in the User heap (category 47). createJob answers null when the heap has no room.
Job* createJob(Job::Function function);
void destroyJob(Job* job);

} // namespace ambrix
