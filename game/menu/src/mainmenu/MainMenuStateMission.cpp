// The mission screen's state.
#include "menu/mainmenu/MainMenuStateMission.h"

#include <vector>

#include "ambrix/input/AXPadController.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuWinMission.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mission/MissionInfoPanel.h"
#include "save/sections/UserDataMission.h"

namespace {

// Counts the active missions for which isState1() holds; three active missions with one in that
// state give 1. The result goes to the run log alone.
int32_t countNewMissions() {
    std::vector<int32_t> active;
    UserDataMission::collectActive(active);
    int32_t count = 0;
    for (int32_t mission : active)
        count += UserDataMission::isState1(mission) ? 1 : 0;
    return count;
}

} // namespace

// The screen opens in two steps: enter() fetches and resets the windows, afterEnter() opens them.
// From then on animate() feeds the list until it reports a cancel.
MainMenuStateMission::MainMenuStateMission(MainMenu* owner, int32_t index) : MainMenuStateBase(owner, index) {}

void MainMenuStateMission::enter() {
    // The count is taken on entry, before animate() can mark the mission under the cursor as seen.
    MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenMissions, countNewMissions());
    if (MainMenuWindowRegistry* windows = getWindowRegistry()) {
        m_info = windows->getMissionInfo();
        m_userInfo = windows->getMissionUserInfo();
        m_list = windows->getMissionList();
    }
    // Each window is checked by itself, so a missing one does not keep the others from being
    // reset.
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_userInfo),
                                    static_cast<MainMenuWinBase*>(m_list)})
        if (window != nullptr)
            window->resetFinished();
    // Done before afterEnter() opens the windows, so the cursor's mission is already set up when
    // they appear.
    if (m_list != nullptr)
        m_list->showCursorMission();
}

void MainMenuStateMission::afterEnter() {
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_userInfo),
                                    static_cast<MainMenuWinBase*>(m_list)})
        if (window != nullptr)
            window->open();
}

void MainMenuStateMission::leave() {
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_userInfo),
                                    static_cast<MainMenuWinBase*>(m_list)})
        if (window != nullptr)
            window->close(true);
    MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenMissions);
}

void MainMenuStateMission::suspend() {
    // After a cancel the closing is left to leave(), which passes true; for a sub-screen the
    // windows close without a finish request.
    if (m_closing)
        return;
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_userInfo),
                                    static_cast<MainMenuWinBase*>(m_list)})
        if (window != nullptr)
            window->close(false);
}

void MainMenuStateMission::animate(float dt) {
    // While the info panel is moving, the list gets no input and its last result is not looked at.
    if (m_list == nullptr || (m_info != nullptr && m_info->getPanel()->isAnimating()))
        return;
    m_list->handleInput(dt);
    // Cancel is the one result handled here; with any other the screen stays open.
    if (m_list->getLastResult() != ambrix::AXPadController::kResultCancel)
        return;
    if (MainMenu* menu = getMenu())
        menu->setPictureLayerActive(true);
    m_list->markCursorSeen();
    // Must be set before popState(), so that a suspend() during the pop finds it and does nothing.
    m_closing = true;
    popState();
}
