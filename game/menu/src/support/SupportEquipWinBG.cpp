// The status background of the support equipment screen.
#include "menu/support/SupportEquipWinBG.h"

#include "SupportEquipSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "menu/support/SupportEquipTeamView.h"
#include "screenlayout/PaneBase.h"

using namespace support_steps;

namespace {

// Plays the status background of the screen and swaps the character panel when the party changes.
// Two processes run side by side, each with its own idle flag: a step between arrangements, and a
// character switch made of an out and an in animation. Calls only start them; update() advances
// the layout and then checks whether the running animation has ended. isAnimating() stays true
// until both are idle, and the screen relies on that to hold back input.
constexpr const char* kBgForwardNames[] = {"Tag_status_bg_1st_to_2nd", "Tag_status_bg_2nd_to_3rd",
                                           "Tag_status_bg_3rd_to_4th"};
// Entry i leads from arrangement i + 1 back to i, so stepBack() reads m_step - 1: from step 2 it
// plays entry 1, "3rd_to_2nd", and ends at step 1.
constexpr const char* kBgBackwardNames[] = {"Tag_status_bg_2nd_to_1st", "Tag_status_bg_3rd_to_2nd",
                                            "Tag_status_bg_4th_to_3rd"};
// The arrangements with a character switch of their own: the first and the second.
constexpr const char* kBgSwitchSets[] = {"1st", "2nd"};

bool isBgPartyIndex(int32_t index) {
    return index >= 0 && index < support_team::kTeamCount;
}

} // namespace

SupportEquipWinBG::SupportEquipWinBG(const SupportEquipTeamView* owner) : m_owner(owner) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout == nullptr)
        return;
    m_layout->load("02x_statusmenu_bg");
    // Party member 0's panel shows first.
    setVisible(findPane(m_layout, "ctrl_chara_01"), false);
    setVisible(findPane(m_layout, "ctrl_chara_02"), false);
    m_in = createAnimator(m_layout, "Tag_status_1st_in");
    m_out = createAnimator(m_layout, "Tag_status_1st_out");
    for (int32_t i = 0; i < kStepCount - 1; ++i)
        m_forward[i] = createAnimator(m_layout, kBgForwardNames[i]);
    for (int32_t i = 0; i < kStepCount - 1; ++i)
        m_backward[i] = createAnimator(m_layout, kBgBackwardNames[i]);
    for (int32_t s = 0; s < 2; ++s) {
        SwitchSet& set = m_sets[s];
        set.leftOut = createAnimator(m_layout, Name("Tag_%s_pc_l_out", kBgSwitchSets[s]));
        set.leftIn = createAnimator(m_layout, Name("Tag_%s_pc_l_in", kBgSwitchSets[s]));
        set.rightOut = createAnimator(m_layout, Name("Tag_%s_pc_r_out", kBgSwitchSets[s]));
        set.rightIn = createAnimator(m_layout, Name("Tag_%s_pc_r_in", kBgSwitchSets[s]));
    }
}

SupportEquipWinBG::~SupportEquipWinBG() {
    ambrix::deleteLayout(m_layout);
}

void SupportEquipWinBG::open() {
    // Opening a window that is already shown does not restart the animation or reset the step;
    // only the result is cleared.
    if (!m_shown) {
        m_shown = true;
        replay(m_in);
        m_step = 0;
    }
    m_result = 0;
}

void SupportEquipWinBG::close(uint8_t result) {
    if (m_shown) {
        m_shown = false;
        replay(m_out);
    }
    m_result = result;
}

bool SupportEquipWinBG::isAnimating() const {
    // m_shown tells which of the two panel animations matters: the in animation after open(), the
    // out animation after close().
    return !m_switchIdle || !m_stepIdle || isPlaying(m_shown ? m_in : m_out);
}

void SupportEquipWinBG::stopSteps() {
    for (int32_t i = 0; i < kStepCount - 1; ++i) {
        stopIfPlaying(m_forward[i]);
        stopIfPlaying(m_backward[i]);
    }
    for (SwitchSet& set : m_sets) {
        stopIfPlaying(set.leftOut);
        stopIfPlaying(set.leftIn);
        stopIfPlaying(set.rightOut);
        stopIfPlaying(set.rightIn);
    }
}

void SupportEquipWinBG::stepForward() {
    // A step is ignored while another one runs or when no arrangement follows.
    if (!m_stepIdle || m_step < 0 || m_step > kStepCount - 2)
        return;
    stopSteps();
    m_stepAnimator = m_forward[m_step];
    replay(m_stepAnimator);
    // The counter moves on at once, not when the animation ends. After the first step m_step is 1,
    // so switchCharacter() uses the "2nd" set.
    ++m_step;
    m_stepIdle = false;
}

void SupportEquipWinBG::stepBack() {
    if (!m_stepIdle || m_step < 1 || m_step > kStepCount - 1)
        return;
    stopSteps();
    m_stepAnimator = m_backward[m_step - 1];
    replay(m_stepAnimator);
    --m_step;
    m_stepIdle = false;
}

void SupportEquipWinBG::switchCharacter(int32_t newIndex, bool backwards) {
    // The leaving panel is found through the owner's party index, so the owner must call this
    // before it changes that index.
    const int32_t oldIndex = m_owner != nullptr ? m_owner->getPartyIndex() : -1;
    if (!m_switchIdle || !isBgPartyIndex(newIndex) || !isBgPartyIndex(oldIndex))
        return;
    if (m_step != 0 && m_step != 1)
        return;
    const SwitchSet& set = m_sets[m_step];
    // Going backwards the old panel leaves on the left and the new one enters from the right;
    // going forwards it is the other way round. Only the out animation starts here, updateSwitch()
    // starts the other.
    m_switchIn = backwards ? set.rightIn : set.leftIn;
    m_switchOut = backwards ? set.leftOut : set.rightOut;
    replay(m_switchOut);
    m_newPane = findPane(m_layout, Name("ctrl_chara_%02d", newIndex));
    m_oldPane = findPane(m_layout, Name("ctrl_chara_%02d", oldIndex));
    m_switchIdle = false;
}

void SupportEquipWinBG::updateSwitch() {
    if (m_switchIdle || isPlaying(m_switchOut))
        return;
    // Phase 0 is reached once the out animation has ended: the in animation starts and the old
    // panel is hidden. The new panel appears on the next update, after the layout has advanced the
    // in animation once, so it does not show in its resting place first.
    if (m_switchPhase == 0) {
        replay(m_switchIn);
        m_switchPhase = 1;
        setVisible(m_oldPane, false);
        return;
    }
    if (m_newPane != nullptr && !m_newPane->isVisibleInTree())
        m_newPane->setVisible(true);
    // The switch ends with phase 0 restored; otherwise the next one would skip hiding its old
    // panel.
    if (!isPlaying(m_switchIn)) {
        m_switchIn = nullptr;
        m_switchOut = nullptr;
        m_switchIdle = true;
        m_switchPhase = 0;
    }
}

void SupportEquipWinBG::updateStep() {
    if (m_stepIdle || isPlaying(m_stepAnimator))
        return;
    m_stepAnimator = nullptr;
    m_stepIdle = true;
}

void SupportEquipWinBG::update(float dt) {
    // The layout advances first, so the checks below see this frame's animation state and not the
    // last one's.
    if (m_layout != nullptr)
        m_layout->update(dt);
    updateSwitch();
    updateStep();
}

void SupportEquipWinBG::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
