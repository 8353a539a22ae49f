// The GPU timeline tests drive (see GpuTimeline.h).
#include "GpuTimeline.h"

#include <cstring>

namespace platform::gpu {

// Sequences start at 1 because the counter is raised before it is stored, which leaves 0 to mean a
// query that never ended.
void GpuTimeline::end(Query& query) {
    std::lock_guard guard(m_lock);
    query.progress().sequence = ++m_issued;
    m_pending.emplace_back(&query);
}

void GpuTimeline::complete() {
    std::lock_guard guard(m_lock);
    for (Ref<Query>& query : m_pending) {
        Query::Progress& progress = query->progress();
        progress.endTicks = m_clock;
        // Only the first disjoint query in ending order takes the mark; resetting it here makes
        // later ones in the same pass read 0.
        if (query->GetDesc().Query == kQueryTimestampDisjoint) {
            progress.disjoint = m_nextDisjoint;
            m_nextDisjoint = false;
        }
    }
    m_pending.clear();
    m_completed = m_issued;
}

Result GpuTimeline::data(Query& query, void* data, uint32_t size) {
    std::lock_guard guard(m_lock);
    const Query::Progress& progress = query.progress();
    // After two ends and a complete(), m_completed is 2; ending the first query again gives it
    // sequence 3, so it answers kFalse until the next complete().
    if (progress.sequence == 0 || progress.sequence > m_completed)
        return kFalse;
    switch (query.GetDesc().Query) {
    case kQueryTimestamp:
        // A null or too small buffer is left unwritten but still gets kOk, so a caller can poll
        // without taking data.
        if (data && size >= 8)
            std::memcpy(data, &progress.endTicks, 8);
        break;
    case kQueryTimestampDisjoint:
        if (data && size >= sizeof(TimestampDisjointData)) {
            const TimestampDisjointData result{m_frequency, progress.disjoint ? 1 : 0};
            std::memcpy(data, &result, sizeof result);
        }
        break;
    default:
        if (data && size >= 4) {
            const int32_t done = 1;
            std::memcpy(data, &done, 4);
        }
        break;
    }
    return kOk;
}

void GpuTimeline::setFrequency(uint64_t ticks) {
    std::lock_guard guard(m_lock);
    m_frequency = ticks;
}

uint64_t GpuTimeline::frequency() {
    std::lock_guard guard(m_lock);
    return m_frequency;
}

// Leaves m_completed alone, so dropping a waiting query does not itself make it readable.
void GpuTimeline::clear() {
    std::lock_guard guard(m_lock);
    m_pending.clear();
}

} // namespace platform::gpu
