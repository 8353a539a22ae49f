// The party member in battle.
#include "battle/chara/BtlCharaParty.h"

#include "save/PartyMember.h"
#include "save/UserDataParty.h"

BtlCharaParty::BtlCharaParty(GameModeBattle* battle, int32_t memberNo) : BtlChara(battle), m_memberNo(memberNo) {
    m_index = memberNo;
    setFlag(BTL_FLAG_COMBATANT, true);
    const PartyMember* record = member();
    setCharaId(record != nullptr ? record->getCharaId() : -1);
    initParams();
    createModel(getCharaId(), false);
}

PartyMember* BtlCharaParty::member() const {
    return m_memberNo >= 0 && m_memberNo < UserDataParty::kSlotCount ? UserDataParty::getMember(m_memberNo)
                                                                      : nullptr;
}

void BtlCharaParty::initParams() {
    const PartyMember* record = member();
    if (record == nullptr)
        return;
    setBaseParam(0, record->getLevel());
    setBaseParam(1, record->getParam(0));
    setBaseParam(2, record->getParam(1));
    for (int32_t i = 0; i < 6; ++i)
        setBaseParam(3 + i, record->getParam(kRecordMaxHp + i));
    recalcParams();
    setFlag(BTL_FLAG_ALIVE, getParam(1) > 0);
}

void BtlCharaParty::storeParams() {
    PartyMember* record = member();
    if (record == nullptr)
        return;
    record->setParam(0, getParam(1));
    record->setParam(1, getParam(2));
}

int32_t BtlCharaParty::getSkillCount() const {
    const PartyMember* record = member();
    return record != nullptr ? record->getSkillCount() : 0;
}

int32_t BtlCharaParty::getSkillId(int32_t index) const {
    const PartyMember* record = member();
    return record != nullptr ? record->getSkillIdAt(index) : -1;
}

bool BtlCharaParty::isSkillAvailable(int32_t index) const {
    const PartyMember* record = member();
    return record != nullptr && record->isSkillUsable(index);
}
