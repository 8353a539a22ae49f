// State 24, after every action: each support member of the action's targets whose gauge has just
// fallen to 0 leaves with its escape macro, one after another (the first target's members first,
// in list order); then the check after the action (state 25) follows, with the action's actor and
// target restored.
#pragma once

#include <vector>

#include "battle/flow/state/BtlState.h"

class BtlChara;
class BtlSupportChara;

class BtlStateEscapeSupport final : public BtlState {
public:
    static constexpr int32_t kCheckPowerState = 25;

    explicit BtlStateEscapeSupport(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    const std::vector<BtlSupportChara*>& getLeaving() const { return m_leaving; }

private:
    void collectLeaving();
    bool startNextLeave();
    void restoreRoles();

    BtlChara* m_savedActor = nullptr;
    BtlChara* m_savedTarget = nullptr;
    std::vector<BtlChara*> m_targets;
    std::vector<BtlSupportChara*> m_leaving;
};
