// The status background and its character tab bar.
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

// Entry i leads from stage i to stage i + 1. The code counts stages from 0, the tags from 1st.
constexpr const char* kForward[3] = {"Tag_status_bg_1st_to_2nd", "Tag_status_bg_2nd_to_3rd",
                                     "Tag_status_bg_3rd_to_4th"};
// Indexed by the stage that is arrived at: going from stage 3 back to 2 uses entry 2,
// "4th_to_3rd".
constexpr const char* kBackward[3] = {"Tag_status_bg_2nd_to_1st", "Tag_status_bg_3rd_to_2nd",
                                      "Tag_status_bg_4th_to_3rd"};
// The row is the stage, 0 or 1, and the columns follow the order of CharacterAnim, so the two must
// be changed together. There are no rows for stages 2 and 3, which is why switchCharacter refuses
// them.
constexpr const char* kCharacterAnims[2][4] = {
    {"Tag_1st_pc_l_out", "Tag_1st_pc_l_in", "Tag_1st_pc_r_out", "Tag_1st_pc_r_in"},
    {"Tag_2nd_pc_l_out", "Tag_2nd_pc_l_in", "Tag_2nd_pc_r_out", "Tag_2nd_pc_r_in"}};
enum CharacterAnim { kLeftOut, kLeftIn, kRightOut, kRightIn };

} // namespace

// ---- the tab bar ----

StatusCharacterTabs::StatusCharacterTabs(const std::vector<int32_t>& numbers) : m_numbers(numbers) {
    m_layout = mainmenu::loadLayout(kLayout);
    for (const char* other : {"Null_create", "Null_memories", "Null_msn"})
        steps::setVisible(mainmenu::findPane(m_layout, other), false);
    m_marks[kLeft0] = mainmenu::findPane(m_layout, PaneName("sub_l_%02d_02", 0));
    m_marks[kLeft1] = mainmenu::findPane(m_layout, PaneName("sub_l_%02d_02", 1));
    m_marks[kRight0] = mainmenu::findPane(m_layout, PaneName("sub_r_%02d_02", 0));
    m_marks[kRight1] = mainmenu::findPane(m_layout, PaneName("sub_r_%02d_02", 1));
    m_buttons[0] = mainmenu::findPane(m_layout, PaneName("%s_btn_%s", "ps4", "L1"));
    m_buttons[1] = mainmenu::findPane(m_layout, PaneName("%s_btn_%s", "ps4", "R1"));
    m_root = mainmenu::findPane(m_layout, "Root_listchange");
    // With a single member there is nobody to switch to, so the L1 and R1 pictures are hidden.
    if (m_numbers.size() == 1)
        for (vxgl::scl::CPaneBase* button : m_buttons)
            steps::setVisible(button, false);
    setMarks(0);
    if (!m_numbers.empty()) {
        for (int32_t n = 0; n < 3; ++n)
            m_onAnims[size_t(n)] = mainmenu::createAnimator(m_layout, PaneName("Tag_tab_pc_%02d_on", n));
        m_inAnim = mainmenu::createAnimator(m_layout, "Tag_tab_pc_in");
        m_reInAnim = mainmenu::createAnimator(m_layout, "Tag_tab_pc_re_in");
        m_outAnim = mainmenu::createAnimator(m_layout, "Tag_tab_pc_out");
    }
}

StatusCharacterTabs::~StatusCharacterTabs() { ambrix::deleteLayout(m_layout); }

bool StatusCharacterTabs::isListed(int32_t number) const {
    return std::find(m_numbers.begin(), m_numbers.end(), number) != m_numbers.end();
}

// Shows a mark for each other number that is listed and hides it for one that is not. With numbers
// 0 and 1 and 1 current, kLeft1 is shown for 0 and kRight0 is hidden, as 2 is not listed.
void StatusCharacterTabs::setMarks(int32_t current) {
    // The mark that stands for each other number, by the current number ("-" is the current one).
    static constexpr int32_t kMarkFor[3][3] = {
        {-1, kRight0, kRight1}, {kLeft1, -1, kRight0}, {kLeft1, kLeft0, -1}};
    if (current < 0 || current > 2)
        return;
    for (int32_t p = 0; p < 3; ++p)
        if (const int32_t mark = kMarkFor[current][p]; mark >= 0)
            steps::setVisible(m_marks[size_t(mark)], isListed(p));
}

// The upper bound matches the three "on" animations. All of them are stopped before the new one
// starts, so the former tab's animation does not run on beside it.
void StatusCharacterTabs::select(int32_t number) {
    if (!isListed(number) || number < 0 || number > 2)
        return;
    for (vxgl::scl::CAnimatorBase* on : m_onAnims)
        steps::stopIfPlaying(on);
    mainmenu::replay(m_onAnims[size_t(number)]);
    setMarks(number);
}

