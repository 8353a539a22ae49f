// The craft mode: over the making station's background the player picks a known recipe, chooses a
// count the held materials allow, confirms, watches the crafting effect and gets the items. The
// making station pushes it on layer 0 with its background as the request's argument; when the
// player backs out of the list the mode waits for the windows' out animations and pops itself.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/camera/AXCamera.h"
#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"

class CommonDialogWindow;
class CraftCountWindow;
class CraftListWindow;
class CraftRecipeWindow;
class EffectManager;
class MakingBackground;
class GAMEMODE_CREATE_DATA;
namespace ambrix {
class AXLayoutSystem;
}

class GameModeCraft final : public GameModeBase {
public:
    enum Mode : int32_t { kModeSelect, kModeCount, kModeConfirm, kModeCraft, kModeResult };

    static constexpr int32_t kCraftEffect = 3122;
    static constexpr int32_t kGreetingVoice = 10085;
    static constexpr int32_t kCraftedVoice = 10086;  // and the next two
    static constexpr int32_t kSeClick = 256;
    static constexpr int32_t kSeDisable = 258;
    static constexpr int32_t kSeItemMade = 314;
    // The event choice group of the yes and no answers.
    static constexpr int32_t kConfirmChoiceGroup = 0;

    GameModeCraft(GameModeManager* manager, MakingBackground* background);
    ~GameModeCraft() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_modes.currentMode(); }
    bool isClosing() const { return m_closing; }
    int32_t getSelectedRecipe() const { return m_selected; }
    int32_t getMaxCraftable() const { return m_maximum; }
    MakingBackground* getBackground() const { return m_background; }
    CraftListWindow* getListWindow() const { return m_list; }
    CraftRecipeWindow* getRecipeWindow() const { return m_recipe; }
    CraftCountWindow* getCountWindow() const { return m_count; }
    CommonDialogWindow* getConfirmDialog() const { return m_confirm; }
    CommonDialogWindow* getResultDialog() const { return m_resultDialog; }
    EffectManager* getEffectManager() const { return m_effects; }

    // The factory's creator for type 30 (the argument is the background's address).
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

private:
    void enterSelect();
    int32_t updateSelect(float dt);
    void enterCount();
    int32_t updateCount(float dt);
    void enterConfirm();
    int32_t updateConfirm(float dt);
    void enterCraft();
    int32_t updateCraft(float dt);
    void enterResult();
    int32_t updateResult(float dt);

    // The message text id's text with the selected recipe's item name.
    std::string composeMessage(const char* textName) const;
    void showDialog(CommonDialogWindow* dialog, const std::string& message, bool withChoices);

    UtilMode<GameModeCraft> m_modes{this};
    bool m_closing = false;
    int32_t m_selected = -1;
    int32_t m_maximum = 0;
    MakingBackground* m_background;
    CraftListWindow* m_list = nullptr;
    CraftRecipeWindow* m_recipe = nullptr;
    CraftCountWindow* m_count = nullptr;
    CommonDialogWindow* m_confirm = nullptr;
    CommonDialogWindow* m_resultDialog = nullptr;
    int32_t m_pendingMode = -1;
    EffectManager* m_effects = nullptr;
    ambrix::AXCamera* m_camera = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
};

// Installs (true) or removes (false) the craft mode's creator in the game-mode factory.
void installCraftMode(bool install);
