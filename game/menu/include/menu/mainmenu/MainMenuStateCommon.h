// The bottom state of the main menu: it opens the menu background when it is made and, once it is
// the top state again (the top menu was popped, or the menu was opened on another page), closes
// the background with the finished request and pops itself after the registry has deleted it,
// which empties the stack and ends the menu.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuStateCommon final : public MainMenuStateBase {
public:
    MainMenuStateCommon(MainMenu* owner, int32_t index, uint8_t skipIntro);

    void animate(float dt) override;

    bool isClosing() const { return m_closing; }

private:
    bool m_closing = false;
};
