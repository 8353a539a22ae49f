// The fragment list state.
#include "menu/reinforce/state/ReinforceFragmentStateList.h"

#include "ambrix/input/AXPadController.h"
#include "camera/RFSTPadConStrID.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "menu/MakingBackground.h"
#include "menu/reinforce/state/FragmentReinforcement.h"
#include "menu/reinforce/window/ReinforceFragmentWinBG.h"
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"
#include "menu/reinforce/window/ReinforceFragmentWinList.h"
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"

namespace {

using RfListPad = ambrix::AXPadController;

int32_t rfListText(const char* name) { return TextTable::nameToId(name); }

} // namespace

ReinforceFragmentStateList::ReinforceFragmentStateList(GameModeReinforceFragment& owner)
    : ReinforceFragmentStateBase(owner) {
    if (ReinforceFragmentWinSet* windows = getWindows()) {
        m_background = windows->getBG();
        m_info = windows->getInfo();
        m_list = windows->getList();
    }
    m_pad = createGameObject<RFSTPadConStrID>();
}

ReinforceFragmentStateList::~ReinforceFragmentStateList() { destroyGameObject(m_pad); }

MakingBackground* ReinforceFragmentStateList::getBackground() const {
    return m_background != nullptr ? m_background->getBackground() : nullptr;
}

int32_t ReinforceFragmentStateList::enter() {
    // Cleared on each entry, so a cancel from an earlier visit does not end the list again.
    m_endRequested = false;
    if (m_list != nullptr)
        m_list->open();
    if (m_info != nullptr)
        m_info->open();
    if (m_pad != nullptr) {
        const int32_t moveCaption = rfListText("STR_MENU_DEFINE_061");
        m_pad->setButtonText(RfListPad::kOptionDecide, true, rfListText("STR_MENU_DEFINE_062"));
        m_pad->setButtonText(RfListPad::kOptionCancel, true, rfListText("STR_MENU_DEFINE_063"));
        m_pad->setButtonText(RfListPad::kOptionLeftRightPages, true, moveCaption);
        // The pad handles paging and scrolling itself, so it needs the list's page size and row
        // count before its position is reset to the top and the scroll is worked out. Without a
        // list it gets a page of 1 and no rows.
        m_pad->setPageSize(m_list != nullptr ? m_list->getRowsPerPage() : 1);
        m_pad->setRows(m_list != nullptr ? m_list->getItemCount() : 0, moveCaption);
        m_pad->setPosition(0, 0);
        m_pad->updateScroll();
    }
    // Called after the pad is set up, because the arrows are worked out from its scroll position.
    showListArrows();
    fragment_reinforcement::noteListEntered(m_list != nullptr ? m_list->getItemCount() : 0);
    return 0;
}

int32_t ReinforceFragmentStateList::exit() {
    if (m_info != nullptr)
        m_info->close();
    if (m_list != nullptr)
        m_list->close();
    if (MakingBackground* background = getBackground())
        background->leaveMmr();
    return 0;
}

bool ReinforceFragmentStateList::animate(float dt) {
    // All input is ignored while the background is still in a transition, so a second decide
    // cannot start another one on top of it.
    if (MakingBackground* background = getBackground(); background != nullptr && background->isBusy())
        return true;
    if (m_list == nullptr || m_pad == nullptr)
        return true;
    // A tab change is noticed by comparing the tab before and after the input. In that frame the
    // pad is not updated, so a press meant for the old rows is not applied to the new ones.
    const int32_t before = m_list->currentTab();
    m_list->updateTabInput(dt);
    const int32_t after = m_list->currentTab();
    if (after != before) {
        // The new tab's rows start at the top; the cursor is read again next frame.
        m_list->changeTab(after, *m_pad);
    } else {
        switch (m_pad->update(dt)) {
        case RfListPad::kResultDecide:
            if (m_list->isDecidable()) {
                // The list vanishes at once, without its closing animation, as the background
                // starts its move to the making view. The change of state is only requested here
                // through the flag.
                m_list->hideImmediately();
                if (MakingBackground* background = getBackground())
                    background->playMmrMkgIn();
                m_confirmRequested = true;
                SoundUtil::playSe(kSeDecide);
            } else {
                SoundUtil::playSe(kSeRefused);
            }
            return true;
        case RfListPad::kResultCancel:
            m_endRequested = true;
            return true;
        case RfListPad::kResultMoved:
            // The pad holds the true scroll position and row; the list just copies them for
            // display.
            m_list->setTop(m_pad->getScrollTop());
            m_list->setCursor(m_pad->getRow());
            break;
        default:
            // Nothing moved, so the arrows are still right and need no refresh.
            return true;
        }
    }
    showListArrows();
    return true;
}

void ReinforceFragmentStateList::showListArrows() {
    if (m_info == nullptr || m_pad == nullptr)
        return;
    const int32_t top = m_pad->getScrollTop();
    const int32_t rows = m_list != nullptr ? m_list->getRowsPerPage() : 0;
    const int32_t count = m_list != nullptr ? m_list->getItemCount() : 0;
    // The first arrow shows when rows are hidden above, the second when some are left below. With
    // top 5 and 10 rows per page, 16 items give 15 < 16 and the second arrow shows; with 15 items
    // it does not. Without a list the second stays off.
    m_info->setListArrows(top != 0, top + rows < count);
}
