// Built-in skill effects on an action and the hits of the hit sequences.
#include "battle/BtlDamageMgr.h"

#include "battle/BtlCmdSelect.h"
#include "battle/BtlRunStats.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/chara/BtlHitRecord.h"
#include "vxgl/math/Random.h"

void BtlDamageMgr::applyBuiltInSkill(int32_t row) {
    getFieldEffectCounts(row, m_summary);
    appendFieldEffectRecords(row, m_effects);
}

void BtlDamageMgr::applyHit(const BtlHitRecord& record) {
    DealtHit hit;
    hit.userBattleId = record.getUserBattleId();
    hit.sourceKind = record.getSourceKind();
    hit.skillNo = record.getSkillNo();
    hit.rate = record.getRate();
    BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    const BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr;
    const BtlCmdSelect* select = m_battle != nullptr ? m_battle->getCmdSelect() : nullptr;
    const std::vector<BtlChara*>* list = select != nullptr ? &select->getTargets() : nullptr;
    if (record.getTargetMode() == 1 || list == nullptr || list->empty()) {
        hit.targetBattleId = target != nullptr ? target->getBattleId() : -1;
        m_dealtHits.push_back(hit);
        BtlRunStats::countHit();
        return;
    }
    if (record.getTargetMode() == 3) {
        hit.targetBattleId = (*list)[size_t(randInt(int32_t(list->size())))]->getBattleId();
        m_dealtHits.push_back(hit);
        BtlRunStats::countHit();
        return;
    }
    for (const BtlChara* chara : *list) {
        hit.targetBattleId = chara->getBattleId();
        m_dealtHits.push_back(hit);
        BtlRunStats::countHit();
    }
}
