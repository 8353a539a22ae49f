// The growth screen's state.
#include "menu/mainmenu/MainMenuStateGrowth.h"

#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuWinGrowth.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/achievement/AchievementManager.h"

// Runs the growth window as one state of the menu. The manager's calls go in order: enter fetches
// the window, afterEnter opens it, and animate passes it input and watches for its exit. noteExit
// hides the tabs and pops the state a single time, after which the manager calls suspend and
// leave. From afterEnter on the window is reached through getWindow.
MainMenuStateGrowth::MainMenuStateGrowth(MainMenu* owner, int32_t index) : MainMenuStateBase(owner, index) {}

MainMenuStateGrowth::~MainMenuStateGrowth() {
    if (AchievementManager* achievements = AchievementManager::findInstance())
        achievements->notifyGrowth();
}

// The registry deletes a finished window after its own animate, which may come before this
// state's next pass: the window is only used while the registry still holds it.
MainMenuWinGrowth* MainMenuStateGrowth::getWindow() const {
    const MainMenuWindowRegistry* windows = getWindowRegistry();
    // m_window is compared but not dereferenced, since it may point to a window already deleted.
    if (m_window == nullptr || windows == nullptr ||
        windows->getWindow(MainMenuWindowRegistry::kSlotGrowth) != m_window)
        return nullptr;
    return m_window;
}

void MainMenuStateGrowth::enter() {
    if (MainMenuWindowRegistry* windows = getWindowRegistry()) {
        m_window = windows->getGrowth();
        m_background = windows->getStatusBackGround();
    }
    if (m_window != nullptr) {
        m_window->resetFinished();
        m_window->setMenu(getMenu());
    }
    // The log gets -1 as the remaining points if there is no window.
    MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenGrowth,
                                     m_window != nullptr ? m_window->getRemainingPoints() : -1);
}

void MainMenuStateGrowth::leave() {
    if (MainMenuWinGrowth* window = getWindow())
        window->close(true);
    MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenGrowth);
}

void MainMenuStateGrowth::afterEnter() {
    if (MainMenuWinGrowth* window = getWindow())
        window->open();
    if (m_background != nullptr)
        m_background->showTabs();
}

void MainMenuStateGrowth::suspend() {
    // Once m_done is set the window has finished or gone, and there is nothing to close.
    if (MainMenuWinGrowth* window = getWindow(); window != nullptr && !m_done)
        window->close(false);
}

void MainMenuStateGrowth::noteExit() {
    // One animate pass can come here twice, for a window that is exiting and has also finished.
    // The flag keeps the second call from popping the state below.
    if (m_exitSeen)
        return;
    m_exitSeen = true;
    if (m_background != nullptr)
        m_background->hideTabs();
    popState();
    if (m_background != nullptr)
        m_background->stepOut();
}

void MainMenuStateGrowth::animate(float dt) {
    if (m_done)
        return;
    MainMenuWinGrowth* window = getWindow();
    if (window != nullptr) {
        window->processInput(dt);
        if (window->isExiting())
            noteExit();
    }
    // A missing window counts as finished, so a state that got none from the registry pops itself
    // on its first pass.
    if (window == nullptr || window->isFinished()) {
        noteExit();
        if (MainMenu* menu = getMenu())
            menu->setPictureLayerActive(true);
        m_done = true;
    }
}
