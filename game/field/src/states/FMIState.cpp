// What every field state shares: the event it waits for and its drop flag.
#include "field/states/FMIState.h"

#include "event/EventCheck.h"

namespace {

// The third value of an event's start-condition record: non-zero asks that the state that found
// the event be dropped when the event is over.
bool recordDropsFinder(const EventCheckRecord& record) { return record.reserved1 != 0; }

} // namespace

void FMIState::rememberEvent(int32_t eventId, bool keep) {
    if (eventId == -1)
        return;
    m_eventId = eventId;
    if (const EventCheckRecord* record = getEventCheckRecord(eventId))
        m_drop = recordDropsFinder(*record);
    if (keep)
        m_drop = false;
}
