// The event state: put in front while a story event runs over the field, so that the field's jobs
// and states that test for it hold still; the field mode removes it when the last event ends. It
// can start its event itself, stops the player, shows or hides the player model for the event and
// silences the interactive gimmicks; when it goes it clears the gimmick notices, lets the gimmicks
// decide their presence again and raises the map's knowledge level. The player's visibility is
// left as the event set it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateEvent final : public FMIState {
public:
    FMStateEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible);
    ~FMStateEvent() override;

    void initialize() override;
    // Puts the sky back (also run by the destructor).
    void finalize() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    bool getStartEvent() const { return m_startEvent; }
    int32_t getStartValue() const { return m_startValue; }
    bool isPlayerVisible() const { return m_playerVisible; }

    // The knowledge level the current map reaches once an event has run on it.
    static constexpr int32_t kMapKnowledgeAfterEvent = 10;
    // The class kind of the gimmicks an event silences.
    static constexpr int32_t kQuietGimmickKind = 23;

private:
    void enterWait() {}
    int32_t updateWait(float) { return 0; }
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateEvent>> m_runner;
    bool m_startEvent;
    int32_t m_startValue;
    bool m_playerVisible;
};
