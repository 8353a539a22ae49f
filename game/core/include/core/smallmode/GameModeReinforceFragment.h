// The fragment reinforcement screen as a game mode (type 19): it owns the screen's state stack,
// window manager and an effect manager of its own, forwards the frame passes to them, and once
// the player has left (done) only asks for its removal. Leaving recomputes the parameters of the
// party members and fills their current values up to the new maxima.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

class EffectManager;
class ReinforceFragmentStateStack;
class ReinforceFragmentWinManager;

class GameModeReinforceFragment final : public GameModeBase {
public:
    GameModeReinforceFragment(GameModeManager* manager, int64_t arg);
    ~GameModeReinforceFragment() override;

    // False when a part could not be built (the factory then gives the manager no mode).
    bool isBuilt() const { return m_pStates != nullptr && m_pWindows != nullptr && m_pEffects != nullptr; }

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    void setDone() { m_done = true; }
    bool isDone() const { return m_done; }
    ReinforceFragmentStateStack* getStates() const { return m_pStates; }
    ReinforceFragmentWinManager* getWindows() const { return m_pWindows; }
    EffectManager* getEffects() const { return m_pEffects; }

private:
    ReinforceFragmentStateStack* m_pStates = nullptr;
    ReinforceFragmentWinManager* m_pWindows = nullptr;
    EffectManager* m_pEffects = nullptr;
    bool m_done = false;
};
