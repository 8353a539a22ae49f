// The main menu, game mode 16: the pause menu of the field. It has no layout of its own; it owns
// a stack of states that hold all menu logic, a registry of lazily made windows they share, a
// picture executor showing the captured field behind every window, and an effect player for the
// menu's screen effects. It drives the layout system itself (windows only queue their layouts)
// and asks to be popped in the animate pass after its stack has become empty. It claims every
// event command offered to it and runs none.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "menu/mainmenu/MainMenuSeen.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayoutSystem;
}
class EffectManager;
class IpuManager;
class MainMenuStateManager;
class MainMenuWindowRegistry;
class ScreenEffectPlayer;

class MainMenu final : public GameModeBase {
public:
    // Shader 25 takes the screen size as parameters; the executor's default is 24.
    static constexpr int32_t kPictureShader = 25;
    static constexpr int32_t kCapturePicture = 0;
    // The menu parameter that opens the top menu.
    static constexpr int32_t kTopPage = 0;

    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

    MainMenu(GameModeManager* manager, IGameMode* caller, int32_t menuArg);
    ~MainMenu() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    bool acceptEventCommand(const EventCmdArgList&) override { return true; }
    bool acceptEventCommandTimed(float, const EventCmdArgList&) override { return true; }
    bool canAcceptEventCommand(const EventCmdArgList&) override { return true; }
    bool isEventCommandWaitDone(const EventCmdArgList&, bool&) override { return true; }
    bool queryEventCommand(const EventCmdArgList&, EventQueryResult&) override { return true; }

    MainMenuStateManager* getStateManager() const { return m_states; }
    MainMenuWindowRegistry* getWindowRegistry() const { return m_windows; }
    IpuManager* getPictures() const { return m_pictures; }
    EffectManager* getEffectManager() const { return m_effects; }
    ScreenEffectPlayer* getEffectPlayer() const { return m_effectPlayer; }
    IGameMode* getCaller() const { return m_caller; }
    int32_t getMenuArg() const { return m_menuArg; }
    int32_t selectedTopItem() const { return m_selectedTopItem; }
    void setSelectedTopItem(int32_t item) { m_selectedTopItem = item; }
    bool isPictureLayerActive() const { return m_pictureLayerActive; }
    void setPictureLayerActive(bool active) { m_pictureLayerActive = active; }

    // Starts an effect group of the menu's list at a position in 1280 x 720 screen units; the
    // instance id, -1 when the list has no such group.
    int32_t playEffect(int32_t group, const Vector3& position);
    // The same with the position in window pixels.
    int32_t playEffectAtScreen(int32_t group, const Vector3& position);

private:
    IGameMode* m_caller;
    MainMenuStateManager* m_states = nullptr;
    MainMenuWindowRegistry* m_windows = nullptr;
    IpuManager* m_pictures = nullptr;
    EffectManager* m_effects = nullptr;
    ScreenEffectPlayer* m_effectPlayer = nullptr;
    int32_t m_menuArg;
    bool m_pictureLayerActive = true;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    int32_t m_selectedTopItem = -1;
};

// Installs (or removes) the mode's creator and the hook that forgets the menu was seen after a
// saved game was loaded.
void installMainMenuMode(bool install);

