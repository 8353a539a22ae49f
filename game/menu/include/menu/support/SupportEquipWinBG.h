// The status background of the support equipment screen ("02x_statusmenu_bg"): fades in and out,
// steps between its four arrangements and slides the party character panel when the edited
// party member changes. The screen uses the second arrangement.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class SupportEquipTeamView;

class SupportEquipWinBG {
public:
    static constexpr int32_t kStepCount = 4;

    explicit SupportEquipWinBG(const SupportEquipTeamView* owner);
    ~SupportEquipWinBG();
    SupportEquipWinBG(const SupportEquipWinBG&) = delete;
    SupportEquipWinBG& operator=(const SupportEquipWinBG&) = delete;

    void open();
    void close(uint8_t result);
    uint8_t getResult() const { return isAnimating() ? 0 : m_result; }
    bool isAnimating() const;
    void stepForward();
    void stepBack();
    // Called before the owner changes its party index; backwards is the L1 direction.
    void switchCharacter(int32_t newIndex, bool backwards);
    void update(float dt);
    void draw();

    int32_t getStep() const { return m_step; }
    bool isSwitching() const { return !m_switchIdle; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    // One arrangement's switch animators: l_out, l_in, r_out, r_in.
    struct SwitchSet {
        vxgl::scl::CAnimatorBase* leftOut = nullptr;
        vxgl::scl::CAnimatorBase* leftIn = nullptr;
        vxgl::scl::CAnimatorBase* rightOut = nullptr;
        vxgl::scl::CAnimatorBase* rightIn = nullptr;
    };

    void stopSteps();
    void updateSwitch();
    void updateStep();

    ambrix::AXLayout* m_layout = nullptr;
    const SupportEquipTeamView* m_owner;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    int32_t m_step = -1;
    vxgl::scl::CAnimatorBase* m_forward[kStepCount - 1] = {};
    vxgl::scl::CAnimatorBase* m_backward[kStepCount - 1] = {};
    SwitchSet m_sets[2];
    bool m_switchIdle = true;
    uint8_t m_switchPhase = 0;
    vxgl::scl::CAnimatorBase* m_switchIn = nullptr;
    vxgl::scl::CAnimatorBase* m_switchOut = nullptr;
    vxgl::scl::CPaneBase* m_newPane = nullptr;
    vxgl::scl::CPaneBase* m_oldPane = nullptr;
    bool m_stepIdle = true;
    vxgl::scl::CAnimatorBase* m_stepAnimator = nullptr;
    bool m_shown = false;
    uint8_t m_result = 0;
};
