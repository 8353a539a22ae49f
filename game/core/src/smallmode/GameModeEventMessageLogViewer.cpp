// The message-log viewer mode.
#include "core/smallmode/GameModeEventMessageLogViewer.h"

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

bool GameModeEventMessageLogViewer::update(float dt) {
    if (m_pCaller != nullptr)
        m_pCaller->update(dt);
    m_view.handleInput(dt);
    return true;
}

bool GameModeEventMessageLogViewer::render() {
    if (m_pCaller != nullptr)
        m_pCaller->render();
    m_view.render();
    return true;
}
