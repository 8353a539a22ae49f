// The battle HUD's part at index 13: for each party position a list of its support members (the
// HUD manager's layout lists 2 to 4), each row with the member's gauge, charge, icon, name plate
// and a base plate telling whether the member is present.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BattleView;
namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}

class BtlHudInfo final : public BtlHud {
public:
    static constexpr int32_t kPositions = 3;
    static constexpr int32_t kFirstList = 2;
    static constexpr int32_t kItemLayout = 14;

    explicit BtlHudInfo(BattleView* battle);

    void open(BtlHudMgr*) override;
    void close(BtlHudMgr*) override;
    void show(float) override;
    void hide(float) override;
    void refreshList(int32_t position);
    BattleView* getBattle() const { return m_battle; }

private:
    BattleView* m_battle;
    ambrix::AXLayoutList* m_lists[kPositions] = {};
    ambrix::AXLayout* m_itemLayout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
};
