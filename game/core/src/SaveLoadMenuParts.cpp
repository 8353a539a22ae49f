// The default parts of the save/load select screen; the save-data actions run on the save-data
// manager.
#include "core/SaveLoadMenuParts.h"

#include "core/GameObjectHeap.h"
#include "save/SaveDataManager.h"

namespace {

// Holds its manager by value, so the poll asks the same object that started the save or load, and
// that object lives exactly as long as the action.
class SaveDataManagerAction final : public SaveLoadAction {
public:
    explicit SaveDataManagerAction(GameModeManager* manager) : m_manager(manager) {}
    void saveGame(bool withSystem) override { m_manager.saveGame(withSystem); }
    void loadGame() override { m_manager.loadGame(); }
    void saveSystemData() override { m_manager.saveSystemData(); }
    int32_t poll() override { return m_manager.poll(); }
    GameModeManager* getModeManager() const override { return m_manager.gameModeManager(); }

private:
    SaveDataManager m_manager;
};

SaveLoadMenuServices g_noServices;

// The four default creators stand in for whichever creators an installed factory leaves null.
SaveLoadSelectWin* createDefaultWindow() { return createGameObject<SaveLoadSelectWin>(); }
SaveLoadSelectList* createDefaultList() { return createGameObject<SaveLoadSelectList>(); }
SaveLoadMessage* createDefaultMessage() { return createGameObject<SaveLoadMessage>(); }
SaveLoadAction* createDefaultAction(GameModeManager* manager) {
    return createGameObject<SaveDataManagerAction>(manager);
}

SaveLoadMenuFactory g_factory;

} // namespace

// Copies the caller's factory first and fills the gaps afterwards, so a factory that replaces only
// the message part still gets a working window, list and action.
void setSaveLoadMenuFactory(const SaveLoadMenuFactory& factory) {
    g_factory = factory;
    if (g_factory.createWindow == nullptr)
        g_factory.createWindow = &createDefaultWindow;
    if (g_factory.createList == nullptr)
        g_factory.createList = &createDefaultList;
    if (g_factory.createMessage == nullptr)
        g_factory.createMessage = &createDefaultMessage;
    if (g_factory.createAction == nullptr)
        g_factory.createAction = &createDefaultAction;
    // Only the pointer is kept, so services passed in must outlive their use here; the shared
    // empty set lets callers follow the pointer without a null test.
    if (g_factory.services == nullptr)
        g_factory.services = &g_noServices;
}

// A null window creator means nothing has been set yet, because the setter never leaves it null.
// The first call therefore installs the defaults.
const SaveLoadMenuFactory& getSaveLoadMenuFactory() {
    if (g_factory.createWindow == nullptr)
        setSaveLoadMenuFactory(SaveLoadMenuFactory());
    return g_factory;
}
