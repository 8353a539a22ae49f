// The figures of the party's turn plan: how many actions a party turn is granted (overdrive buys
// more, up to the maximum), the step the planning is at, the snapshot of the actions when a
// skill was prepared, and the queues of the targets and skill costs decided for the actions to
// come. Plain numbers that the characters and the damage rules read; the turn plan that acts on
// the characters builds on them (BtlPartyList.h).
#pragma once

#include <cstdint>
#include <deque>

class BtlTurnPlan {
public:
    BtlTurnPlan() = default;
    virtual ~BtlTurnPlan() = default;
    BtlTurnPlan(const BtlTurnPlan&) = delete;
    BtlTurnPlan& operator=(const BtlTurnPlan&) = delete;

    virtual void reset();

    bool canAddActions(int32_t n) const { return m_actions + n >= 0 && m_actions + n <= m_maximum; }
    int32_t addActions(int32_t n);
    bool canAdvanceStep(int32_t n) const { return m_step + n >= 0 && m_step + n <= m_maximum; }
    int32_t advanceStep(int32_t n);
    void resetStep() { m_step = 1; }
    int32_t getStep() const { return m_step; }
    int32_t getActionCount() const { return m_actions; }
    int32_t getMaximum() const { return m_maximum; }
    void setMaximum(int32_t maximum) { m_maximum = maximum; }
    void takeSnapshot() { m_snapshot = m_actions; }
    int32_t getSnapshot() const { return m_snapshot; }
    void setLinkDone(bool flag) { m_linkDone = flag; }
    // Four actions planned in one turn and no link attack yet.
    bool isLinkReady() const { return m_snapshot == 4 && !m_linkDone; }

    // The scales of a chained action by step (1 .. 4; any other step scales by 1).
    float getDamageScale() const;
    float getCostScale() const;

    bool isQueueEmpty() const { return m_targets.empty(); }
    bool isQueueFull() const { return int32_t(m_targets.size()) == m_actions; }
    // Appended while the queue is shorter than the actions granted.
    bool queueTarget(int32_t battleId);
    bool queueCost(int32_t cost);
    bool popLastTarget();
    bool popLastCost();
    bool popFirstCost();
    // The command menu takes back the last decided action.
    void undoLast();
    int32_t getQueuedCost() const;
    // MP of the amount covers the costs already queued and the skill's cost.
    bool affords(int32_t mp, int32_t skillCost) const { return mp >= getQueuedCost() + skillCost; }
    const std::deque<int32_t>& getTargets() const { return m_targets; }

protected:
    // The first queued target taken off the plan (false when none is queued).
    bool popFirstTarget();

private:
    int32_t m_actions = 0;
    int32_t m_step = 1;
    int32_t m_maximum = 1;
    int32_t m_snapshot = 0;
    bool m_linkDone = false;
    std::deque<int32_t> m_targets;
    std::deque<int32_t> m_costs;
};
