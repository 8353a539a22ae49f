// State 26, once a turn plan of four actions has been used up: the party's link attack. The
// cut-in event plays with the three main members, then the acting member's link action, with the
// other two as partners; afterwards the after-action chain runs again (state 22).
#pragma once

#include "battle/flow/state/BtlState.h"

class BtlChara;

class BtlStateExecLink final : public BtlState {
public:
    static constexpr int32_t kAfterSkillState = 22;
    static constexpr int32_t kCutInMacro = 28;
    static constexpr int32_t kLinkSkillIndex = 18;

    explicit BtlStateExecLink(GameModeBattle* battle) : BtlState(battle) {}

    void enter() override;
    bool update(float dt) override;
    // The two main members beside the acting one (character ids 0, 1, 2) become the partners;
    // for any other id they stay as they are.
    void assignPartners(int32_t charaId);
    BtlChara* getSavedActor() const { return m_savedActor; }
    int32_t getPhase() const { return m_phase; }

private:
    BtlChara* m_savedActor = nullptr;
    int32_t m_phase = 0;
};
