// The bottom state of the main menu.
#include "menu/mainmenu/MainMenuStateCommon.h"

#include "menu/mainmenu/MainMenuWinBackground.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"

// Opens the background window on construction and shuts it down again once no state lies above:
// the manager animates the top state alone, so the first animate pass here starts the closing and
// later passes wait for the registry to drop the window before popping.
MainMenuStateCommon::MainMenuStateCommon(MainMenu* owner, int32_t index, uint8_t skipIntro)
    : MainMenuStateBase(owner, index, skipIntro) {
    MainMenuWindowRegistry* windows = getWindowRegistry();
    if (MainMenuWinBackground* background = windows != nullptr ? windows->getBackground() : nullptr) {
        background->setSkipIntro(skipIntro != 0);
        background->open();
    }
}

void MainMenuStateCommon::animate(float) {
    MainMenuWindowRegistry* windows = getWindowRegistry();
    if (!m_closing) {
        if (MainMenuWinBase* background =
                windows != nullptr ? windows->getWindow(MainMenuWindowRegistry::kSlotBackground) : nullptr)
            background->close(true);
        m_closing = true;
        return;
    }
    // The registry deletes the background once its closing animation has ended.
    if (windows != nullptr && windows->hasWindow(MainMenuWindowRegistry::kSlotBackground))
        return;
    // Without a registry there is no window to wait for, and the second pass already pops.
    popState();
}
