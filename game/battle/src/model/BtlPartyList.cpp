// The party's turn plan.
#include "battle/model/BtlPartyList.h"

#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// By step 1 .. 4.
constexpr float kChainDamageScale[4] = {1.0f, 1.5f, 1.8f, 2.0f};
constexpr float kChainCostScale[4] = {1.0f, 0.75f, 0.5f, 0.25f};

} // namespace

void BtlPartyList::setup() {
    const BtlEtherMgr* ether = m_context != nullptr ? m_context->getEtherMgr() : nullptr;
    m_maximum = (ether != nullptr ? ether->getOverDriveLevels() : 0) + 1;
}

float BtlPartyList::getDamageScale() const {
    return m_step >= 1 && m_step <= 4 ? kChainDamageScale[m_step - 1] : 1.0f;
}

float BtlPartyList::getCostScale() const { return m_step >= 1 && m_step <= 4 ? kChainCostScale[m_step - 1] : 1.0f; }

void BtlPartyList::reset() {
    m_actions = 0;
    m_step = 1;
    m_targets.clear();
    m_costs.clear();
}

int32_t BtlPartyList::addActions(int32_t n) {
    if (canAddActions(n))
        m_actions += n;
    return m_actions;
}

int32_t BtlPartyList::advanceStep(int32_t n) {
    if (canAdvanceStep(n))
        m_step += n;
    return m_step;
}

bool BtlPartyList::queueTarget(int32_t battleId) {
    if (int32_t(m_targets.size()) >= m_actions)
        return false;
    m_targets.push_back(battleId);
    return true;
}

bool BtlPartyList::queueCost(int32_t cost) {
    if (int32_t(m_costs.size()) >= m_actions)
        return false;
    m_costs.push_back(cost);
    return true;
}

bool BtlPartyList::popLastTarget() {
    if (m_targets.empty())
        return false;
    m_targets.pop_back();
    return true;
}

bool BtlPartyList::popLastCost() {
    if (m_costs.empty())
        return false;
    m_costs.pop_back();
    return true;
}

bool BtlPartyList::popFirstCost() {
    if (m_costs.empty())
        return false;
    m_costs.pop_front();
    return true;
}

void BtlPartyList::undoLast() {
    advanceStep(-1);
    popLastTarget();
    popLastCost();
}

void BtlPartyList::takeNextTarget() {
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (actor == nullptr)
        return;
    BtlCharaAction* action = actor->getCurrentAction();
    if (!m_targets.empty()) {
        const int32_t id = m_targets.front();
        if (BtlCmdSelect* select = m_context->getCmdSelect())
            select->resolveTargets(id, action != nullptr ? action->getRange() : 0);
        BtlChara* chara = charas->findByBattleId(id);
        if (chara == nullptr)
            chara = actor;
        if (action != nullptr)
            action->setTargetId(chara->getBattleId());
        charas->setChosenTarget(chara);
        charas->setTarget(chara);
        m_targets.pop_front();
    }
    popFirstCost();
    addActions(-1);
    if (BtlTimeline* timeline = m_context->getTimeline())
        timeline->noteActionCost(actor);
}

int32_t BtlPartyList::getQueuedCost() const {
    int32_t sum = 0;
    for (int32_t cost : m_costs)
        sum += cost;
    return sum;
}

bool BtlPartyList::canAfford(const BtlChara* chara, int32_t skillIndex) const {
    return chara != nullptr && chara->getParam(2) >= getQueuedCost() + chara->getSkillCost(skillIndex);
}
