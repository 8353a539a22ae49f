// The game-over screen (type 14): it comes up out of white, stays while the music plays (20 s at
// most), fades to black and asks for the TITLE mode on layer 0. It takes no input. Its picture is
// the UI scene "Saves/ui/gameover/uil_gameover.xml" with a contrast overlay drawn over it.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"

class Contrast;
class UIDataBase;

class GameModeGameOver final : public GameModeBase {
public:
    static constexpr const char* kScenePath = "Saves/ui/gameover/uil_gameover.xml";
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kMaxHoldSeconds = 20.0f;
    static constexpr int32_t kMusicChannel = 1;

    enum Phase : int32_t { PHASE_APPEAR = 0, PHASE_HOLD = 1, PHASE_LEAVE = 2 };

    explicit GameModeGameOver(GameModeManager* manager);
    ~GameModeGameOver() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriorityGameOver; }

    int32_t getPhase() const { return m_modeMachine != nullptr ? m_modeMachine->currentMode() : -1; }
    bool isFinished() const { return m_finished; }
    float getHoldTimer() const { return m_holdTimer; }
    const Contrast* getFader() const { return m_fader; }
    const UIDataBase* getScene() const { return m_scene; }

private:
    void enterAppear();
    int32_t updateAppear(float dt);
    void enterHold();
    int32_t updateHold(float dt);
    void enterLeave();
    int32_t updateLeave(float dt);

    UtilMode<GameModeGameOver>* m_modeMachine = nullptr;
    UIDataBase* m_scene = nullptr;
    Contrast* m_fader = nullptr;
    float m_holdTimer = 0.0f;
    bool m_finished = false;
};
