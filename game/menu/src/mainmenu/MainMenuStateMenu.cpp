// The top menu's state.
#include "menu/mainmenu/MainMenuStateMenu.h"

#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "menu/mainmenu/MainMenu.h"

MainMenuStateMenu::MainMenuStateMenu(MainMenu* owner, int32_t index, uint8_t skipIntro)
    : MainMenuStateBase(owner, index, skipIntro) {}

void MainMenuStateMenu::enter() {
    setMenuSeen();
}

void MainMenuStateMenu::animate(float) {
    if (ambrix::isDirectionInput(ambrix::AXPadController::kInputCancel, 1))
        popState();
}