// The first opening plays the in animation, later ones the re-in animation. Besides the
// background's own opening, this happens when stepOut returns from stage 2 to stage 1.
void StatusCharacterTabs::open() {
    if (m_open)
        return;
    m_open = true;
    for (vxgl::scl::CAnimatorBase* animation : {m_inAnim, m_reInAnim, m_outAnim})
        steps::stopIfPlaying(animation);
    mainmenu::replay(m_openedBefore ? m_reInAnim : m_inAnim);
    m_openedBefore = true;
}

void StatusCharacterTabs::close() {
    if (!m_open)
        return;
    m_open = false;
    for (vxgl::scl::CAnimatorBase* animation : {m_inAnim, m_reInAnim, m_outAnim})
        steps::stopIfPlaying(animation);
    mainmenu::replay(m_outAnim);
}

void StatusCharacterTabs::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void StatusCharacterTabs::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void StatusCharacterTabs::setPosition(const vxgl::scl::S_FLOAT_VECTOR4& position) {
    if (m_root != nullptr)
        m_root->setPosition(position);
}

// ---- the background ----

MainMenuWinStatusBackGround::MainMenuWinStatusBackGround() {
    m_layout = mainmenu::loadLayout(kLayout);
    for (int32_t n = 0; n < 3; ++n)
        m_pictures[size_t(n)] = mainmenu::findPane(m_layout, PaneName("ctrl_chara_%02d", n));
    // Picture 0 stays visible, in line with open, which starts at character 0.
    steps::setVisible(m_pictures[1], false);
    steps::setVisible(m_pictures[2], false);
    m_openAnim = mainmenu::createAnimator(m_layout, "Tag_status_1st_in");
    m_closeAnim = mainmenu::createAnimator(m_layout, "Tag_status_1st_out");
    for (size_t i = 0; i < 3; ++i) {
        m_forward[i] = mainmenu::createAnimator(m_layout, kForward[i]);
        m_backward[i] = mainmenu::createAnimator(m_layout, kBackward[i]);
    }
    for (size_t stage = 0; stage < 2; ++stage)
        for (size_t i = 0; i < 4; ++i)
            m_characterAnims[stage][i] = mainmenu::createAnimator(m_layout, kCharacterAnims[stage][i]);
}

MainMenuWinStatusBackGround::~MainMenuWinStatusBackGround() {
    m_tabs.reset();
    ambrix::deleteLayout(m_layout);
}

// Begins at stage 0 with character 0. If the background is already open, stage and character are
// kept and just the finish request is withdrawn.
void MainMenuWinStatusBackGround::open() {
    if (!m_open) {
        m_open = true;
        mainmenu::replay(m_openAnim);
        showTabs();
        m_stage = 0;
        m_character = 0;
    }
    m_finishedRequest = false;
}

// The background stays alive through the closing animation, since isFinished also waits for isBusy
// to end.
void MainMenuWinStatusBackGround::close(bool finishedRequest) {
    if (m_open) {
        m_open = false;
        mainmenu::replay(m_closeAnim);
        hideTabs();
    }
    m_finishedRequest = finishedRequest;
}

// Busy during a character change, a stage move, or the opening or closing animation, whichever
// m_open selects.
bool MainMenuWinStatusBackGround::isBusy() const {
    return !m_characterIdle || !m_stageIdle || steps::isPlaying(m_open ? m_openAnim : m_closeAnim);
}

bool MainMenuWinStatusBackGround::isFinished() const { return !isBusy() && m_finishedRequest; }

// The layouts are updated first, so that an animation ending in this frame is noticed by the
// checks below in the same frame.
void MainMenuWinStatusBackGround::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
    if (m_tabs != nullptr)
        m_tabs->animate(dt);
    stepCharacterChange();
    if (!m_stageIdle && !steps::isPlaying(m_stageAnim)) {
        m_stageAnim = nullptr;
        m_stageIdle = true;
    }
}

void MainMenuWinStatusBackGround::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
    if (m_tabs != nullptr)
        m_tabs->draw();
}

