// State 0, the battle's entry: it raises the frame-time ceiling for the battle, has the stage and
// the characters set up, waits until everything has loaded, then sets the battle up, chooses its
// music, plays the start macros and, once they have reported back, makes the turn character the
// actor and hands over to the start wait (state 1).
#pragma once

#include "battle/flow/state/BtlState.h"

class PostEffectWave;
namespace vxgl::scl {
class CAnimatorBase;
}

class BtlStateEnter final : public BtlState {
public:
    static constexpr int32_t kNextState = 1;
    // The start macros: the leader's opening (one of three), the others running to their places.
    static constexpr int32_t kMacroLeaderOpening = 239;
    static constexpr int32_t kMacroRun = 249;
    static constexpr int32_t kMacroRunAlternate = 250;
    static constexpr int32_t kMacroLeaderFinish[3] = {238, 240, 241};
    // The intro animation, on the HUD's intro layout; the battle starts once it has played.
    static constexpr int32_t kIntroLayout = 19;
    static constexpr const char* kIntroAnimation = "Tag_battle_intro_in";

    explicit BtlStateEnter(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    bool isSetUp() const { return m_setUp; }
    // The intro's wave transition while it is listed; null without an intro or after a clear.
    PostEffectWave* getWave() const;
    vxgl::scl::CAnimatorBase* getIntro() const { return m_intro; }

private:
    // Plays the start macros unless the boss opens its own phase.
    void playStartMacros();
    // A living party member greets the battle with the start line of its situation.
    void playStartVoice();

    bool m_setUp = false;
    PostEffectWave* m_wave = nullptr;
    vxgl::scl::CAnimatorBase* m_intro = nullptr;
};
