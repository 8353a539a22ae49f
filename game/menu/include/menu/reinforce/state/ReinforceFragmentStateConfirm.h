// The confirmation state of the fragment reinforcement screen: over the detail window's next
// level it waits for CIRCLE (ask) or CROSS (back to the list), asks in the shared dialog with the
// cursor on "no", reinforces the fragment on "yes", plays the making effect, shows the result and
// then removes itself, which reopens the list with the fragment redrawn at its new level.
#pragma once

#include <cstdint>

#include "menu/reinforce/state/ReinforceFragmentStates.h"

class Camera;
class CommonDialogWindow;
class EffectManager;
class MakingBackground;
class ReinforceFragmentWinBG;
class ReinforceFragmentWinInfo;
class ReinforceFragmentWinList;

class ReinforceFragmentStateConfirm final : public ReinforceFragmentStateBase {
public:
    enum Step : int32_t { kStepWait = 0, kStepQuestion = 1, kStepEffect = 2, kStepResult = 3 };

    static constexpr int32_t kMakingEffect = 3122;
    static constexpr int32_t kSeDecide = 256;
    static constexpr int32_t kSeCancel = 257;
    static constexpr int32_t kSeItemMade = 314;
    // One of this voice and the next two greets the result.
    static constexpr int32_t kResultVoice = 10086;

    explicit ReinforceFragmentStateConfirm(GameModeReinforceFragment& owner);
    ~ReinforceFragmentStateConfirm() override;

    int32_t enter() override;
    int32_t exit() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    int32_t getEndCode() const override { return 1; }

    // Gives the selected fragment its next level (see fragment_reinforcement::reinforce), starts
    // the making effect and plays the made sound. Always true.
    bool reinforce();

    int32_t getStep() const { return m_step; }
    bool isDone() const { return m_done; }
    CommonDialogWindow* getQuestion() const { return m_question; }
    CommonDialogWindow* getResult() const { return m_result; }
    EffectManager* getEffects() const { return m_effects; }

private:
    void waitForQuestion();
    void answerQuestion(float dt);
    void showResultOnceTheEffectEnded();
    void closeResult(float dt);
    MakingBackground* getBackground() const;
    int32_t selectedFragment() const;

    ReinforceFragmentWinBG* m_background = nullptr;
    ReinforceFragmentWinInfo* m_info = nullptr;
    ReinforceFragmentWinList* m_list = nullptr;
    CommonDialogWindow* m_question = nullptr;
    CommonDialogWindow* m_result = nullptr;
    Camera* m_camera = nullptr;
    EffectManager* m_effects = nullptr;
    int32_t m_step = kStepWait;
    bool m_done = false;
};
