// The base of the two target-choice parts of the battle HUD (the monster list and the party marks
// of the third menu). It plays the part's base animations and watches them: while one plays the
// part hears onAnimationPlaying, when it has ended onAnimationFinished. A part's cursor follows the
// selection only once its in-animation (base animation 0) has finished while the part is open.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BtlCharaAction;
class BtlCmdSelect;
class BattleView;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudTargetBase : public BtlHud {
public:
    explicit BtlHudTargetBase(BattleView* battle) : BtlHud(0), m_battle(battle) {}

    bool update(float dt) override;
    virtual void decide(int32_t) {}
    virtual void cancel() {}
    virtual void updateCursor() {}
    virtual void showEvaluation(const BtlChara*, const BtlCharaAction*) {}
    virtual void onAnimationPlaying(int32_t) {}
    virtual void onAnimationFinished(int32_t index) {
        if (index == 0 && m_open)
            updateCursor();
    }

    void playBaseAnimation(int32_t index);
    void stopWatched();
    bool isOpen() const { return m_open; }
    const std::vector<int32_t>& getWatching() const { return m_watching; }
    BattleView* getBattle() const { return m_battle; }

protected:
    BtlCmdSelect* cmdSelect() const;
    ambrix::AXLayout* layout(int32_t index) const;

    BattleView* m_battle;
    std::vector<vxgl::scl::CAnimatorBase*> m_baseAnimators;
    std::vector<int32_t> m_watching;
    std::vector<int32_t> m_finished;
    bool m_open = false;
};
