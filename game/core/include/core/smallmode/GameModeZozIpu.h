// The closing picture sequence (type 31): black, the closing wall picture for at least 5 s and
// until the music has stopped, black again; then the option settings go back to their defaults
// and everything on the mode's layer is replaced by a TITLE mode. It takes no input. No request of
// the game builds it (the factory has no mode for type 31); an owner creates it directly.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"

class IpuManager;

class GameModeZozIpu final : public GameModeBase {
public:
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kMinWallSeconds = 5.0f;

    enum Phase : int32_t { PHASE_BLACK = 0, PHASE_WALL = 1, PHASE_BLACK_OUT = 2 };

    explicit GameModeZozIpu(GameModeManager* manager);
    ~GameModeZozIpu() override;

    void start() override;
    bool animate(float dt) override { return true; }
    bool update(float dt) override;
    bool render() override;

    int32_t getPhase() const { return m_modeMachine != nullptr ? m_modeMachine->currentMode() : -1; }
    float getHoldTimer() const { return m_holdTimer; }
    const IpuManager* getPictures() const { return m_pictures; }

private:
    void enterBlack();
    int32_t updateBlack(float dt);
    void enterWall();
    int32_t updateWall(float dt);
    void enterBlackOut();
    int32_t updateBlackOut(float dt);

    UtilMode<GameModeZozIpu>* m_modeMachine = nullptr;
    IpuManager* m_pictures = nullptr;
    float m_holdTimer = 0.0f;
};
