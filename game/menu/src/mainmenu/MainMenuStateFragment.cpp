// The fragment screen's state.
#include "menu/mainmenu/MainMenuStateFragment.h"

#include <vector>

#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "data/text/TextTable.h"
#include "menu/FragmentUtil.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuFragmentLists.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuWinFragment.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/PaneBase.h"

using Pad = ambrix::AXPadController;

namespace {

constexpr int32_t kNewlyPressed = 1;

int32_t countOwnedFragments() {
    std::vector<int32_t> owned;
    FragmentUtil::collectOwned(owned);
    return int32_t(owned.size());
}

} // namespace

// Runs the screen as ten modes over three levels: the skills of a member, the slots of a skill and
// the fragments for a slot. Three selection modes take the player's input, six transition modes
// open and close the windows between the levels, and the last one pops the state. A transition
// counts through m_step and moves on when the windows it waits for are no longer busy.
MainMenuStateFragment::MainMenuStateFragment(MainMenu* owner, int32_t index)
    : MainMenuStateBase(owner, index), m_modes(std::make_unique<UtilMode<MainMenuStateFragment>>(this)) {
    using S = MainMenuStateFragment;
    // addMode takes no number, so the order of these calls has to agree with the kMode constants.
    // A mode put in the middle shifts all those after it.
    m_modes->addMode(&S::enterOpenSkills, &S::updateOpenSkills, nullptr);
    m_modes->addMode(&S::enterCloseToLeave, &S::updateCloseToLeave, nullptr);
    m_modes->addMode(&S::enterOpenSlots, &S::updateOpenSlots, nullptr);
    m_modes->addMode(&S::enterBackToSkills, &S::updateBackToSkills, nullptr);
    m_modes->addMode(&S::enterOpenFragments, &S::updateOpenFragments, nullptr);
    m_modes->addMode(&S::enterBackToSlots, &S::updateBackToSlots, nullptr);
    m_modes->addMode(&S::enterSkillSelection, &S::updateSkillSelection, nullptr);
    m_modes->addMode(nullptr, &S::updateSlotSelection, nullptr);
    m_modes->addMode(nullptr, &S::updateFragmentSelection, nullptr);
    m_modes->addMode(nullptr, &S::updateLeave, nullptr);
}

MainMenuStateFragment::~MainMenuStateFragment() { m_modes.reset(); }

int32_t MainMenuStateFragment::getMode() const { return m_modes->currentMode(); }

// A true result also means that m_first is set, which lets the opening mode use it without a test
// of its own.
bool MainMenuStateFragment::hasMembers() const { return m_first != nullptr && !m_first->getMembers().empty(); }

// Fetches the three windows and the background and then starts the first mode. The three lists are
// not fetched here but when their level is opened.
void MainMenuStateFragment::enter() {
    if (MainMenuWindowRegistry* windows = getWindowRegistry()) {
        m_first = windows->getFragmentFirstMenu();
        m_second = windows->getFragmentSecondMenu();
        m_third = windows->getFragmentThirdMenu();
        m_background = windows->getStatusBackGround();
    }
    // A window may still be held from an earlier visit, in which leave closed it; its finished
    // mark is cleared before it is opened again.
    for (MainMenuWinBase* window :
         {static_cast<MainMenuWinBase*>(m_first), static_cast<MainMenuWinBase*>(m_second),
          static_cast<MainMenuWinBase*>(m_third)})
        if (window != nullptr)
            window->resetFinished();
    // The tabs take their place from a pane of the first window. A window without a layout passes
    // null as the anchor.
    if (m_background != nullptr && m_first != nullptr)
        m_background->setTabAnchor(m_first->getLayout() != nullptr ? m_first->getLayout()->findPane("Pos_listchange_0")
                                                                    : nullptr);
    MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenFragments, countOwnedFragments());
    // Comes last, because the enter function of this mode already works with the windows and the
    // background fetched above.
    m_modes->changeMode(kModeOpenSkills);
}

