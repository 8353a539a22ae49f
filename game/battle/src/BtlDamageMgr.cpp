// Built-in skill effects on an action, the hits of the hit sequences and the characters' upkeep changes.
#include "battle/BtlDamageMgr.h"

#include <algorithm>

#include "battle/BtlCmdSelect.h"
#include "battle/BtlRunStats.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"
#include "battle/chara/BtlHitRecord.h"
#include "vxgl/math/Random.h"

// Collects what an action did. Built-in skill records are appended to m_effects while the counts
// in m_summary are overwritten. applyHit() only records and counts hits, one per character struck,
// whereas runUpkeep() logs a change and also carries it out on the target.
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
    // Falls back to the manager's current target; with none, the hit is still recorded and
    // counted, under id -1.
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
    // The one hit object is copied into the list on each pass, so three targets give three entries
    // that differ only in targetBattleId.
    for (const BtlChara* chara : *list) {
        hit.targetBattleId = chara->getBattleId();
        m_dealtHits.push_back(hit);
        BtlRunStats::countHit();
    }
}

void BtlDamageMgr::runUpkeep(BtlUpkeepKind kind, BtlChara* source, BtlChara* target, int32_t amount, int32_t extra) {
    if (target == nullptr)
        return;
    // Logged before the change with the amount as requested, so the entry doesn't show what the
    // target really lost or gained.
    m_upkeeps.push_back(BtlUpkeep{kind, source != nullptr ? source->getBattleId() : -1, target->getBattleId(),
                                  amount, extra});
    switch (kind) {
    case BtlUpkeepKind::HpPoison: {
        // Taken before the damage so that onDefeated() runs only when this poison ends the life,
        // not again for a character already down.
        const bool wasAlive = target->isAlive();
        int32_t applied = amount;
        target->applyHpDamage(applied, false, 0, false);
        target->updateAliveFlag();
        if (wasAlive && !target->isAlive())
            target->onDefeated(false);
        break;
    }
    case BtlUpkeepKind::MpPoison:
        target->applyMpDamage(amount);
        break;
    case BtlUpkeepKind::RecoveryHp:
        target->healHp(amount);
        break;
    case BtlUpkeepKind::RecoveryMp:
        target->healMp(amount);
        break;
    case BtlUpkeepKind::Revive: {
        // amount is a percentage of parameter 3, multiplied in 64 bits so the product can't
        // overflow; 250 at 25 gives 62, the fraction dropped.
        const int64_t hp = int64_t(target->getParam(3)) * amount / 100;
        // A result of 0 is raised to 1, and the inner max keeps the upper bound from falling below
        // the lower one, which std::clamp requires.
        target->setParam(1, int32_t(std::clamp<int64_t>(hp, 1, std::max(1, target->getParam(3)))));
        break;
    }
    case BtlUpkeepKind::Buff:
        target->addStatus(extra, amount, 0, -1);
        break;
    }
}
