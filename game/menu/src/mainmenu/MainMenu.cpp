// The main menu mode.
#include "menu/mainmenu/MainMenu.h"

#include "ambrix/core/Framework.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/ScreenEffectPlayer.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/app/TernApp.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuStateManager.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/archive/SaveSectionServices.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// The layer number animate() hands to popMode() when the menu ends.
constexpr int32_t kMainLayer = 0;
// The layout system's draw lists the menu renders (0 to 2; 2 on top).
constexpr int32_t kLayoutDrawLists = 0;

} // namespace

// The mode manager reaches this through the creator that installMainMenuMode() registers. A new
// menu takes everything it needs from the create data: the calling mode and the menu argument that
// start() later compares with kTopPage.
IGameMode* MainMenu::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // The caller travels as a 64-bit integer, so it goes through intptr_t back to a pointer.
    // Whoever fills m_value64 must store an IGameMode pointer there, or 0 for no caller; another
    // pointer type would be reinterpreted without any check.
    auto* caller = reinterpret_cast<IGameMode*>(static_cast<intptr_t>(data.m_value64));
    return createGameObject<MainMenu>(&manager, caller, data.m_menuArg);
}

// Both hooks are set and cleared together. Passing false puts null in both places, so neither
// keeps pointing at this module's functions.
void installMainMenuMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_MENU, install ? &MainMenu::create : nullptr);
    saveServices().onGameLoadedMenu = install ? &clearMenuSeenFlag : nullptr;
}

MainMenu::MainMenu(GameModeManager* manager, IGameMode* caller, int32_t menuArg)
    : GameModeBase(manager, GAME_MODE_TYPE_MENU), m_caller(caller), m_menuArg(menuArg) {
    if (manager != nullptr)
        manager->setAnimateDuringEvent(true);
    // The window registry and the state manager keep a link to this mode, so they are built with
    // it and torn down in the destructor before the mode is gone.
    m_windows = createGameObject<MainMenuWindowRegistry>(this);
    m_states = createGameObject<MainMenuStateManager>(this);
    m_pictures = createGameObject<IpuManager>();
    if (m_pictures != nullptr) {
        m_pictures->setShaderId(kPictureShader);
        // The capture picture starts hidden; the picture layer as a whole is also skipped in
        // update() and render() until m_pictureLayerActive is set.
        m_pictures->show(kCapturePicture, false);
    }
    // The effect manager has to exist before the player, which is handed the pointer just below
    // and then loads its script.
    m_effects = createGameObject<EffectManager>();
    if (m_effects != nullptr)
        m_effects->acquireResidentGroups();
    m_effectPlayer = createGameObject<ScreenEffectPlayer>();
    if (m_effectPlayer != nullptr) {
        m_effectPlayer->setEffectManager(m_effects);
        m_effectPlayer->load(ScreenEffectPlayer::kMainMenuScript);
    }
    // The layout system is borrowed from the application. The destructor therefore does not
    // destroy it, unlike the objects created above.
    m_layoutSystem = TernApp::getLayoutSystem();
    MainMenuRunLog::noteOpened(menuArg);
}

// Teardown runs from users to what they use: the effect player goes before the effect manager, and
// the states go before the windows.
MainMenu::~MainMenu() {
    MainMenuRunLog::noteClosed();
    // Undoes the setting made in the constructor. It writes false outright and does not restore an
    // earlier value.
    if (GameModeManager* manager = getManager())
        manager->setAnimateDuringEvent(false);
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr)
        icon->setVisible(true, true);
    // The player lets go of the effect manager first, so its own destruction cannot reach effects
    // that are about to be killed.
    if (m_effectPlayer != nullptr)
        m_effectPlayer->setEffectManager(nullptr);
    destroyGameObject(m_effectPlayer);
    if (m_effects != nullptr)
        m_effects->killAllEffects();
    destroyGameObject(m_effects);
    destroyGameObject(m_pictures);
    destroyGameObject(m_states);
    destroyGameObject(m_windows);
}

// The library unlocks run even when there is no state manager. After that the stack is emptied and
// the common state goes in first; the menu state follows only for kTopPage, so other arguments
// start with the common state alone.
void MainMenu::start() {
    library::unlockByEvents();
    if (m_states == nullptr)
        return;
    m_states->clearAll();
    m_states->changeState(MainMenuStateManager::kStateCommon);
    if (m_menuArg == kTopPage)
        m_states->changeState(MainMenuStateManager::kStateMenu);
}

// The state stack decides how long the mode lives. The states run first and the stack is tested
// afterwards, so a state that removes the last entry ends the menu in the same call. A missing
// state manager counts as an empty stack, which keeps the mode from staying open with nothing to
// close it.
bool MainMenu::animate(float dt) {
    if (m_states != nullptr)
        m_states->animate(dt);
    if (m_states == nullptr || m_states->isEmpty()) {
        popMode(kMainLayer);
        return false;
    }
    return true;
}

// States update before windows, layouts and effects, so what a state changes in this call is
// already seen by the later steps of the same frame.
bool MainMenu::update(float dt) {
    if (m_pictureLayerActive && m_pictures != nullptr)
        m_pictures->update(dt);
    if (m_states != nullptr)
        m_states->update(dt);
    if (m_windows != nullptr)
        m_windows->animate(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    if (m_effectPlayer != nullptr)
        m_effectPlayer->update(dt);
    return true;
}

// The calls go from back to front: pictures, windows, states, the windows' top part, layouts, then
// effects. Changing the order changes what covers what.
bool MainMenu::render() {
    resetPostEffects();
    if (m_pictureLayerActive && m_pictures != nullptr)
        m_pictures->render();
    if (m_windows != nullptr)
        m_windows->draw(m_selectedTopItem);
    if (m_states != nullptr)
        m_states->draw();
    if (m_windows != nullptr)
        m_windows->drawTop();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(kLayoutDrawLists);
    // Effects need both a player and a render device; without either one this step is skipped and
    // the rest of the frame stands.
    if (m_effectPlayer != nullptr)
        if (vxgl::CDX11GraphicsDevice* device = getRenderDevice())
            m_effectPlayer->draw(*device);
    return true;
}

// Returns the player's result, or -1 when no player could be created, so callers must accept -1 as
// "no effect running".
int32_t MainMenu::playEffect(int32_t group, const Vector3& position) {
    if (m_effectPlayer == nullptr)
        return -1;
    return m_effectPlayer->play(group, position, 1.0f, 0.0f, Vector3(0.0f, 0.0f, 0.0f));
}

// Same as playEffect(), but the position goes to playAtWindowPosition(), so it is read as a window
// position and not as one in the effect scene.
int32_t MainMenu::playEffectAtScreen(int32_t group, const Vector3& position) {
    if (m_effectPlayer == nullptr)
        return -1;
    return m_effectPlayer->playAtWindowPosition(group, position, 1.0f, 0.0f, Vector3(0.0f, 0.0f, 0.0f));
}
