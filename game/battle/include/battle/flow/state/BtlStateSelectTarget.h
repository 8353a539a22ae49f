// State 11, pushed over the skill list: the target cursor of the actor's last action. A decided
// target is queued with its cost; a complete plan goes on to the action (15), a plan with actions
// left to the command menu for the next one (8). A cancel takes the action and its cost back.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/flow/state/BtlState.h"

class BtlHudTargetBase;

class BtlStateSelectTarget final : public BtlState {
public:
    static constexpr int32_t kBeforeSkillState = 15;
    static constexpr int32_t kCommandState = 8;
    static constexpr float kMenuFadeSeconds = 0.25f;

    explicit BtlStateSelectTarget(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    void exit() override;
    void resume() override;
    bool animate(float dt) override;
    bool update(float dt) override;

    // The target panel in use: HUD part 3 for a party target, 2 for any other.
    int32_t getPanelPart() const { return m_panelPart; }

private:
    void setupCursor();
    void openPanel();
    BtlHudTargetBase* panel() const;
    void playBackground(int32_t index, bool reverse) const;

    std::vector<int32_t> m_decided;
    int32_t m_panelPart = 2;
    bool m_partyTarget = false;
};
