// What the characters ask the battle's damage rules to do, without knowing the damage manager:
// the damage manager (BtlDamageMgr) fills these when the mode builds the model. Unset, hits and
// the characters' own healing, poison and buffs do nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/model/chara/BtlHitRecord.h"

class BtlChara;

struct BtlDamageRequests {
    // Executes a character's hit record.
    BtlHitRecord::HitHandler hit;
    // An action's hit record is set up, then each target's hit is checked (its result kept in
    // the target's variable 1).
    std::function<void(BtlHitRecord& hit)> actionSetUp;
    std::function<int32_t(BtlChara* attacker, BtlChara* target, BtlHitRecord& hit)> hitChecked;
    // A character's own turn and status effects on itself.
    std::function<void(BtlChara* chara, int32_t amount)> hpRecovered;
    std::function<void(BtlChara* chara, int32_t amount)> mpRecovered;
    std::function<void(BtlChara* chara, int32_t amount)> hpPoisoned;
    std::function<void(BtlChara* chara, int32_t amount)> mpPoisoned;
    std::function<void(BtlChara* chara, int32_t effectId, int32_t value)> buffed;
    // The character revives with the percentage of its maximum HP (announced when message).
    std::function<void(BtlChara* chara, int32_t percent, bool message)> revived;

    // The damage rules are there to ask.
    bool available() const { return bool(hpRecovered); }
};
