// The figures of the party's turn plan.
#include "battle/model/BtlTurnPlan.h"

namespace {

// By step 1 .. 4.
constexpr float kChainDamageScale[4] = {1.0f, 1.5f, 1.8f, 2.0f};
// Indexed by step minus one: step 3 scales damage by 1.8 and cost by 0.5.
constexpr float kChainCostScale[4] = {1.0f, 0.75f, 0.5f, 0.25f};

} // namespace

float BtlTurnPlan::getDamageScale() const {
    // A step outside 1 .. 4 scales by 1.0 instead of reading past the table.
    return m_step >= 1 && m_step <= 4 ? kChainDamageScale[m_step - 1] : 1.0f;
}

float BtlTurnPlan::getCostScale() const {
    return m_step >= 1 && m_step <= 4 ? kChainCostScale[m_step - 1] : 1.0f;
}

void BtlTurnPlan::reset() {
    m_actions = 0;
    m_step = 1;
    m_targets.clear();
    m_costs.clear();
}

// A refused request changes nothing and returns the old count, so the caller sees a refusal only
// by comparing.
int32_t BtlTurnPlan::addActions(int32_t n) {
    if (canAddActions(n))
        m_actions += n;
    return m_actions;
}

int32_t BtlTurnPlan::advanceStep(int32_t n) {
    if (canAdvanceStep(n))
        m_step += n;
    return m_step;
}

// m_actions bounds targets and costs separately: with 2 actions a third target is refused while a
// first cost still fits.
bool BtlTurnPlan::queueTarget(int32_t battleId) {
    if (int32_t(m_targets.size()) >= m_actions)
        return false;
    m_targets.push_back(battleId);
    return true;
}

bool BtlTurnPlan::queueCost(int32_t cost) {
    if (int32_t(m_costs.size()) >= m_actions)
        return false;
    m_costs.push_back(cost);
    return true;
}

bool BtlTurnPlan::popLastTarget() {
    if (m_targets.empty())
        return false;
    m_targets.pop_back();
    return true;
}

bool BtlTurnPlan::popLastCost() {
    if (m_costs.empty())
        return false;
    m_costs.pop_back();
    return true;
}

bool BtlTurnPlan::popFirstTarget() {
    if (m_targets.empty())
        return false;
    m_targets.pop_front();
    return true;
}

bool BtlTurnPlan::popFirstCost() {
    if (m_costs.empty())
        return false;
    m_costs.pop_front();
    return true;
}

// The action count stays as it is, and each pop does nothing on an empty queue, so the two queues
// may differ in length here.
void BtlTurnPlan::undoLast() {
    advanceStep(-1);
    popLastTarget();
    popLastCost();
}

// Sums just the costs still queued; one taken out by popFirstCost no longer counts.
int32_t BtlTurnPlan::getQueuedCost() const {
    int32_t sum = 0;
    for (int32_t cost : m_costs)
        sum += cost;
    return sum;
}
