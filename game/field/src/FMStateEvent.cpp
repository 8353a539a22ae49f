// The event state.
#include "field/FMStateEvent.h"

#include "field/FMStateCore.h"
#include "field/FMWorld.h"

// Keeps the field world animating and drawing while an event runs. Construction stores only the
// event id and start settings; the state id is set in initialize(), and a missing world is simply
// skipped.
FMStateEvent::FMStateEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible)
    : m_startEvent(startEvent), m_startValue(startValue), m_playerVisible(playerVisible) {
    setEventId(eventId);
}

void FMStateEvent::initialize() { setStateId(FM_STATE_EVENT); }

bool FMStateEvent::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateEvent::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    return true;
}
