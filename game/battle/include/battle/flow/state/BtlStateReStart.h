// State 36: the next phase of a boss battle, after the interval (state 35) reloaded the battle for
// it. Once the battle is ready again, the member predicted to act next calls in a support member,
// the battle music is chosen and the phase's enter macro starts with the party in formation; after
// the macro every character but the support members gets its look and place back, and the turn
// wait (state 5) follows. A phase without an enter macro goes on to the turn wait at once.
#pragma once

#include "battle/flow/state/BtlState.h"

class PostEffectWave;

class BtlStateReStart final : public BtlState {
public:
    static constexpr int32_t kWaitTurnState = 5;

    explicit BtlStateReStart(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    bool isPhaseStarted() const { return m_phase; }
    // The wave this state started while it is listed; null after a clear.
    PostEffectWave* getWave() const;

private:
    bool m_phase = false;
    PostEffectWave* m_wave = nullptr;
};
