// The options screen's object.
#include "menu/option/Option.h"

Option::Option(GameModeManager* manager, int32_t kind)
    : GameModeBase(manager, GAME_MODE_TYPE_OPTION), m_kind(kind) {}

void Option::start() {
    m_finished = true;
}
