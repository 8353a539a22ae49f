// The formation panel of the support equipment screen ("13_formation"): the edited team in four
// slots (picture and name), the member count out of four, the team label, the details of the
// member under the list cursor and two arrow animations. It carries the pane that places the
// party tabs. It never changes the teams; the screen calls it after each change.
#pragma once

#include <cstdint>
#include <vector>

#include "screenlayout/PaneBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
}

class SupportEquipTeamView;

class SupportEquipWinFormation {
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kTeamLabelCount = 3;

    explicit SupportEquipWinFormation(const SupportEquipTeamView* owner) : m_owner(owner) {}
    ~SupportEquipWinFormation();
    SupportEquipWinFormation(const SupportEquipWinFormation&) = delete;
    SupportEquipWinFormation& operator=(const SupportEquipWinFormation&) = delete;

    void initialize();
    void update(float dt);
    void draw();

    void open();
    void showArrows();
    void loopArrows();
    void hideArrows();
    void close();
    bool isAnimating() const;

    void showDetails();
    void switchTeam(int32_t step, int32_t oldIndex, int32_t newIndex);
    void showTeamLabel(int32_t step);
    void showTeamSlots(int32_t oldIndex, int32_t newIndex);
    void showMemberInSlot(int32_t member, int32_t slot);
    void showAddedMember(int32_t member);
    // Called before the owner removes the member.
    void showRemovedMember(int32_t member);
    void refreshCount();

    vxgl::scl::S_FLOAT_VECTOR4 getListChangePosition() const;
    int32_t getTeamLabel() const { return m_teamLabel; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    enum : int32_t {
        kIdle = -1,
        kPanelIn = 0,
        kArrowsIn = 1,
        kArrowsLooping = 2,
        kTeamLabelIn = 3,
        kArrowsOut = 4,
        kPanelOut = 5,
    };
    enum Pane : int32_t {
        kRoot,
        kCountLimit,
        kCount,
        kHp,
        kMp,
        kPicture,
        kNamePicture,
        kType,
        kSkillText,
        kTeamLabelPane,
        kPaneCount,
    };
    enum Arrow : int32_t { kArrowUp, kArrowDown, kArrowCount };
    enum ArrowPhase : int32_t { kArrowInPhase, kArrowLoopPhase, kArrowOutPhase, kArrowPhaseCount };

    void restartSlot(int32_t slot, bool in);
    void setPicture(vxgl::scl::CPaneBase* pane, const char* format, int32_t number);

    ambrix::AXLayout* m_layout = nullptr;
    const SupportEquipTeamView* m_owner;
    vxgl::scl::CPaneBase* m_panes[kPaneCount] = {};
    std::vector<vxgl::scl::CPaneBase*> m_slotBases;
    std::vector<vxgl::scl::CPaneBase*> m_slotPictures;
    std::vector<vxgl::scl::CPaneBase*> m_slotNames;
    vxgl::scl::CPaneBase* m_listChange = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_panelAnimators; // in, out
    vxgl::scl::CAnimatorBase* m_slotIn[kSlotCount] = {};
    vxgl::scl::CAnimatorBase* m_slotOut[kSlotCount] = {};
    vxgl::scl::CAnimatorBase* m_teamLabelIn = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_arrows[kArrowCount]; // in, loop, out
    mutable int32_t m_state = kIdle;                              // the poll forgets an ended animation
    int32_t m_teamLabel = 0;
};
