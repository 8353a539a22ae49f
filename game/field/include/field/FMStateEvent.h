// The event state: put in front while a story event runs over the field, so that the field's jobs
// and states that test for it hold still; the field mode removes it when the last event ends. The
// field world keeps running under it. How it starts its event and shows the player is not part of
// it yet: the event manager already runs the queued event.
#pragma once

#include <cstdint>

#include "field/FMIState.h"

class FMStateEvent final : public FMIState {
public:
    FMStateEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible);

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    bool getStartEvent() const { return m_startEvent; }
    int32_t getStartValue() const { return m_startValue; }
    bool isPlayerVisible() const { return m_playerVisible; }

private:
    bool m_startEvent;
    int32_t m_startValue;
    bool m_playerVisible;
};
