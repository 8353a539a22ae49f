// The library screen's game mode.
#include "menu/library/GameModeLibrary.h"

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/app/TernApp.h"
#include "menu/FragmentUtil.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryStateManager.h"
#include "menu/library/LibraryWinManager.h"

// Runs the library screen as a game mode. start() builds the picture manager, the window manager
// and the state stack, and each frame's calls are passed on to those that exist. Windows come
// before states, then the layout system, then the pictures, in both update() and render(). Once
// m_finished is set, update() does nothing but ask for the mode's removal. The layout system is
// borrowed from TernApp, so release() leaves it alone.
IGameMode* GameModeLibrary::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<GameModeLibrary>(&manager, data.m_libraryArg);
}

// With false, both the creator and the fragment lookups are emptied, so neither keeps pointing
// into the library code.
void installLibraryMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_LIBRARY, install ? &GameModeLibrary::create : nullptr);
    // Obtained fragments and reinforced effects register their library entries through these.
    FragmentUtil::setLibraryLookups(install ? FragmentLibraryLookups{&library::findFragEpi, &library::findFragEff}
                                            : FragmentLibraryLookups{});
}

GameModeLibrary::GameModeLibrary(GameModeManager* manager, int32_t value)
    : GameModeBase(manager, GAME_MODE_TYPE_LIBRARY), m_value(value) {}

GameModeLibrary::~GameModeLibrary() {
    release();
}

void GameModeLibrary::start() {
    m_layoutSystem = TernApp::getLayoutSystem();
    m_pictures = createGameObject<IpuManager>();
    m_windows = createGameObject<LibraryWinManager>(this);
    // The windows are started before any state is pushed, so they are in place when the first
    // state is created.
    if (m_windows != nullptr)
        m_windows->onStart();
    m_states = createGameObject<LibraryStateManager>(this);
    if (m_states != nullptr) {
        // The common state is pushed first and so lies beneath the top menu.
        m_states->push(LIBRARY_STATE_COMMON);
        m_states->push(LIBRARY_STATE_TOP_MENU);
    }
}

bool GameModeLibrary::animate(float dt) {
    if (m_states != nullptr)
        m_states->animate(dt);
    return true;
}

bool GameModeLibrary::update(float dt) {
    // The last state is gone: the mode only asks for its own removal.
    if (m_finished) {
        popMode(getLayer());
        return true;
    }
    if (m_windows != nullptr)
        m_windows->update(dt);
    if (m_states != nullptr)
        m_states->update(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    if (m_pictures != nullptr)
        m_pictures->update(dt);
    return true;
}

bool GameModeLibrary::render() {
    resetPostEffects();
    if (m_windows != nullptr)
        m_windows->draw();
    if (m_states != nullptr)
        m_states->render();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    if (m_pictures != nullptr)
        m_pictures->render();
    return true;
}

void GameModeLibrary::release() {
    // The states are popped while the windows and pictures still exist, and the objects then go in
    // the reverse order of their creation. Clearing each pointer keeps a later call from
    // destroying the same object twice.
    if (m_states != nullptr)
        m_states->popAll();
    destroyGameObject(m_states);
    m_states = nullptr;
    destroyGameObject(m_windows);
    m_windows = nullptr;
    destroyGameObject(m_pictures);
    m_pictures = nullptr;
}
