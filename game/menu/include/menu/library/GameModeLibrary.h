// The library (database) screen as a mode object, run embedded by the main menu's database item.
// Its pages are not built yet: it finishes as soon as it has started, so the item returns to the
// top menu at once.
#pragma once

#include <cstdint>

#include "core/GameModeBase.h"

class GameModeLibrary final : public GameModeBase {
public:
    GameModeLibrary(GameModeManager* manager, int32_t param);

    void start() override;
    bool animate(float) override { return !m_finished; }
    bool update(float) override { return !m_finished; }
    bool render() override { return true; }

    bool isFinished() const { return m_finished; }
    int32_t getParam() const { return m_param; }

private:
    int32_t m_param;
    bool m_finished = false;
};