// Closes the windows with true, where suspend uses false. When a state is popped the manager calls
// suspend first and then this.
void MainMenuStateFragment::leave() {
    for (MainMenuWinBase* window :
         {static_cast<MainMenuWinBase*>(m_first), static_cast<MainMenuWinBase*>(m_second),
          static_cast<MainMenuWinBase*>(m_third)})
        if (window != nullptr)
            window->close(true);
    // A list is set when its level is first opened, so a visit that ended before the slots or
    // fragments has null pointers here.
    for (FragmentRowList* list : {static_cast<FragmentRowList*>(m_skills), static_cast<FragmentRowList*>(m_slots),
                                  static_cast<FragmentRowList*>(m_fragments)})
        if (list != nullptr)
            list->requestFinish();
    // The figures follow the attachments made here; HP and MP come back full.
    std::vector<PartyMember*> members;
    UserDataParty::collectJoinedMembers(members);
    for (PartyMember* member : members) {
        // The parameters are worked out before the refill, so that HP and MP fill up to the new
        // maximum and not to the old one.
        member->recalcParams();
        member->restoreHpMp();
    }
    MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenFragments);
}

// A state pushed on top brings this call alone, while a pop brings leave right after it.
void MainMenuStateFragment::suspend() {
    for (MainMenuWinBase* window :
         {static_cast<MainMenuWinBase*>(m_first), static_cast<MainMenuWinBase*>(m_second),
          static_cast<MainMenuWinBase*>(m_third), static_cast<MainMenuWinBase*>(m_skills),
          static_cast<MainMenuWinBase*>(m_slots), static_cast<MainMenuWinBase*>(m_fragments)})
        if (window != nullptr)
            window->close(false);
}

void MainMenuStateFragment::animate(float dt) {
    // A busy background holds back both the input and the modes' animate. The modes' update is
    // called separately and goes on, so a transition can still take its steps.
    if (m_background != nullptr && m_background->isBusy())
        return;
    // Input reaches the window and the list of the current level, and that only in the three
    // selection modes. During a transition nothing here reads the pad.
    switch (getMode()) {
    case kModeSkillSelection:
        if (m_first != nullptr)
            m_first->input(dt);
        if (m_skills != nullptr)
            m_skills->input(dt);
        break;
    case kModeSlotSelection:
        if (m_second != nullptr)
            m_second->input(dt);
        if (m_slots != nullptr)
            m_slots->input(dt);
        break;
    case kModeFragmentSelection:
        if (m_third != nullptr)
            m_third->input(dt);
        if (m_fragments != nullptr)
            m_fragments->input(dt);
        break;
    default:
        break;
    }
    m_modes->animate(dt);
}

void MainMenuStateFragment::update(float dt) { m_modes->update(dt); }

void MainMenuStateFragment::draw() { m_modes->draw(); }

// ---- opening and closing the levels ----

void MainMenuStateFragment::enterOpenSkills() {
    m_step = 0;
    // Without a joined member there is nothing to show: the screen goes back at once.
    if (!hasMembers())
        return;
    // The registry needs no test: m_first was obtained from it in enter, and hasMembers has just
    // shown that m_first is set.
    m_skills = getWindowRegistry()->getFragmentSkillList();
    // The first window takes no input until enterSkillSelection allows it, so the member cannot be
    // switched while the windows are still opening.
    m_first->setInputEnabled(false);
    // Starts on the character the background already shows, or on index 0 if there is no
    // background.
    m_first->selectMember(m_background != nullptr ? m_background->getCharacterIndex() : 0);
    if (m_skills != nullptr) {
        // The list needs its member and its rows before it can say which skill is selected, so
        // showSkill comes after both calls.
        m_skills->setMember(m_first->getSelectedMember());
        m_skills->refresh();
        m_first->showSkill(m_skills->getSelectedSkill());
    }
    if (m_background != nullptr) {
        m_background->stepIn();
        m_background->showTabs();
    }
    m_first->open();
    if (m_skills != nullptr)
        m_skills->open();
}

int32_t MainMenuStateFragment::updateOpenSkills(float) {
    // Covers the early return of enterOpenSkills and a list that could not be had. Once the
    // background is idle the tabs are hidden and the state moves on to leaving.
    if (!hasMembers() || m_skills == nullptr) {
        if (m_background != nullptr && m_background->isBusy())
            return 0;
        if (m_background != nullptr) {
            m_background->stepOut();
            m_background->hideTabs();
        }
        m_modes->changeMode(kModeLeave);
        return 0;
    }
    // Step 0 waits until the window and the list have opened, then activates the list. Step 1
    // waits for that activation, and the selection begins after it.
    if (m_step == 0 && !m_first->isBusy() && !m_skills->isBusy()) {
        m_step = 1;
        m_skills->activate();
    } else if (m_step == 1 && !m_skills->isBusy()) {
        m_modes->changeMode(kModeSkillSelection);
    }
    return 0;
}

