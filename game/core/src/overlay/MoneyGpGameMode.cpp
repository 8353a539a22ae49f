// The pocket money overlay.
#include "core/overlay/MoneyGpGameMode.h"

#include <algorithm>
#include <string>

#include "save/sections/UserDataMoney.h"
#include "ui/text/UIText.h"

// Shows the player's money in a small scene that starts hidden. Each update polls the saved amount
// and rewrites the text only when it has changed, and an event command shows or hides the window.
// Visibility is held by the scene's root node, so a scene without a root counts as hidden.
MoneyWindow::MoneyWindow() : m_pScene(std::make_unique<UIDataBase>()) {
    m_pScene->load(kScenePath);
    setVisible(false);
}

MoneyWindow::~MoneyWindow() = default;

void MoneyWindow::update(float dt) {
    const int32_t money = UserDataMoney::getMoney();
    if (money != m_shownMoney) {
        UINode* root = m_pScene->getRoot();
        if (UIText* text = root != nullptr ? root->findText(kValueNode) : nullptr) {
            // Only the displayed number is limited: -5 is written as 0, and an amount above
            // kShownMax as kShownMax.
            text->setString(std::to_string(std::clamp(money, 0, kShownMax)).c_str());
            ++m_textWrites;
        }
        // The unclamped amount is remembered, because comparing against the clamped one would
        // rewrite the text on every update while the money is above kShownMax.
        m_shownMoney = money;
    }
    m_pScene->update(dt);
}

void MoneyWindow::render() {
    if (isVisible())
        m_pScene->render(0, 0);
}

void MoneyWindow::setVisible(bool visible) {
    if (UINode* root = m_pScene->getRoot())
        root->setVisible(visible);
}

bool MoneyWindow::isVisible() const {
    const UINode* root = m_pScene->getRoot();
    return root != nullptr && root->isVisible();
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
    // A command without argument 1 hides the window.
    m_pWindow->setVisible(cmd.getIntOr(1, 0) != 0);
    return true;
}
