// The top menu's state.
#include "menu/mainmenu/MainMenuStateMenu.h"

#include <iterator>

#include "ambrix/input/AXPadController.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuTopWindows.h"
#include "menu/mainmenu/MainMenuWinMenu.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "screenlayout/AnimatorSteps.h"

// Runs the top menu from the opening of its windows to the choice of an item. enter() fetches the
// windows from the registry and either opens them all at once, when the intro is skipped, or opens
// just the banner and leaves the rest to update(), which waits for the banner to finish. m_started
// records that this has happened and holds back input in animate() until then. A cancel pops the
// state, a decision changes to the item's state, and suspend() and resume() close and reopen the
// windows around that sub-screen.
MainMenuStateMenu::MainMenuStateMenu(MainMenu* owner, int32_t index, uint8_t skipIntro)
    : MainMenuStateBase(owner, index, skipIntro) {}

void MainMenuStateMenu::openWindows() {
    if (m_menu != nullptr)
        m_menu->open();
    if (m_headline != nullptr)
        m_headline->open();
    if (m_party != nullptr)
        m_party->open();
}

void MainMenuStateMenu::enter() {
    MainMenuWindowRegistry* windows = getWindowRegistry();
    if (windows != nullptr) {
        m_menu = windows->getMenu();
        m_banner = windows->getMenuStart();
        m_headline = windows->getMenuDialog();
        m_party = windows->getMenuStatus();
    }
    // The flag has to reach the windows before any open(): the headline reads it there to jump its
    // animation to the end.
    const bool skip = getSkipIntro() != 0;
    for (MainMenuWinBase* window :
         {static_cast<MainMenuWinBase*>(m_menu), static_cast<MainMenuWinBase*>(m_banner),
          static_cast<MainMenuWinBase*>(m_headline)}) {
        if (window != nullptr) {
            window->resetFinished();
            window->setSkipIntro(skip);
        }
    }
    if (m_party != nullptr)
        m_party->resetFinished();
    // The banner opens in both cases (its opening shows its root, so it is hidden after).
    if (m_banner != nullptr)
        m_banner->open();
    if (skip) {
        if (m_banner != nullptr)
            m_banner->setRootVisible(false);
        // Set here so that update() does not open the windows a second time.
        m_started = true;
        openWindows();
    } else if (m_menu != nullptr) {
        // Keeps the menu out of sight while the banner plays; update() shows it again.
        m_menu->setRootVisible(false);
    }
    setMenuSeen();
    int32_t released = 0;
    int32_t decidable = 0;
    for (int32_t item = 0; item < MainMenuTopItemList::kItemCount; ++item) {
        released += isTopItemReleased(item) ? 1 : 0;
        decidable += MainMenuTopItemList::isDecidable(item) ? 1 : 0;
    }
    MainMenuRunLog::noteTopMenu(MainMenuTopItemList::kItemCount, released, decidable);
}

void MainMenuStateMenu::update(float) {
    // Without a banner there is nothing to wait for, so the windows open on the first call.
    if (m_started || (m_banner != nullptr && m_banner->isBusy()))
        return;
    if (m_menu != nullptr)
        m_menu->setRootVisible(true);
    if (m_banner != nullptr)
        m_banner->setRootVisible(false);
    openWindows();
    m_started = true;
}

void MainMenuStateMenu::animate(float dt) {
    if (!m_started || m_menu == nullptr)
        return;
    if (m_menu->isBusy() || (m_headline != nullptr && m_headline->isBusy()))
        return;
    m_menu->updateInput(dt);
    // Reached on every frame with input, but the panel ignores repeats until it has been reopened.
    if (m_party != nullptr)
        m_party->startPointLoops();
    switch (m_menu->getLastResult()) {
    case ambrix::AXPadController::kResultCancel:
        m_leaving = true;
        popState();
        break;
    case ambrix::AXPadController::kResultDecide: {
        const int32_t item = m_menu->getDecidedItem();
        // Guards the kItemStates lookup below; a negative item or one past the table is ignored
        // and the menu stays.
        if (item < 0 || item >= int32_t(std::size(kItemStates)))
            break;
        if (MainMenu* menu = getMenu())
            menu->setSelectedTopItem(item);
        changeState(kItemStates[item]);
        break;
    }
    default:
        break;
    }
}

void MainMenuStateMenu::suspend() {
    // After a cancel the windows are left for leave(), which closes them with a finish request.
    if (m_leaving)
        return;
    if (m_menu != nullptr)
        m_menu->closeForSubScreen(false);
    if (m_headline != nullptr)
        m_headline->close(false);
    if (m_party != nullptr)
        m_party->close(false);
}

void MainMenuStateMenu::resume() {
    // The flag from enter() applies to the first opening only; coming back from a sub-screen plays
    // the animations.
    if (m_headline != nullptr)
        m_headline->setSkipIntro(false);
    if (m_menu != nullptr) {
        m_menu->setSkipIntro(false);
        m_menu->reEnter();
    }
    if (m_headline != nullptr)
        m_headline->reEnter();
    if (m_party != nullptr)
        m_party->open();
}

void MainMenuStateMenu::leave() {
    if (m_menu != nullptr)
        m_menu->close(true);
    if (m_banner != nullptr)
        m_banner->close(true);
    if (m_headline != nullptr)
        m_headline->close(true);
    if (m_party != nullptr)
        m_party->close(true);
}
