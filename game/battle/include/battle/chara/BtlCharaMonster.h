// A monster in battle (or a part of a boss, which has no model of its own): built from its enemy
// record's first form. Thinking, drops, gauges and forms grow on it.
#pragma once

#include "battle/chara/BtlChara.h"

class BtlCharaMonster : public BtlChara {
public:
    BtlCharaMonster(GameModeBattle* battle, int32_t enemyIndex, bool part);

    int32_t getSide() const override { return BTL_SIDE_MONSTER; }
    void initParams() override;
    int32_t getForm() const override { return 0; }
    int32_t getEnemyIndex() const { return m_index; }
    bool isPart() const { return m_part; }

private:
    bool m_part;
};
