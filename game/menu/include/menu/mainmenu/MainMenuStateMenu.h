// The top menu's state (index 1), pushed over the bottom state when the menu opens on its first
// page. The first opening after start-up or a load plays the banner, then opens the list, the
// headline and the party panel; later openings jump straight to them. Deciding an item pushes its
// screen's state (the list, headline and panel close and stay in the registry, and come back with
// their re-entry animations); cancelling pops the state, whose leave closes its windows for
// deletion. Entering marks the menu as seen.
#pragma once

#include <cstdint>

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuWinMenu;
class MainMenuWinMenuDialog;
class MainMenuWinMenuStart;
class MainMenuWinMenuStatus;

class MainMenuStateMenu final : public MainMenuStateBase {
public:
    // The state each top item pushes, by item index.
    static constexpr int32_t kItemStates[6] = {2, 3, 4, 7, 8, 9};

    MainMenuStateMenu(MainMenu* owner, int32_t index, uint8_t skipIntro);

    void enter() override;
    void leave() override;
    void resume() override;
    void suspend() override;
    void animate(float dt) override;
    void update(float dt) override;

    bool isStarted() const { return m_started; }
    bool isLeaving() const { return m_leaving; }

private:
    void openWindows();

    MainMenuWinMenu* m_menu = nullptr;
    MainMenuWinMenuStart* m_banner = nullptr;
    MainMenuWinMenuDialog* m_headline = nullptr;
    MainMenuWinMenuStatus* m_party = nullptr;
    bool m_leaving = false;
    bool m_started = false;
};
