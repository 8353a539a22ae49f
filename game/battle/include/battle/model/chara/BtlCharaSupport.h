// The visible body of a support member called into the fight: no parameters or skills of its own.
// Its body stays transparent until the support attack shows it.
#pragma once

#include "battle/model/chara/BtlChara.h"

class BtlCharaSupport : public BtlChara {
public:
    BtlCharaSupport(BattleContext* battle, int32_t charaNo) : BtlChara(battle) {
        m_index = charaNo;
        setCharaId(charaNo);
        createModel(charaNo, -1, false);
    }

    int32_t getSide() const override { return BTL_SIDE_SUPPORT; }
    int32_t getSkillId(int32_t) const override { return -1; }
    int32_t getSkillHitCheck(int32_t) const override { return -1; }
    // The first time the model has loaded: idle motion, and transparent until shown.
    bool setupModel() override;
};
