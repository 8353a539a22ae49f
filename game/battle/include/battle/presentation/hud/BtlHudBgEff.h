// The battle HUD's part at index 15: the background effect behind the command menus (layout 0),
// moving from menu level to menu level: 0 the menu opens, 1 first to second level, 2 second to
// third for monster targets, 3 for party targets, 4 the target is decided. A transition played in
// reverse runs from its end backwards.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BattleView;
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudBgEff final : public BtlHud {
public:
    static constexpr int32_t kTransitionCount = 5;

    explicit BtlHudBgEff(BattleView* battle);

    void open(BtlHudMgr*) override { show(0.0f); }
    void close(BtlHudMgr*) override { hide(0.0f); }
    void show(float) override;
    void hide(float) override;
    void playTransition(int32_t index, bool reverse);
    BattleView* getBattle() const { return m_battle; }

private:
    BattleView* m_battle;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_transitions[kTransitionCount] = {};
};
