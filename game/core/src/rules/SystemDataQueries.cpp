/*
 * Answers game queries through function pointers kept in one shared copy; a null pointer makes the
 * query return 0 or false and makes the setter do nothing.
 */
#include "core/rules/SystemDataQueries.h"

namespace {
SystemDataQueries g_queries;
}

// Replaces the whole set, so a pointer left null here also drops the one installed before.
void setSystemDataQueries(const SystemDataQueries& queries) { g_queries = queries; }

uint32_t SystemDataQueries::eventMark(int32_t eventId) {
    return g_queries.getEventMark != nullptr ? g_queries.getEventMark(eventId) : 0;
}

bool SystemDataQueries::flagRecord0() { return g_queries.getFlagRecord0 != nullptr && g_queries.getFlagRecord0(); }

void SystemDataQueries::setFlagRecord0To(uint8_t value) {
    if (g_queries.setFlagRecord0 != nullptr)
        g_queries.setFlagRecord0(value);
}

int32_t SystemDataQueries::eventFlagValue(int32_t index) {
    return g_queries.getEventFlagValue != nullptr ? g_queries.getEventFlagValue(index) : 0;
}
