// The caption mode and its registry.
#include "core/EventTelopGameMode.h"

#include <algorithm>

#include "core/GameModeType.h"

namespace {
// Wraps a caption in a game mode and keeps a registry of the living caption modes. The constructor
// adds the mode and the destructor removes it, so the registry's plain pointers stay valid without
// owning anything. Update, render and wait queries are passed on to the caption.
std::vector<EventTelopGameMode*>& telopModeRegistry() {
    static std::vector<EventTelopGameMode*> modes;
    return modes;
}
} // namespace

EventTelopGameMode::EventTelopGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_EVENT_TELOP), m_telop(std::make_unique<EventTelop>()) {
    telopModeRegistry().push_back(this);
}

EventTelopGameMode::~EventTelopGameMode() {
    // The caption is destroyed while its mode is still registered.
    m_telop.reset();
    std::vector<EventTelopGameMode*>& modes = telopModeRegistry();
    if (auto it = std::find(modes.begin(), modes.end(), this); it != modes.end())
        modes.erase(it);
    // The registry outlives the heaps the modes live in: its storage goes with the last mode.
    if (modes.empty())
        std::vector<EventTelopGameMode*>().swap(modes);
}

const std::vector<EventTelopGameMode*>& EventTelopGameMode::getRegistry() { return telopModeRegistry(); }

bool EventTelopGameMode::update(float dt) {
    m_telop->update(dt);
    return true;
}

bool EventTelopGameMode::render() {
    m_telop->render();
    return true;
}

bool EventTelopGameMode::isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) {
    // The caption's answer arrives through done; the return value is false in every case.
    m_telop->checkWait(cmd, done);
    return false;
}
