// State 23, after every action: every target of the action that is a fallen boss part plays its
// break macro, one after another in target order; after the last the boss body plays its short
// reaction and goes back to its idle pose. The actor and target slots are restored for the states
// that follow (the support escape, 24).
#pragma once

#include <cstddef>
#include <vector>

#include "battle/flow/state/BtlState.h"

class BtlChara;

class BtlStateBreakDownBoss final : public BtlState {
public:
    static constexpr int32_t kEscapeSupportState = 24;

    explicit BtlStateBreakDownBoss(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;

    // Takes targets from the front until the boss starts a break macro for one; true then (the
    // state waits for the macro's event). False once none is left.
    bool playNextPartBreak();
    size_t getPendingCount() const { return m_pending.size(); }

private:
    void restoreRoles();

    BtlChara* m_savedActor = nullptr;
    BtlChara* m_savedTarget = nullptr;
    std::vector<BtlChara*> m_pending;
    bool m_broke = false;
};
