// A party member in battle: built from the member's save record, whose parameters it takes at
// the start and writes its HP and MP back to at the end. Skills, supports and growth grow on it.
#pragma once

#include "battle/chara/BtlChara.h"

class PartyMember;

class BtlCharaParty : public BtlChara {
public:
    // Save-record parameters the battle parameters 3 .. 8 come from (maximum HP and MP, attack,
    // defence, speed, luck).
    static constexpr int32_t kRecordMaxHp = 59;

    // memberNo: the member's save slot 0 .. 2.
    BtlCharaParty(GameModeBattle* battle, int32_t memberNo);

    int32_t getSide() const override { return BTL_SIDE_PARTY; }
    void initParams() override;
    void storeParams() override;
    // The member's skill list: its skill ids by index and whether its level or growth opened them.
    int32_t getSkillCount() const override;
    int32_t getSkillId(int32_t index) const override;
    bool isSkillAvailable(int32_t index) const override;
    int32_t getMemberNo() const { return m_memberNo; }

private:
    PartyMember* member() const;

    int32_t m_memberNo;
};
