// The library screen's mode object.
#include "menu/library/GameModeLibrary.h"

GameModeLibrary::GameModeLibrary(GameModeManager* manager, int32_t param)
    : GameModeBase(manager, GAME_MODE_TYPE_LIBRARY), m_param(param) {}

void GameModeLibrary::start() {
    m_finished = true;
}
