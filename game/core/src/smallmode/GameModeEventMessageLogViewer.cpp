// The message-log viewer mode.
#include "core/smallmode/GameModeEventMessageLogViewer.h"

#include <algorithm>

#include "core/gamemode/GameModeManager.h"

GameModeEventMessageLogViewer::GameModeEventMessageLogViewer(GameModeManager* manager, IGameMode* caller)
    : GameModeBase(manager, GAME_MODE_TYPE_MESSAGE_LOG), m_pCaller(caller) {}

GameModeEventMessageLogViewer::~GameModeEventMessageLogViewer() { m_view.setOpen(false); }

void GameModeEventMessageLogViewer::start() {
    m_view.setUp();
    m_view.setOpen(true);
}

// The window's animation runs here; its input, scrolling and closing run in update, after the
// caller's update.
bool GameModeEventMessageLogViewer::animate(float dt) {
    m_view.update(dt);
    if (m_view.isOpen())
        return true;
    // Repeated every frame until the manager has carried the removal out.
    if (m_pCaller != nullptr && m_pCaller->getTypeId() == GAME_MODE_TYPE_WORLDMAP)
        popMode(getLayer());
    else if (getManager() != nullptr)
        getManager()->requestRemoveType(getLayer(), GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_MESSAGE_LOG));
    return true;
}

// A caller added to the viewer's own group is updated and drawn by the manager in the same pass;
// running it here too would step and draw it twice a frame. Only a caller the viewer hides (one
// pushed over, or on another layer) is run by the viewer.
bool GameModeEventMessageLogViewer::runsCaller() const {
    if (m_pCaller == nullptr)
        return false;
    const GameModeManager* manager = getManager();
    const int32_t layer = getLayer();
    const int32_t groups = manager != nullptr ? manager->getGroupCount(layer) : 0;
    const GameModeManager::ModeGroup* group = groups > 0 ? manager->getGroup(layer, groups - 1) : nullptr;
    return group == nullptr || std::find(group->begin(), group->end(), this) == group->end() ||
           std::find(group->begin(), group->end(), m_pCaller) == group->end();
}

bool GameModeEventMessageLogViewer::update(float dt) {
    if (runsCaller())
        m_pCaller->update(dt);
    m_view.handleInput(dt);
    return true;
}

bool GameModeEventMessageLogViewer::render() {
    if (runsCaller())
        m_pCaller->render();
    m_view.render();
    return true;
}
