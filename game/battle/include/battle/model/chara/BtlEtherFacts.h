// What the characters and the turn order ask of the ether gauge without knowing its manager: the ether
// manager (BtlEtherMgr) fills these when the mode builds the model. Unset, no ether kind is active, the
// charge gives no bonus and the support members run at their own speed.
#pragma once

#include <cstdint>
#include <functional>

class BtlChara;

struct BtlEtherFacts {
    // The waits a guard costs at party positions 0 .. 2.
    static constexpr int32_t kGuardWaits[3] = {2000, 5000, 3000};

    // The support kind of the ether is active.
    std::function<bool()> supportActive;
    // The bonus the ether's charge gives (0 without one).
    std::function<float()> chargeBonus;
    // The scale of the support members' speed while the support kind runs.
    std::function<float()> supportSpeedScale;

    // The scale of a side's waits while the ether runs, and a character's wait that ran down by
    // the delta (the ether's guard gauge fills from it).
    std::function<float(bool partySide)> timeScale;
    std::function<void(BtlChara* chara, float delta)> waitTicked;

    bool hasSupport() const { return supportActive && supportActive(); }
    float chargeBonusNow() const { return chargeBonus ? chargeBonus() : 0.0f; }
    float supportSpeed() const { return supportSpeedScale ? supportSpeedScale() : 1.0f; }
    // The wait a guard costs at the party position; 0 at any other.
    static int32_t guardWait(int32_t position) {
        return position >= 0 && position < 3 ? kGuardWaits[position] : 0;
    }
};
