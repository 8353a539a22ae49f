// The mission screen's state (index 3), pushed by the top menu. Entering fetches the panel, total
// and list windows (made afresh after each visit: tab 0, cursor on the first mission) and shows
// the cursor mission; they open in that order. While the panel slides in or out input waits; the
// list then moves its cursor and tabs, and cancel makes the captured picture layer active again,
// marks the cursor mission seen and pops the state, whose leave closes the windows for deletion.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuWinMissionInfo;
class MainMenuWinMissionList;
class MainMenuWinMissionUserInfo;

class MainMenuStateMission final : public MainMenuStateBase {
public:
    MainMenuStateMission(MainMenu* owner, int32_t index);

    void enter() override;
    void leave() override;
    void afterEnter() override;
    void suspend() override;
    void animate(float dt) override;

    bool isClosing() const { return m_closing; }

private:
    MainMenuWinMissionInfo* m_info = nullptr;
    MainMenuWinMissionUserInfo* m_userInfo = nullptr;
    MainMenuWinMissionList* m_list = nullptr;
    bool m_closing = false;
};
