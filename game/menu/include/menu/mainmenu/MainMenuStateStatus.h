// The status screen's state (index 4), pushed by the top menu. Entering opens the status
// background (stage 0, the first member's picture); the pages, the selector and the tab bar open
// after it, and again each time a sub-screen pops. Each frame, once neither the selector's frame
// nor the background is busy, L1 and R1 switch pages, and the selector either leaves (cancel: the
// background closes for good and the state pops) or opens growth (state 5) or fragments (state
// 6), stepping the background one stage deeper; entering growth clears the new-growth-points flag
// of all three member records.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuWinStatus;
class MainMenuWinStatusBackGround;
class MainMenuWinStatusSelect;

class MainMenuStateStatus final : public MainMenuStateBase {
public:
    MainMenuStateStatus(MainMenu* owner, int32_t index);

    void enter() override;
    void leave() override;
    void afterEnter() override;
    void suspend() override;
    void animate(float dt) override;

    bool isClosing() const { return m_closing; }

private:
    MainMenuWinStatusSelect* m_select = nullptr;
    MainMenuWinStatus* m_status = nullptr;
    MainMenuWinStatusBackGround* m_background = nullptr;
    bool m_closing = false;
};
