// The top menu's state (index 1), pushed over the bottom state when the menu opens on its first
// page. It marks the menu as seen, so later openings jump the openings to their end frames, and
// pops itself on cancel.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuStateMenu final : public MainMenuStateBase {
public:
    MainMenuStateMenu(MainMenu* owner, int32_t index, uint8_t skipIntro);

    void enter() override;
    void animate(float dt) override;
};
