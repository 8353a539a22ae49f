// The status screen's state.
#include "menu/mainmenu/MainMenuStateStatus.h"

#include "ambrix/input/AXPadController.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuWinStatus.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/UserDataParty.h"

// Runs the status screen over a select window, a status window and a background. enter() opens the
// background alone, and afterEnter() adds the other two and the background's tabs. animate() then
// passes input on: a cancel closes the background and pops the state, while a decision tries to
// open a sub-screen. The background stays open through suspend(), which just hides its tabs.
MainMenuStateStatus::MainMenuStateStatus(MainMenu* owner, int32_t index) : MainMenuStateBase(owner, index) {}

void MainMenuStateStatus::enter() {
    if (MainMenuWindowRegistry* windows = getWindowRegistry()) {
        m_select = windows->getStatusSelect();
        m_status = windows->getStatus();
        m_background = windows->getStatusBackGround();
    }
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_select), static_cast<MainMenuWinBase*>(m_status),
                                    static_cast<MainMenuWinBase*>(m_background)})
        if (window != nullptr)
            window->resetFinished();
    if (m_background != nullptr)
        m_background->open();
    MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenStatus);
}

void MainMenuStateStatus::leave() {
    // The background is not closed here, because the cancel branch of animate() has done that
    // already.
    if (m_status != nullptr)
        m_status->close(true);
    if (m_select != nullptr)
        m_select->close(true);
    MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenStatus);
}

void MainMenuStateStatus::afterEnter() {
    if (m_status != nullptr)
        m_status->open();
    if (m_select != nullptr)
        m_select->open();
    if (m_background != nullptr)
        m_background->showTabs();
}

void MainMenuStateStatus::suspend() {
    // m_closing is set by a cancel; status and select are then closed by leave() with a finish
    // request.
    if (m_closing)
        return;
    if (m_status != nullptr)
        m_status->close(false);
    if (m_select != nullptr)
        m_select->close(false);
    if (m_background != nullptr)
        m_background->hideTabs();
}

void MainMenuStateStatus::animate(float dt) {
    // Input waits for the select window and the background; the status window's own animation is
    // not part of the test.
    if (m_select == nullptr || m_select->isBusy() || (m_background != nullptr && m_background->isBusy()))
        return;
    if (m_status != nullptr)
        m_status->switchPage(dt);
    m_select->input(dt);
    switch (m_select->getLastResult()) {
    case ambrix::AXPadController::kResultCancel:
        m_closing = true;
        if (m_background != nullptr)
            m_background->close(true);
        popState();
        break;
    case ambrix::AXPadController::kResultDecide: {
        const int32_t key = m_select->getSelectedKey();
        // Key 0 leads to the growth screen and key 1 to the fragment screen; other keys do
        // nothing.
        if (key != 0 && key != 1)
            break;
        // A sub-screen that could not be made leaves the screen (and the background's stage) as
        // it was.
        MainMenuStateManager* states = getStateManager();
        // The depth tells whether changeState() really added a state: 2 before and 3 after means
        // it did, 2 and 2 means it did not. This relies on the depth changing before changeState()
        // returns. Without a manager the branch ends at the test below.
        const size_t depth = states != nullptr ? states->getDepth() : 0;
        changeState(key == 1 ? MainMenuStateManager::kStateFragment : MainMenuStateManager::kStateGrowth);
        if (states == nullptr || states->getDepth() == depth)
            break;
        if (m_background != nullptr)
            m_background->stepIn();
        // Opening the growth screen clears the GP gain flag of each member present; going to the
        // fragment screen leaves the flags alone.
        if (key == 0)
            for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
                if (PartyMember* member = UserDataParty::getMember(slot))
                    member->setGPGainFlag(false);
        break;
    }
    default:
        break;
    }
}
