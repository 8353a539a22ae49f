// The crafting gimmick's screen over the field: the crafting top menu with two tabs, "crt" (the
// crafting mode) and "mmr" (fragment reinforcement), moved between with the shoulder buttons
// (clamped to the two tabs, no wrap), opened with the decide button and closed with the cancel
// button. The chosen mode runs on top of the field with the shared crafting background; the state
// stays on its tabs meanwhile and ends when cancelled, or at once (logged) when the chosen mode
// cannot be built. The field world does not advance.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class MakingBackground;
namespace vxgl::scl {
class CAnimatorBase;
}

class FMStateGimmickMakeSystem final : public FMIState {
public:
    static constexpr int32_t kStateId = 37;
    static constexpr int32_t kTabCount = 2;
    static constexpr int32_t kChooseVoice = 10084;
    static constexpr int32_t kCloseSound = 257;
    static constexpr int32_t kTabSound = 256;

    FMStateGimmickMakeSystem();
    ~FMStateGimmickMakeSystem() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getTab() const { return m_tab; }
    int32_t getSubMode() const { return m_runner->currentMode(); }
    MakingBackground* getBackground() const { return m_background.get(); }
    // The tab's animators: 0 in, 1 loop, 2 out; null when the layout lacks the name.
    vxgl::scl::CAnimatorBase* getAnimator(int32_t tab, int32_t kind) const;

    // The tab after a move of delta tabs, clamped to the tabs.
    static int32_t movedTab(int32_t tab, int32_t delta);

private:
    // Gives the world's pictures their normal shader back.
    void endStep();
    void enterOpening();
    int32_t updateOpening(float dt);
    void enterChoosing();
    int32_t updateChoosing(float dt);
    void enterClosing();
    int32_t updateClosing(float dt);
    void changeTab(int32_t tab);
    void openChosenMode();

    std::unique_ptr<UtilMode<FMStateGimmickMakeSystem>> m_runner;
    std::unique_ptr<MakingBackground> m_background;
    vxgl::scl::CAnimatorBase* m_in[kTabCount] = {};
    vxgl::scl::CAnimatorBase* m_loop[kTabCount] = {};
    vxgl::scl::CAnimatorBase* m_out[kTabCount] = {};
    int32_t m_tab = 0;
};