// Entered from the skill selection, which is reached only when m_skills is set; the list is
// therefore used without a test here and in the update.
void MainMenuStateFragment::enterCloseToLeave() {
    if (m_background != nullptr) {
        m_background->stepOut();
        m_background->hideTabs();
    }
    m_skills->deactivate();
    m_step = 0;
}

int32_t MainMenuStateFragment::updateCloseToLeave(float) {
    // The list finishes its deactivation before it and the first window are told to close.
    if (m_step == 0 && !m_skills->isBusy()) {
        m_step = 1;
        m_first->close(false);
        m_skills->close(false);
    } else if (m_step == 1) {
        // Does not wait for the closing to end: the pass after the close calls goes straight on to
        // leaving.
        m_modes->changeMode(kModeLeave);
    }
    return 0;
}

int32_t MainMenuStateFragment::updateLeave(float) {
    // The value -2 marks the pop as already asked for, since the transitions use steps 0 to 2.
    // Without the mark another pass in this mode would pop the state below as well.
    if (m_step != -2) {
        m_step = -2;
        popState();
    }
    return 0;
}

// Hands the selected member and skill to the slot list and the second window, then confirms the
// skill list. updateOpenSlots waits for that confirmation before it opens anything.
void MainMenuStateFragment::enterOpenSlots() {
    m_slots = getWindowRegistry()->getFragmentSkillAttachList();
    PartyMember* member = m_first->getSelectedMember();
    const int32_t skill = m_skills->getSelectedSkill();
    if (m_slots != nullptr)
        m_slots->setTarget(member, skill);
    m_second->showSlots(member, skill);
    // Has to follow setTarget, which decides the slots the cursor moves over. The value -1 stands
    // for no fragment, as for an empty slot.
    m_second->showDetail(m_slots != nullptr ? m_slots->getFragmentAtCursor() : -1);
    if (m_background != nullptr)
        m_background->stepIn();
    m_skills->confirm();
    m_step = 0;
}

int32_t MainMenuStateFragment::updateOpenSlots(float) {
    if (m_slots == nullptr)
        return 0;
    // Three steps: the skill list's confirmation ends, then the lists change places, then the slot
    // list is activated. Each waits until the windows of the step before are idle.
    if (m_step == 0 && !m_skills->isBusy()) {
        m_step = 1;
        // The skill list makes way for the slot list, but the first window stays open. Going back
        // therefore has to reopen the list alone.
        m_skills->close(false);
        m_second->open();
        m_slots->open();
    } else if (m_step == 1 && !m_skills->isBusy() && !m_second->isBusy() && !m_slots->isBusy()) {
        m_step = 2;
        m_slots->activate();
    } else if (m_step == 2 && !m_slots->isBusy()) {
        m_modes->changeMode(kModeSlotSelection);
    }
    return 0;
}

void MainMenuStateFragment::enterBackToSkills() {
    if (m_background != nullptr) {
        m_background->stepOut();
        m_background->showTabs();
    }
    // updateBackToSkills waits in step 0 for this deactivation to end before it closes the slot
    // list.
    m_slots->deactivate();
    m_step = 0;
}

int32_t MainMenuStateFragment::updateBackToSkills(float) {
    if (m_step == 0 && !m_slots->isBusy()) {
        m_step = 1;
        // Undoes the close made in updateOpenSlots. The skill list is activated only after all
        // three windows have come to rest.
        m_skills->reopen();
        m_second->close(false);
        m_slots->close(false);
    } else if (m_step == 1 && !m_skills->isBusy() && !m_second->isBusy() && !m_slots->isBusy()) {
        m_skills->activate();
        m_step = 2;
    } else if (m_step == 2 && !m_skills->isBusy()) {
        m_modes->changeMode(kModeSkillSelection);
    }
    return 0;
}

