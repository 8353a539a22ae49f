// The battle HUD's part at index 3: the party target marks of the third menu, on the party panels
// of the basic layout (layout 9): each selected member's panel plays its selection animation.
#pragma once

#include "battle/presentation/hud/BtlHudTargetBase.h"

class BtlHudTargetParty final : public BtlHudTargetBase {
public:
    static constexpr int32_t kPositions = 3;

    explicit BtlHudTargetParty(BattleView* battle);

    void open(BtlHudMgr*) override;
    void decide(int32_t) override;
    void cancel() override;
    void updateCursor() override;
    void deselectAll();

    bool isSelected(int32_t position) const {
        return position >= 0 && position < kPositions && m_selected[position];
    }

private:
    std::vector<BtlChara*> m_targets;
    vxgl::scl::CAnimatorBase* m_selIn[kPositions] = {};
    vxgl::scl::CAnimatorBase* m_selOut[kPositions] = {};
    bool m_selected[kPositions] = {};
};
