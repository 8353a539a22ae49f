// The battle HUD's part at index 16: the four ether-kind buttons held while the timeline runs
// (0 charge, 1 recovery, 2 support, 3 acceleration). A button plays its on-animation when its kind
// starts and then loops; it plays its off-animation when the kind ends. A locked kind's button is
// hidden. The ether manager presses and hides buttons; the turn wait opens and finishes the panel.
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

class BtlHudActiveCommand final : public BtlHud {
public:
    static constexpr int32_t kButtonCount = 4;
    static constexpr int32_t kLayout = 7;

    explicit BtlHudActiveCommand(BattleView* battle);

    bool update(float dt) override;
    void open(BtlHudMgr*) override { show(0.0f); }
    void close(BtlHudMgr*) override { hide(0.0f); }
    // Shows the panel only while the ether is usable.
    void show(float) override;
    void hide(float) override;

    // Presses the button of kind and releases the others (-1 releases every button).
    void showKind(int32_t kind);
    void setPressed(int32_t i, bool on);
    void setButtonVisible(int32_t i, bool visible);
    // Stops every animation, keeps which buttons are pressed and plays the panel's out-animation.
    void finish();
    bool isOpening() const;

    bool isPressed(int32_t i) const { return i >= 0 && i < kButtonCount && m_pressed[i]; }
    BattleView* getBattle() const { return m_battle; }

private:
    struct Button {
        vxgl::scl::CPaneBase* pane = nullptr;
        vxgl::scl::CPaneBase* disabled = nullptr;
        vxgl::scl::CAnimatorBase* on = nullptr;
        vxgl::scl::CAnimatorBase* loop = nullptr;
        vxgl::scl::CAnimatorBase* off = nullptr;
    };
    void stopButton(int32_t i);

    BattleView* m_battle;
    bool m_pressed[kButtonCount] = {};
    bool m_onPlaying[kButtonCount] = {};
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_panelIn = nullptr;
    vxgl::scl::CAnimatorBase* m_panelLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_panelOut = nullptr;
    Button m_buttons[kButtonCount];
};
