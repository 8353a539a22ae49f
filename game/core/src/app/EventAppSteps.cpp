// Loading and releasing the event process data, the event start conditions and the choice texts;
// the conversation modes; the event check's questions to the event manager.
#include "core/app/EventAppSteps.h"

#include "ambrix/core/Framework.h"
#include "core/app/AppSteps.h"
#include "core/eventmode/EventModeCreators.h"
#include "core/event/EventRunLog.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "event/BalloonSelectData.h"
#include "event/EventCheck.h"
#include "event/EventProcessData.h"

namespace {

bool isClosing() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// The start conditions first, then the process table; each holder is created and then read, and
// a close asked for meanwhile stops after whichever of the four came last.
bool loadEventData() {
    if (createEventCheckData() == nullptr || isClosing())
        return false;
    loadEventCheckData();
    if (isClosing() || createEventProcessData() == nullptr || isClosing())
        return false;
    loadEventProcessData();
    return !isClosing();
}

bool releaseEventData() {
    destroyEventProcessData();
    destroyEventCheckData();
    releaseBalloonSelectData();
    return true;
}

bool isAnyEventRunning() {
    const EventManager* manager = EventManager::getFirst();
    return manager != nullptr && manager->isEventRunning();
}

bool startCheckedEvent(const EventStartRecord& record) {
    EventManager* manager = EventManager::getFirst();
    return manager != nullptr && manager->startEventByIndex(record, EVENT_QUEUE_FRONT);
}

// The event manager asks for the event that follows an ended one and starts it itself.
// The flag the last battle's result left for a party slot (the member's mark the field keeps).
bool lastBattleFlag(int32_t slot) {
    return slot >= 0 && slot < FieldTransition::kMemberCount && FieldTransition::getMemberMark(slot) != 0;
}

bool findFollowUpEvent(int32_t triggerKind, int32_t endedEvent, EventStartRecord& out) {
    out = askEventCheck(EventCheckQuery(triggerKind, {endedEvent}), false);
    return out.eventIndex >= 0;
}

int32_t frameworkFrame() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getFrameCount() : -1;
}

} // namespace

void installEventAppSteps() {
    setAppStep(APP_STEP_LOAD_EVENT_DATA, &loadEventData);
    setAppStep(APP_STEP_RELEASE_EVENT_DATA, &releaseEventData);
    setAppStep(APP_STEP_LOAD_BALLOON_SELECT, &loadBalloonSelectData);
    registerEventModeCreators();
    EventCheckServices services = eventCheckServices();
    services.isAnyEventRunning = &isAnyEventRunning;
    services.startCheckedEvent = &startCheckedEvent;
    services.lastBattleFlag = &lastBattleFlag;
    setEventCheckServices(services);
    EventManager::setEventCheck(&findFollowUpEvent);
    EventRunLog::setFrameSource(&frameworkFrame);
}
