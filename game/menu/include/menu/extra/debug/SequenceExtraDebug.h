// The top-level sequence that runs the extras debug tool under a game-mode manager of its own:
// it asks that manager for the tool's mode and ends when the tool ends, or when R3 is pressed
// while nothing runs on the manager's main layer. Nothing in the game creates it.
#pragma once

#include <memory>

#include "ambrix/task/AXSequenceBase.h"

class GameModeManager;

class SequenceExtraDebug final : public ambrix::AXSequenceBase {
public:
    static constexpr int kButtonLeave = 9; // R3

    SequenceExtraDebug();
    ~SequenceExtraDebug() override;

    bool update(float dt) override;
    bool animate(float dt) override;
    bool render() override;

    GameModeManager& getManager() { return *m_manager; }

private:
    std::unique_ptr<GameModeManager> m_manager;
};
