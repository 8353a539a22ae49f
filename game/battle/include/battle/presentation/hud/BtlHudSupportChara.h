// The battle HUD's part at index 4: while a party member attacks, one button per support member
// whose charge is full (layout 6), with the member's icon. Choosing a member plays its button's
// press animation; when the last press animation has ended the panel plays its out-animation.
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

class BtlHudSupportChara final : public BtlHud {
public:
    static constexpr int32_t kLayout = 6;
    static constexpr int32_t kButtons = 4;

    explicit BtlHudSupportChara(BattleView* battle);
    ~BtlHudSupportChara() override;

    bool update(float dt) override;
    void open(BtlHudMgr*) override { show(0.0f); }
    void close(BtlHudMgr*) override { hide(0.0f); }
    void show(float) override;
    void hide(float) override;

    void pressButton(int32_t i);
    void playOut();
    // Shows the buttons of the actor's charged support members; false (nothing changed) when the
    // actor is missing or not a party character, or when no member is charged.
    bool refreshButtons();
    BattleView* getBattle() const { return m_battle; }

private:
    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_press[kButtons] = {};
    bool m_anyPressing = false;
};
