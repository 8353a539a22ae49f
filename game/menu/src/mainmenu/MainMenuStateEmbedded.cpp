// The save, database and options items of the main menu.
#include "menu/mainmenu/MainMenuStateEmbedded.h"

#include "core/gamemode/GameModeManager.h"
#include "core/savescreen/GameModeSaveLoadMenuSelect.h"
#include "core/gamemode/GameObjectHeap.h"
#include "menu/library/GameModeLibrary.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/option/Option.h"
#include "save/sections/UserDataGlobal.h"

namespace {

// Null until setMainMenuFieldSaveHook sets it. A hook that returns true keeps the save state from
// storing the no-field record over the resume place.
MainMenuFieldSaveHook g_fieldSaveHook = nullptr;

constexpr int32_t kEmbeddedLayer = 0;
constexpr int32_t kEmbeddedParam = 0;

GameModeManager* currentManager() {
    return getGameModeManager();
}

// Where a save made without a field resumes: map 0 at the origin, facing 0.
void storeNoFieldLocation() {
    // Only fieldMap is set here, so the origin and the facing of 0 rest on the defaults of
    // ResumeRecord.
    ResumeRecord record;
    record.fieldMap = 0;
    UserDataGlobal::storeRecord(record);
}

} // namespace

void setMainMenuFieldSaveHook(MainMenuFieldSaveHook hook) {
    g_fieldSaveHook = hook;
}

// ---- save ----

MainMenuStateSave::MainMenuStateSave(MainMenu* owner, int32_t index) : MainMenuStateBase(owner, index) {
    // The resume place is settled before the save screen is made and started, so it is already
    // stored by the time the player can save.
    if (g_fieldSaveHook == nullptr || !g_fieldSaveHook())
        storeNoFieldLocation();
    m_screen = createGameObject<GameModeSaveLoadMenuSelect>(currentManager(), nullptr);
    // A screen that could not be made leaves the pointer null, and the first update then pops the
    // state.
    if (m_screen == nullptr)
        return;
    m_screen->setLayer(kEmbeddedLayer);
    m_screen->start();
}

MainMenuStateSave::~MainMenuStateSave() {
    destroyGameObject(m_screen);
}

// The manager calls this just before it destroys a popped state. The pointer is cleared so that
// the destructor does not destroy the same screen a second time.
void MainMenuStateSave::leave() {
    destroyGameObject(m_screen);
    m_screen = nullptr;
}

void MainMenuStateSave::animate(float dt) {
    if (m_screen != nullptr)
        m_screen->animate(dt);
}

void MainMenuStateSave::update(float dt) {
    // Popping only moves this state to the manager's deletion list, so the object still exists
    // when popState returns.
    if (m_screen == nullptr || m_screen->isFinished()) {
        popState();
        return;
    }
    m_screen->update(dt);
}

void MainMenuStateSave::draw() {
    if (m_screen != nullptr)
        m_screen->render();
}

// ---- database ----

MainMenuStateDatabase::MainMenuStateDatabase(MainMenu* owner, int32_t index)
    : MainMenuStateBase(owner, index) {
    m_screen = createGameObject<GameModeLibrary>(currentManager(), kEmbeddedParam);
    if (m_screen != nullptr) {
        m_screen->start();
        // Noted only for a screen that was made; the destructor tests the same pointer, which
        // keeps the opened and closed notes in pairs.
        MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenLibrary);
    }
}

MainMenuStateDatabase::~MainMenuStateDatabase() {
    if (m_screen != nullptr)
        MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenLibrary);
    destroyGameObject(m_screen);
}

void MainMenuStateDatabase::animate(float dt) {
    if (m_screen != nullptr)
        m_screen->animate(dt);
}

// A screen that could not be made counts as finished: the item returns to the top menu.
void MainMenuStateDatabase::update(float dt) {
    if (m_screen == nullptr || m_screen->isFinished()) {
        popState();
        return;
    }
    m_screen->update(dt);
}

void MainMenuStateDatabase::draw() {
    if (m_screen != nullptr)
        m_screen->render();
}

// ---- options ----

MainMenuStateOption::MainMenuStateOption(MainMenu* owner, int32_t index) : MainMenuStateBase(owner, index) {
    m_screen = createGameObject<Option>(currentManager(), kOptionKind);
    if (m_screen != nullptr)
        m_screen->start();
}

// The option screen lives as long as its state, from the constructor to here.
MainMenuStateOption::~MainMenuStateOption() {
    destroyGameObject(m_screen);
}

void MainMenuStateOption::animate(float dt) {
    if (m_screen != nullptr)
        m_screen->animate(dt);
}

void MainMenuStateOption::update(float dt) {
    // The test comes before the update, so a screen that finishes during its update is popped on
    // the following pass.
    if (m_screen == nullptr || m_screen->isFinished()) {
        popState();
        return;
    }
    m_screen->update(dt);
}

void MainMenuStateOption::draw() {
    if (m_screen != nullptr)
        m_screen->render();
}
