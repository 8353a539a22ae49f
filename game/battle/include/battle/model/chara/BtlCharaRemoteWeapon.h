// A weapon body a character creates during its skill: its hits use a copy of its creator's skill
// hit record, so they land with the creator's skill data.
#pragma once

#include "battle/model/chara/BtlChara.h"

class BtlCharaRemoteWeapon : public BtlChara {
public:
    // The creator's record is set to one hit, and the weapon's copy of it with it.
    BtlCharaRemoteWeapon(BattleContext* battle, int32_t charaNo, BtlHitRecord& ownerHit) : BtlChara(battle) {
        m_index = charaNo;
        setCharaId(charaNo);
        createModel(charaNo, -1, false);
        ownerHit.setHitCount(1);
        getHitRecord().copyFrom(ownerHit);
    }

    int32_t getSide() const override { return BTL_SIDE_REMOTE_WEAPON; }
    int32_t getSkillId(int32_t) const override { return -1; }
    int32_t getSkillHitCheck(int32_t) const override { return -1; }
};
