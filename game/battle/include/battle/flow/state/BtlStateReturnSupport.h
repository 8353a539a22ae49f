// State 7, at every turn start: each support member of the acting character that has been away
// for its full number of turns comes back with a full gauge and plays its return macro; then the
// command menu opens (state 8).
#pragma once

#include <vector>

#include "battle/flow/state/BtlState.h"

class BtlSupportChara;

class BtlStateReturnSupport final : public BtlState {
public:
    static constexpr int32_t kCommandState = 8;

    explicit BtlStateReturnSupport(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;

private:
    bool startNextReturn();

    std::vector<BtlSupportChara*> m_returning;
};
