// The pocket money overlay (MONEY_GP, type 5): a window that events show and hide while the story
// goes on, showing the money of the wallet in use. It takes no input; its text is rewritten only
// when the money changes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/EventExecGameModeBase.h"
#include "ui/scene/UIDataBase.h"

inline constexpr uint32_t kEventCmdMoneyWindowVisible = 0x75000028;

class MoneyWindow {
public:
    static constexpr const char* kScenePath = "Saves/ui/q26_event/uil_q26_event_money_window.xml";
    static constexpr const char* kValueNode = "PocketMoneyValueText";
    static constexpr int32_t kShownMax = 999999;

    // Loads the scene and hides it.
    MoneyWindow();
    ~MoneyWindow();

    // Rewrites the value text when the money changed since it was last written, then steps the
    // scene.
    void update(float dt);
    // Draws the scene while its root is visible.
    void render();
    // The root node's visible bit (a scene without a root shows nothing).
    void setVisible(bool visible);
    bool isVisible() const;
    UIDataBase& getScene() { return *m_pScene; }
    int32_t getShownMoney() const { return m_shownMoney; }
    // How many times the value text was written.
    uint32_t getTextWrites() const { return m_textWrites; }

private:
    std::unique_ptr<UIDataBase> m_pScene;
    int32_t m_shownMoney = -1;
    uint32_t m_textWrites = 0;
};

class MoneyGpGameMode final : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 200;

    explicit MoneyGpGameMode(GameModeManager* manager);

    bool animate(float) override { return true; }
    bool preUpdate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override {
        return cmd.getCode() == kEventCmdMoneyWindowVisible;
    }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float, const EventCmdArgList&) override { return true; }

    MoneyWindow& getWindow() { return *m_pWindow; }

private:
    std::unique_ptr<MoneyWindow> m_pWindow;
};
