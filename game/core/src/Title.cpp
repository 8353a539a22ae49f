// The title mode and the factory registration of the core library's modes.
#include "core/Title.h"

#include "core/GameModeFactory.h"
#include "core/GameObjectHeap.h"
#include "vxgl/Log.h"

namespace {

Title* g_title = nullptr;

IGameMode* createTitle(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<Title>(&manager);
}

} // namespace

// The newest title becomes the one getTitle returns.
Title::Title(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_TITLE) { g_title = this; }

Title::~Title() {
    // If a second title was built before this one went away, the pointer already names the newer
    // one and must stay.
    if (g_title == this)
        g_title = nullptr;
}

void Title::start() {
    m_isStarted = true;
    debugPrintf("title: %s is up on layer %d\n", getTypeName(), getLayer());
}

bool Title::update(float dt) {
    m_timer += dt;
    return false;
}

// Null while no title exists.
Title* getTitle() { return g_title; }

// Registers the creator that builds a Title with its manager and ignores the creation data.
void registerCoreGameModes() { registerGameModeCreator(GAME_MODE_TYPE_TITLE, createTitle); }