void MainMenuStateFragment::enterOpenFragments() {
    m_fragments = getWindowRegistry()->getFragmentList();
    const int32_t skill = m_skills->getSelectedSkill();
    if (m_fragments != nullptr) {
        // The list gets the skill and the fragment now in the slot, or -1 for an empty one. It is
        // set up before its selected fragment is read for the detail.
        m_fragments->setup(skill, m_slots->getFragmentAtCursor());
        m_third->showDetail(m_fragments->getSelectedFragment(), skill);
    }
    if (m_background != nullptr)
        m_background->stepIn();
    m_slots->confirm();
    m_step = 0;
}

int32_t MainMenuStateFragment::updateOpenFragments(float) {
    if (m_fragments == nullptr)
        return 0;
    // The slot list is confirmed but not closed here, unlike the skill list one level up. That is
    // why updateBackToSlots only has to activate it again.
    if (m_step == 0 && !m_slots->isBusy()) {
        m_step = 1;
        m_third->open();
        m_fragments->open();
    } else if (m_step == 1 && !m_third->isBusy() && !m_fragments->isBusy()) {
        m_step = 2;
        m_fragments->activate();
    } else if (m_step == 2 && !m_fragments->isBusy()) {
        m_modes->changeMode(kModeFragmentSelection);
    }
    return 0;
}

// Unlike enterBackToSkills, this does not deactivate the list it leaves: updateFragmentSelection
// has already called confirm or deactivate on it, and step 0 waits for that to end.
void MainMenuStateFragment::enterBackToSlots() {
    if (m_background != nullptr)
        m_background->stepOut();
    m_step = 0;
}

int32_t MainMenuStateFragment::updateBackToSlots(float) {
    if (m_step == 0 && !m_fragments->isBusy()) {
        m_step = 1;
        m_third->close(false);
        m_fragments->close(false);
    } else if (m_step == 1 && !m_third->isBusy() && !m_fragments->isBusy()) {
        m_step = 2;
        // Called after the fragment level has closed, so the slot list takes no input while the
        // windows above it are still moving.
        m_slots->activate();
    } else if (m_step == 2 && !m_slots->isBusy()) {
        m_modes->changeMode(kModeSlotSelection);
    }
    return 0;
}

// ---- the three levels ----

void MainMenuStateFragment::enterSkillSelection() { m_first->setInputEnabled(true); }

int32_t MainMenuStateFragment::updateSkillSelection(float) {
    // A change of member is handled first and ends the pass, so the skill list is not asked for a
    // decision in the same pass in which its rows were replaced.
    if (m_first->takeResult() == Pad::kResultMoved) {
        PartyMember* member = m_first->getSelectedMember();
        m_skills->setMember(member);
        m_skills->refresh();
        m_first->showSkill(m_skills->getSelectedSkill());
        // The background counts characters by party slot, so the member's character id is turned
        // into a slot number, or -1 without a member. The background is switched only if that
        // number differs from its own.
        const int32_t number = member != nullptr ? UserDataParty::findSlot(member->getCharaId()) : -1;
        if (m_background != nullptr && number != m_background->getCharacterIndex())
            m_background->switchCharacter(number, m_first->isBackwards());
        return 0;
    }
    switch (m_skills->getLastResult()) {
    case Pad::kResultDecide:
        // Input goes off before the mode changes, both here and on cancel, and enterSkillSelection
        // turns it on again. The member chosen now is the one the deeper levels work on.
        m_first->setInputEnabled(false);
        m_modes->changeMode(kModeOpenSlots);
        break;
    case Pad::kResultCancel:
        m_first->setInputEnabled(false);
        m_modes->changeMode(kModeCloseToLeave);
        break;
    case Pad::kResultMoved:
        m_first->showSkill(m_skills->getSelectedSkill());
        break;
    default:
        break;
    }
    return 0;
}

int32_t MainMenuStateFragment::updateSlotSelection(float) {
    switch (m_slots->getLastResult()) {
    case Pad::kResultDecide:
        m_modes->changeMode(kModeOpenFragments);
        return 0;
    case Pad::kResultCancel:
        m_modes->changeMode(kModeBackToSkills);
        return 0;
    case Pad::kResultMoved:
        m_second->showDetail(m_slots->getFragmentAtCursor());
        return 0;
    default:
        break;
    }
    // Reached when the list reported no decide, cancel or move. The remove button and its caption
    // are asked for only while the cursor is on a filled slot.
    if (m_slots->getFragmentAtCursor() != -1 &&
        ambrix::isButtonInput(ambrix::INPUT_SQUARE, kNewlyPressed, TextTable::getText(kCaptionRemove))) {
        // Has to run before playEffect, which takes the kind of the removed fragment from
        // m_effectKind.
        removeFragment();
        playEffect(kRemoveEffectFirst);
    }
    return 0;
}

