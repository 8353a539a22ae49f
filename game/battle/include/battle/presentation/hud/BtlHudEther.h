// The battle HUD's part at index 14: the ether gauge bar of the basic layout and its value with
// two decimals, in three sets of digit panes. The shown value glides towards the ether manager's
// gauge (ten times the remaining difference per second) and snaps when closer than 1.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BattleView;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudEther final : public BtlHud {
public:
    static constexpr int32_t kPaneSets = 3;

    explicit BtlHudEther(BattleView* battle);
    ~BtlHudEther() override;

    bool update(float dt) override;
    void open(BtlHudMgr*) override { show(0.0f); }
    void close(BtlHudMgr*) override;
    void show(float) override;
    void hide(float) override;

    // The digits a value shows: large[0..2] ones, tens, hundreds (-1 a hidden leading position),
    // small[1] the first decimal and small[0] the second.
    struct Digits {
        int32_t large[3] = {-1, -1, -1};
        int32_t small[2] = {0, 0};
    };
    static Digits splitDigits(float shown);

    void refreshGauge();
    void refreshNumbers();
    float getShown() const { return m_shown; }
    void setShown(float value) { m_shown = value; }
    BattleView* getBattle() const { return m_battle; }

private:
    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    float m_shown = 0.0f;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_gauge = nullptr;
};
