// A character that a skill creates for show (an effect character): it takes no turns and uses
// no skills.
#pragma once

#include "battle/model/chara/BtlChara.h"

class BtlCharaEffect : public BtlChara {
public:
    BtlCharaEffect(BattleContext* battle, int32_t charaNo) : BtlChara(battle) {
        m_index = charaNo;
        setCharaId(charaNo);
        createModel(charaNo, -1, false);
    }

    int32_t getSide() const override { return BTL_SIDE_EFFECT; }
    int32_t getSkillId(int32_t) const override { return -1; }
    int32_t getSkillHitCheck(int32_t) const override { return -1; }
};
