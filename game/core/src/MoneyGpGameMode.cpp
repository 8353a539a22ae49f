// The pocket money overlay.
#include "core/MoneyGpGameMode.h"

#include <algorithm>

#include "save/UserDataMoney.h"

// Shows the player's money in a small window that starts hidden. The mode updates and draws the
// window, and an event command switches its visibility.
MoneyWindow::MoneyWindow() : m_pScene(std::make_unique<UIDataBase>()) {
    m_pScene->load(kScenePath);
    m_pScene->getRoot().setVisible(false);
}

void MoneyWindow::update(float dt) {
    const int32_t money = UserDataMoney::getMoney();
    // The text is rewritten only when the amount changes.
    if (money != m_shownMoney) {
        if (UIText* text = m_pScene->findText(kValueNode))
            text->setNumber(std::clamp(money, 0, kShownMax), false);
        // Stores the unclamped amount; otherwise a value beyond the limit would differ on each
        // update.
        m_shownMoney = money;
    }
    m_pScene->update(dt);
}

MoneyGpGameMode::MoneyGpGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_MONEY_GP), m_pWindow(std::make_unique<MoneyWindow>()) {}

bool MoneyGpGameMode::update(float dt) {
    m_pWindow->update(dt);
    return true;
}

bool MoneyGpGameMode::render() {
    m_pWindow->render();
    return true;
}

bool MoneyGpGameMode::execCommand(const EventCmdArgList& cmd) {
    // A missing argument counts as 0 and hides the window.
    m_pWindow->setVisible(cmd.getIntOr(1, 0) != 0);
    return true;
}
