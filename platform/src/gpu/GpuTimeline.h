// The GPU timeline tests drive (GpuTest.h): queries are numbered as they end and complete when the
// timeline reaches them. The recorder answers every query from it; the Vulkan executor answers
// from it the queries its device did not run.
#pragma once

#include "platform/gpu/Gpu.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::gpu {

class GpuTimeline {
public:
    // The query waits for the work issued so far.
    void end(Query& query);
    // Every query ended so far is reached; timestamps read the clock now.
    void complete();
    // kOk with the query's data once it is reached, kFalse before (or when it never ended).
    Result data(Query& query, void* data, uint32_t size);

    // setClock and markNextDisjoint are the tests' (defined with their GPU controls).
    void setClock(uint64_t ticks);
    void setFrequency(uint64_t ticks);
    uint64_t frequency();
    void markNextDisjoint();
    // A device that presents runs its GPU on its own: a flush of the immediate context completes
    // the work ended so far. Without a swap chain, tests drive the timeline.
    void setCompleteOnFlush() { m_completeOnFlush = true; }
    void flushed() {
        if (m_completeOnFlush)
            complete();
    }
    // Drops the queries still waiting (the device is going).
    void clear();

private:
    std::mutex m_lock;
    uint64_t m_issued = 0;
    uint64_t m_completed = 0;
    uint64_t m_clock = 0;
    uint64_t m_frequency = 1000000000;
    bool m_nextDisjoint = false;
    std::atomic<bool> m_completeOnFlush{false};
    std::vector<Ref<Query>> m_pending;
};

} // namespace platform::gpu