// Starts a change of character by playing the old picture's out animation; stepCharacterChange
// does the rest over the next frames. A call during a running change, or at stage 2 or 3, is
// dropped whole, so picture, m_character and tabs keep agreeing.
void MainMenuWinStatusBackGround::switchCharacter(int32_t number, bool backwards) {
    if (!m_characterIdle || number < 0 || number > 2 || (m_stage != 0 && m_stage != 1))
        return;
    const auto& anims = m_characterAnims[size_t(m_stage)];
    m_characterIn = anims[backwards ? kRightIn : kLeftIn];
    m_characterOut = anims[backwards ? kLeftOut : kRightOut];
    mainmenu::replay(m_characterOut);
    m_newPicture = m_pictures[size_t(number)];
    // Read before m_character is overwritten below.
    m_oldPicture = m_character >= 0 && m_character <= 2 ? m_pictures[size_t(m_character)] : nullptr;
    m_character = number;
    m_characterIdle = false;
    if (m_tabs != nullptr)
        m_tabs->select(number);
}

// Moves the change on by at most one phase per frame: wait for the out animation, start the in
// animation and hide the old picture, show the new picture, then wait for the end and become idle.
void MainMenuWinStatusBackGround::stepCharacterChange() {
    if (m_characterIdle || steps::isPlaying(m_characterOut))
        return;
    if (!m_characterInStarted) {
        mainmenu::replay(m_characterIn);
        m_characterInStarted = true;
        steps::setVisible(m_oldPicture, false);
        // Ends the frame here, so the new picture appears one step after the old one is hidden.
        // This also holds when both are the same pane, which is hidden and then shown again.
        return;
    }
    if (m_newPicture != nullptr && !m_newPicture->isVisibleInTree())
        m_newPicture->setVisible(true);
    if (steps::isPlaying(m_characterIn))
        return;
    m_characterIn = nullptr;
    m_characterOut = nullptr;
    m_characterIdle = true;
    // Cleared for the next change, which would otherwise skip its in animation and the hiding of
    // the old picture.
    m_characterInStarted = false;
}

// Also stops a running character change. stepCharacterChange then finds its animation ended and
// goes on to the next phase, so m_characterIdle still comes back.
void MainMenuWinStatusBackGround::stopAllAnimations() {
    for (size_t i = 0; i < 3; ++i) {
        steps::stopIfPlaying(m_forward[i]);
        steps::stopIfPlaying(m_backward[i]);
    }
    for (const auto& stage : m_characterAnims)
        for (vxgl::scl::CAnimatorBase* animation : stage)
            steps::stopIfPlaying(animation);
}

// Moves one stage deeper, from 0 up to 3 at most; calls during a stage move are ignored. From
// stage 1 it plays m_forward[1], sets stage 2 and closes the tabs. m_stage holds the target as
// soon as the move starts, and m_stageIdle tells when it is over.
void MainMenuWinStatusBackGround::stepIn() {
    if (!m_stageIdle || m_stage < 0 || m_stage > 2)
        return;
    stopAllAnimations();
    m_stageAnim = m_forward[size_t(m_stage)];
    mainmenu::replay(m_stageAnim);
    ++m_stage;
    m_stageIdle = false;
    if (m_stage == 2 && m_tabs != nullptr)
        m_tabs->close();
}

void MainMenuWinStatusBackGround::stepOut() {
    if (!m_stageIdle || m_stage < 1 || m_stage > 3)
        return;
    // True when going from stage 2 to stage 1, the reverse of the closing in stepIn; the tabs stay
    // closed between stages 3 and 2.
    if (m_stage - 1 == 1 && m_tabs != nullptr)
        m_tabs->open();
    stopAllAnimations();
    // The index is the stage being entered, so this comes before m_stage is lowered.
    m_stageAnim = m_backward[size_t(m_stage - 1)];
    mainmenu::replay(m_stageAnim);
    --m_stage;
    m_stageIdle = false;
}

void MainMenuWinStatusBackGround::createTabs(const std::vector<int32_t>& numbers) {
    // Frees the old tab bar and its layout before the new one is loaded; the assignment alone
    // would build the new one first.
    m_tabs.reset();
    m_tabs = std::make_unique<StatusCharacterTabs>(numbers);
}

void MainMenuWinStatusBackGround::anchorTabs(ambrix::AXLayout* layout) {
    if (m_tabs != nullptr && layout != nullptr)
        setTabAnchor(mainmenu::findPane(layout, "Pos_listchange"));
}

// Uses the world position because the pane belongs to another layout than the tabs. It is copied
// once and not followed, so the status pages anchor the tabs again when they open.
void MainMenuWinStatusBackGround::setTabAnchor(vxgl::scl::CPaneBase* pane) {
    if (pane != nullptr && m_tabs != nullptr)
        m_tabs->setPosition(pane->getWorldPosition());
}

void MainMenuWinStatusBackGround::showTabs() {
    if (m_tabs != nullptr)
        m_tabs->open();
}

void MainMenuWinStatusBackGround::hideTabs() {
    if (m_tabs != nullptr)
        m_tabs->close();
}
