// The default parts of the save/load select screen; the save-data actions run on the save-data
// manager.
#include "core/savescreen/SaveLoadMenuParts.h"

#include "core/gamemode/GameObjectHeap.h"
#include "core/title/TitleServices.h"
#include "save/saveload/SaveDataManager.h"

namespace {

// Adapts the save-data manager to the screen's action interface. The manager is a member, so each
// action has its own, and destroying the action ends it.
class SaveDataManagerAction final : public SaveLoadAction {
public:
    explicit SaveDataManagerAction(GameModeManager* manager) : m_manager(manager) {}
    void saveGame(bool withSystem) override { m_manager.saveGame(withSystem); }
    void loadGame() override { m_manager.loadGame(); }
    void saveSystemData() override { m_manager.saveSystemData(); }
    int32_t poll() override { return m_manager.poll(); }
    GameModeManager* getModeManager() const override { return m_manager.gameModeManager(); }
    void startLoadedGame() override {
        // Without a registered start function a finished load starts nothing here.
        if (const auto start = getTitleServices().startLoadedGame)
            start(m_manager);
    }

private:
    SaveDataManager m_manager;
};

// Used when a factory brings no services, so that the services pointer is not null after a set.
SaveLoadMenuServices g_noServices;

SaveLoadSelectWin* createDefaultWindow() { return createGameObject<SaveLoadSelectWin>(); }
SaveLoadSelectList* createDefaultList() { return createGameObject<SaveLoadSelectList>(); }
SaveLoadMessage* createDefaultMessage() { return createGameObject<SaveLoadMessage>(); }
SaveLoadAction* createDefaultAction(GameModeManager* manager) {
    return createGameObject<SaveDataManagerAction>(manager);
}

SaveLoadMenuFactory g_saveLoadMenuFactory;

} // namespace

// Copies the factory and fills its null entries with defaults, so a caller can replace one part
// and leave the rest. An empty factory brings all defaults back. The services object is kept by
// pointer and must outlive its use.
void setSaveLoadMenuFactory(const SaveLoadMenuFactory& factory) {
    g_saveLoadMenuFactory = factory;
    if (g_saveLoadMenuFactory.createWindow == nullptr)
        g_saveLoadMenuFactory.createWindow = &createDefaultWindow;
    if (g_saveLoadMenuFactory.createList == nullptr)
        g_saveLoadMenuFactory.createList = &createDefaultList;
    if (g_saveLoadMenuFactory.createMessage == nullptr)
        g_saveLoadMenuFactory.createMessage = &createDefaultMessage;
    if (g_saveLoadMenuFactory.createAction == nullptr)
        g_saveLoadMenuFactory.createAction = &createDefaultAction;
    if (g_saveLoadMenuFactory.services == nullptr)
        g_saveLoadMenuFactory.services = &g_noServices;
}

const SaveLoadMenuFactory& getSaveLoadMenuFactory() {
    // Fills the defaults on first use. Testing createWindow alone is enough, because the setter
    // fills all entries together.
    if (g_saveLoadMenuFactory.createWindow == nullptr)
        setSaveLoadMenuFactory(SaveLoadMenuFactory());
    return g_saveLoadMenuFactory;
}
