// State 5: battle time runs. Every update advances the turn timeline until an entry is due, then
// the turn goes on to the turn-start chain (state 6), or to the action wait while the field-action
// phase runs (state 19); a decided battle goes to the end check (state 27).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlChara;
class BtlHudActiveCommand;

class BtlStateWaitTurn final : public BtlState {
public:
    static constexpr int32_t kTurnStartState = 6;
    static constexpr int32_t kFieldActionState = 19;
    static constexpr int32_t kEndCheckState = 27;
    // Seconds of waiting between two periodic remarks of the live commentary.
    static constexpr float kLiveInterval = 2.0f;

    explicit BtlStateWaitTurn(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    // The icons stop following the waits.
    void exit() override;
    // The ether gauge's selection follows the held buttons.
    bool animate(float dt) override;
    bool update(float dt) override;
    float getLiveTimer() const { return m_liveTimer; }
    BtlChara* getExpectedActor() const { return m_expectedActor; }

private:
    BtlHudActiveCommand* buttonsHud() const;

    float m_liveTimer = 0.0f;
    BtlChara* m_expectedActor = nullptr;
};
