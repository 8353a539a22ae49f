// The 45 battle variables: small integers the states, the actions, the event commands and the
// rules share for the length of one battle. Indices outside 0 .. 44 are ignored (reads answer 0).
#pragma once

#include <cstdint>

class BattleVars {
public:
    static constexpr int32_t kCount = 45;

    // The variables with a meaning of their own; the others are the event scripts' to use.
    enum Index : int32_t {
        kEncounterKind = 5,
        kNextEncounterKey = 6,
        kEventBattle = 7,
        kShowResult = 9,
        kForcedTarget0 = 13,
        kForcedTarget1 = 14,
        kForcedTarget2 = 15,
        kDropTargetAction = 16,
        kAdvantageSide = 19,
        kWinner = 21,
        kEndedByEvent = 22,
        kChosenWinner = 24,
        kKeepTargets = 28,
        kHitCleared = 30,
        kBestChainTotal = 34,
        kBestChainLength = 35,
        kEncounterKey = 38,
        kSetupValue39 = 39,
    };

    BattleVars() { reset(); }

    int32_t get(int32_t index) const { return index >= 0 && index < kCount ? m_values[index] : 0; }
    void set(int32_t index, int32_t value) {
        if (index >= 0 && index < kCount)
            m_values[index] = value;
    }
    void reset() {
        for (int32_t i = 0; i < kCount; ++i)
            m_values[i] = defaultOf(i);
    }
    // The value a variable starts a battle with: "none" (-1) for the chosen characters and targets,
    // 100 for variable 26, else 0.
    static int32_t defaultOf(int32_t index);

private:
    int32_t m_values[kCount] = {};
};
