// The party's turn plan: how many actions a party turn is granted (overdrive buys more), the step
// the planning is at, and the queues of the targets and skill costs decided for the actions to
// come. Set up at battle start and reset for a restart.
#pragma once

#include <cstdint>
#include <deque>

class BtlChara;
class BattleContext;

class BtlPartyList {
public:
    explicit BtlPartyList(BattleContext* context) : m_context(context) {}
    virtual ~BtlPartyList() = default;
    BtlPartyList(const BtlPartyList&) = delete;
    BtlPartyList& operator=(const BtlPartyList&) = delete;

    // The most actions a turn may be granted: one more than the overdrive levels the story has
    // unlocked (1 to 4).
    virtual void setup();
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
    // Aims the actor's current action at the first queued target (the actor itself when that
    // character is gone) and takes the target and its cost off the plan.
    void takeNextTarget();
    int32_t getQueuedCost() const;
    // The character's MP covers the costs already queued and the skill's.
    bool canAfford(const BtlChara* chara, int32_t skillIndex) const;
    const std::deque<int32_t>& getTargets() const { return m_targets; }
    BattleContext* getContext() const { return m_context; }

private:
    BattleContext* m_context;
    int32_t m_actions = 0;
    int32_t m_step = 1;
    int32_t m_maximum = 1;
    int32_t m_snapshot = 0;
    bool m_linkDone = false;
    std::deque<int32_t> m_targets;
    std::deque<int32_t> m_costs;
};
