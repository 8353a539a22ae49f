// The extras debug tool's sequence.
#include "menu/extra/debug/SequenceExtraDebug.h"

#include "ambrix/input/Input.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "menu/extra/debug/ExtraDebug.h"

// Hosts the debug extras mode in a GameModeManager of its own, requested on layer 0. The manager's
// animate and update passes both run from animate, while update only decides when to leave: on the
// leave button once layer 0 is empty, or as soon as extraDebugRunning is 0.
SequenceExtraDebug::SequenceExtraDebug() : m_manager(std::make_unique<GameModeManager>()) {
    m_manager->requestChange(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_DEBUG_EXTRA));
}

SequenceExtraDebug::~SequenceExtraDebug() = default;

bool SequenceExtraDebug::update(float) {
    if ((ambrix::isButtonInput(kButtonLeave, 1) && m_manager->isLayerEmpty(0)) || extraDebugRunning == 0)
        setNext(REQUEST_POP, nullptr);
    return true;
}

bool SequenceExtraDebug::animate(float dt) {
    m_manager->animate(dt);
    m_manager->update(dt);
    return true;
}

bool SequenceExtraDebug::render() {
    m_manager->render();
    return true;
}
