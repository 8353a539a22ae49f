// The damage object that tries to inflict bad statuses: one, a fixed triplet or a random choice,
// each rolled on its own against the target's resistances (a boss takes a tenth of the chance and
// an extra marker status). Successes are added when it is applied, one message per success.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/model/damage/BtlDamage.h"

class BtlDamageStatus : public BtlDamage {
public:
    // Decides everything: chance in percent, number passed to each status.
    BtlDamageStatus(BattleContext* context, BtlChara* source, BtlChara* target, int32_t effectId,
                    int32_t chance, int32_t number);
    void apply() override;
    void showResult() override;

    // The infliction steps an effect id asks for (one bit per step); random picks are drawn anew.
    static int32_t maskOfEffect(int32_t effectId);
    const std::vector<std::pair<int32_t, int32_t>>& getPairs() const { return m_pairs; }
    bool wasResisted() const { return m_resisted; }

private:
    void step(int32_t bit, int32_t chance, int32_t number);

    BtlChara* m_source;
    BtlChara* m_target;
    std::vector<std::pair<int32_t, int32_t>> m_pairs;
    bool m_resisted = false;
};
