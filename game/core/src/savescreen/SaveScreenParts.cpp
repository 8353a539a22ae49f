// The save/load select screen's parts from the save screens.
#include "core/SaveScreenParts.h"

#include "core/GameObjectHeap.h"
#include "core/SaveLoadSelectListLayout.h"
#include "core/SaveLoadSelectWinLayout.h"
#include "core/SaveMessageBalloon.h"

namespace {

SaveLoadSelectWin* createWindow() { return createGameObject<SaveLoadSelectWinLayout>(); }
SaveLoadSelectList* createList() { return createGameObject<SaveLoadSelectListLayout>(); }
SaveLoadMessage* createMessage() { return createGameObject<SaveMessageBalloon>(); }

} // namespace

void installSaveScreenParts() {
    SaveLoadMenuFactory factory = getSaveLoadMenuFactory();
    factory.createWindow = &createWindow;
    factory.createList = &createList;
    factory.createMessage = &createMessage;
    setSaveLoadMenuFactory(factory);
}
