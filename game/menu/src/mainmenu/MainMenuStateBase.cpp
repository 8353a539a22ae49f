// The main menu's state base: the forwarding to the owner's state manager.
#include "menu/mainmenu/MainMenuStateBase.h"

#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuStateManager.h"

// Forwards a state's requests to its owning menu; without an owner both lookups give null, so
// changeState and popState do nothing and callers of the two getters have to test what they get.
void MainMenuStateBase::changeState(int32_t index) {
    if (MainMenuStateManager* states = getStateManager())
        states->changeState(index);
}

void MainMenuStateBase::popState() {
    if (MainMenuStateManager* states = getStateManager())
        states->popState();
}

MainMenuStateManager* MainMenuStateBase::getStateManager() const {
    return m_owner != nullptr ? m_owner->getStateManager() : nullptr;
}

MainMenuWindowRegistry* MainMenuStateBase::getWindowRegistry() const {
    return m_owner != nullptr ? m_owner->getWindowRegistry() : nullptr;
}
