/*
 * Holds one process-wide event query in an atomic pointer and answers false while none is
 * installed.
 */
#include "data/story/EventExecutedQuery.h"

#include <atomic>

namespace {
std::atomic<EventExecutedQuery> g_query{nullptr};
} // namespace

void setEventExecutedQuery(EventExecutedQuery query) { g_query.store(query); }

bool isEventExecuted(int32_t eventId) {
    const EventExecutedQuery query = g_query.load();
    return eventId >= 0 && query != nullptr && query(eventId);
}
