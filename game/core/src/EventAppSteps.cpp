// Loading and releasing the event process data and the choice texts; the conversation modes.
#include "core/EventAppSteps.h"

#include "ambrix/core/Framework.h"
#include "core/AppSteps.h"
#include "core/EventModeCreators.h"
#include "core/EventRunLog.h"
#include "event/BalloonSelectData.h"
#include "event/EventProcessData.h"

namespace {

// Ties the event data to the application's load and release steps and registers the conversation
// modes. The choice texts load in a step of their own but are released together with the event
// process data.
bool loadEventData() {
    if (createEventProcessData() == nullptr)
        return false;
    // The data object must exist before it can be filled.
    loadEventProcessData();
    return true;
}

bool releaseEventData() {
    destroyEventProcessData();
    releaseBalloonSelectData();
    return true;
}

int32_t frameworkFrame() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    // -1 stands for no framework, for instance outside its lifetime.
    return framework != nullptr ? framework->getFrameCount() : -1;
}

} // namespace

void installEventAppSteps() {
    setAppStep(APP_STEP_LOAD_EVENT_DATA, &loadEventData);
    setAppStep(APP_STEP_RELEASE_EVENT_DATA, &releaseEventData);
    setAppStep(APP_STEP_LOAD_BALLOON_SELECT, &loadBalloonSelectData);
    registerEventModeCreators();
    EventRunLog::setFrameSource(&frameworkFrame);
}
