// The save/load select screen's parts from the save screens.
#include "core/savescreen/SaveScreenParts.h"

#include "core/gamemode/GameObjectHeap.h"
#include "core/savescreen/SaveLoadSelectListLayout.h"
#include "core/savescreen/SaveLoadSelectWinLayout.h"
#include "core/savescreen/SaveMessageBalloon.h"

namespace {

// Supplies the save/load menu with its window, list and message objects. installSaveScreenParts()
// registers the three creators, each of which makes its object through createGameObject.
SaveLoadSelectWin* createWindow() { return createGameObject<SaveLoadSelectWinLayout>(); }
SaveLoadSelectList* createList() { return createGameObject<SaveLoadSelectListLayout>(); }
SaveLoadMessage* createMessage() { return createGameObject<SaveMessageBalloon>(); }

} // namespace

void installSaveScreenParts() {
    // Starts from the current factory, so that any field not set here keeps its value.
    SaveLoadMenuFactory factory = getSaveLoadMenuFactory();
    factory.createWindow = &createWindow;
    factory.createList = &createList;
    factory.createMessage = &createMessage;
    setSaveLoadMenuFactory(factory);
}