int32_t MainMenuStateFragment::updateFragmentSelection(float) {
    const FragmentListTab* tab = m_fragments->getTab();
    // A move of the tab goes ahead of the list's own result: the switch is skipped and just the
    // detail is brought up to date.
    if (tab == nullptr || tab->getLastResult() != Pad::kResultMoved) {
        switch (m_fragments->getLastResult()) {
        case Pad::kResultDecide:
            // Attaching reads the slot cursor and the selected fragment, so it comes before
            // confirm and before the way back to the slots. It also sets the kind for the effect.
            attachFragment();
            playEffect(kAttachEffectFirst);
            m_fragments->confirm();
            m_modes->changeMode(kModeBackToSlots);
            return 0;
        case Pad::kResultCancel:
            m_fragments->deactivate();
            m_modes->changeMode(kModeBackToSlots);
            return 0;
        case Pad::kResultMoved:
            break;
        default:
            return 0;
        }
    }
    // Reached after a tab move or a cursor move, as both can change the selected fragment. The
    // other results have returned above.
    m_third->showDetail(m_fragments->getSelectedFragment(), m_skills->getSelectedSkill());
    return 0;
}

// ---- attaching and removing ----

void MainMenuStateFragment::removeFragment() {
    const int32_t fragment = m_slots->getFragmentAtCursor();
    // The kind is noted while the fragment is still in its slot, for the effect the caller plays
    // afterwards.
    m_effectKind = FragmentUtil::getKind(fragment);
    if (fragment == -1)
        return;
    FragmentUtil::detach(fragment);
    // Both lists are brought up to date after the detach and before the windows read from them;
    // otherwise the windows would show the fragment that has just gone.
    m_skills->refresh();
    m_slots->rebuild();
    const int32_t skill = m_skills->getSelectedSkill();
    m_first->showSkill(skill);
    m_second->showSlots(m_first->getSelectedMember(), skill);
    m_second->showDetail(m_slots->getFragmentAtCursor());
}

void MainMenuStateFragment::attachFragment() {
    PartyMember* member = m_first->getSelectedMember();
    const int32_t skill = m_skills->getSelectedSkill();
    // The slot number and its present fragment are read before attach and rebuild change what the
    // list holds.
    const int32_t old = m_slots->getFragmentAtCursor();
    const int32_t slot = m_slots->getCursor();
    const int32_t fragment = m_fragments->getSelectedFragment();
    m_effectKind = FragmentUtil::getKind(fragment);
    // With no member or no fragment selected nothing is attached, but the caller still goes back
    // to the slots.
    if (member == nullptr || fragment == -1)
        return;
    // A fragment set elsewhere leaves that slot; the one already here stays when chosen again.
    FragmentUtil::attach(old, fragment, member->getCharaId(), skill, slot);
    // Same order as after a removal: first the lists, then the windows that show their contents.
    m_skills->refresh();
    m_slots->rebuild();
    m_first->showSkill(skill);
    m_second->showSlots(member, skill);
    m_second->showDetail(fragment);
    m_third->showDetail(fragment, skill);
}

// Plays the effect for m_effectKind, which removeFragment or attachFragment must have set just
// before. The parameter is the first number of either the attach or the remove effects.
void MainMenuStateFragment::playEffect(int32_t first) {
    // A fragment of no known kind has no effect of its own.
    if (m_effectKind < FragmentUtil::kKindAttack || m_effectKind > FragmentUtil::kKindCommon)
        return;
    // The effects of one action lie in a row by kind, so the number is the first one plus the
    // kind.
    m_lastEffect = first + m_effectKind;
    ++m_effectCount;
    // The number and the count above are kept even if there is no menu to play the effect. It
    // appears at the slot cursor, for attaching as well as removing.
    if (MainMenu* menu = getMenu())
        menu->playEffectAtScreen(m_lastEffect, m_slots->getCursorEffectPosition());
}
