// State 32: books the outcome (the goals, the battle counters, the party's flags in the return
// record), starts the result music and plays the victory or the defeat scene; once a scene that
// is waited on has ended, the dropped items follow (state 33).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlChara;

class BtlStateResultStart final : public BtlState {
public:
    static constexpr int32_t kDropItemState = 33;
    static constexpr int32_t kWinBgm = 58;
    static constexpr int32_t kWinBgmLate = 59;
    static constexpr int32_t kThreeMemberEvent = 36;
    static constexpr int32_t kAnnihilatedMacro = 243;
    static constexpr int32_t kThreeMemberWinMacro = 25;

    explicit BtlStateResultStart(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;

private:
    void bookOutcome(int32_t result);
    void playVictoryScene();
    // Answers whether an event was started that the state then waits for.
    bool playDefeatScene();
};
