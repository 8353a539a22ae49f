// The caption mode and its registry.
#include "core/eventmode/EventTelopGameMode.h"

#include "core/gamemode/GameModeType.h"

EventTelopGameMode::EventTelopGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_EVENT_TELOP), m_telop(std::make_unique<EventTelop>()) {
    addTelop(this);
}

EventTelopGameMode::~EventTelopGameMode() {
    m_telop.reset();
    removeTelop(this);
}

const TelopList& EventTelopGameMode::getRegistry() { return getTelopList(); }

bool EventTelopGameMode::update(float dt) {
    m_telop->update(dt);
    return true;
}

bool EventTelopGameMode::render() {
    m_telop->render();
    return true;
}

bool EventTelopGameMode::isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) {
    m_telop->checkWait(cmd, done);
    return false;
}
