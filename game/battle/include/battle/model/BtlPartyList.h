// The party's turn plan: its figures (BtlTurnPlan.h), set up at battle start from the overdrive
// levels and reset for a restart, and the step that aims the actor at the next queued target.
#pragma once

#include <cstdint>

#include "battle/model/BtlTurnPlan.h"

class BtlChara;
class BattleContext;

class BtlPartyList : public BtlTurnPlan {
public:
    explicit BtlPartyList(BattleContext* context) : m_context(context) {}

    // The most actions a turn may be granted: one more than the overdrive levels the story has
    // unlocked (1 to 4).
    virtual void setup();

    // Aims the actor's current action at the first queued target (the actor itself when that
    // character is gone) and takes the target and its cost off the plan.
    void takeNextTarget();
    // The character's MP covers the costs already queued and the skill's.
    bool canAfford(const BtlChara* chara, int32_t skillIndex) const;
    BattleContext* getContext() const { return m_context; }

private:
    BattleContext* m_context;
};
