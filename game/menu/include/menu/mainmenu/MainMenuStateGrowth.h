// The growth screen's state (index 5), pushed by the status screen. Entering fetches the growth
// window (made afresh for each visit, on the member the status background shows) and the status
// background; the window then runs its own modes. When the window starts closing the state hides
// the background's tab bar, pops itself and steps the background one stage back; the status screen
// below returns at once while the window plays its closing animation.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuWinGrowth;
class MainMenuWinStatusBackGround;

class MainMenuStateGrowth final : public MainMenuStateBase {
public:
    MainMenuStateGrowth(MainMenu* owner, int32_t index);
    ~MainMenuStateGrowth() override;

    void enter() override;
    void leave() override;
    void afterEnter() override;
    void suspend() override;
    void animate(float dt) override;

    // Null once the registry has deleted the window.
    MainMenuWinGrowth* getWindow() const;
    bool isDone() const { return m_done; }

private:
    void noteExit();

    MainMenuWinGrowth* m_window = nullptr;
    MainMenuWinStatusBackGround* m_background = nullptr;
    bool m_done = false;
    bool m_exitSeen = false;
};
