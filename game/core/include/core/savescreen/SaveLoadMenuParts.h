// The parts the save/load select screen drives, as it drives them: the selection window and its
// three-entry list, the save message balloon, the save-data actions, and the field's services
// around them. The save screens, the event balloons and the field derive the
// real parts and install a factory; without one the screen runs these empty parts (a list that
// never reports, a message that is closed, actions that never finish).
#pragma once

#include <cstdint>
#include <vector>

class GameModeManager;

class SaveLoadSelectWin {
public:
    virtual ~SaveLoadSelectWin() = default;
    virtual void start() {}
    virtual void update(float dt) {}
    virtual void draw() {}
    virtual void close() {}
    // True while its in or out animation plays.
    virtual bool isAnimating() const { return false; }
};

class SaveLoadSelectList {
public:
    static constexpr int32_t kResultDecided = 0;
    static constexpr int32_t kResultCancelled = 1;

    virtual ~SaveLoadSelectList() = default;
    virtual void start() {}
    virtual void setEntries(const std::vector<int32_t>& textIds) {}
    virtual void animate(float dt) {}
    virtual void update(float dt) {}
    virtual void draw() {}
    // 0 decided, 1 cancelled, anything else nothing yet.
    virtual int32_t getResult() const { return -1; }
    virtual int32_t getChosenIndex() const { return 0; }
    virtual void setEnabled(bool enabled) {}
};

class SaveLoadMessage {
public:
    static constexpr int32_t kBalloonClosed = 6;

    virtual ~SaveLoadMessage() = default;
    virtual void show(int32_t messageIndex) {}
    virtual void update(float dt) {}
    virtual void draw() {}
    virtual void openBalloon() {}
    virtual int32_t getBalloonState() const { return kBalloonClosed; }
    // The message's step: 0 balloon shown, 1 portrait fade asked, 2 waiting for the portrait,
    // 3 done (update advances it). Owners set 0 after a new message so it starts over.
    virtual void setStep(int32_t step) {}
};

// One save or load as the screen starts and polls it (the save-data manager underneath).
class SaveLoadAction {
public:
    virtual ~SaveLoadAction() = default;
    virtual void saveGame(bool withSystem) {}
    virtual void loadGame() {}
    virtual void saveSystemData() {}
    // 0 working, 1 game data loaded, 2 game saved, 3 system data loaded, 4 file screen left,
    // 5 other completion, 101/102 delete results, -2..-4 bad file, 999 busy.
    virtual int32_t poll() { return 999; }
    virtual GameModeManager* getModeManager() const { return nullptr; }
    // Resumes the game a load has just restored, on the action's own game-mode manager.
    virtual void startLoadedGame() {}
};

// What the screen asks of the field around an action (the field installs them).
class SaveLoadMenuServices {
public:
    virtual ~SaveLoadMenuServices() = default;
    virtual void resetUserDataForNewGame() {}
    virtual void setDefaultLeader() {}
    // On leaving: resume paused music, or restart the field's music when none plays (or at 0).
    virtual void putMusicRight() {}
};

struct SaveLoadMenuFactory {
    SaveLoadSelectWin* (*createWindow)() = nullptr;
    SaveLoadSelectList* (*createList)() = nullptr;
    SaveLoadMessage* (*createMessage)() = nullptr;
    SaveLoadAction* (*createAction)(GameModeManager* manager) = nullptr;
    SaveLoadMenuServices* services = nullptr;
};
// Installs the factory (null members: the empty parts).
void setSaveLoadMenuFactory(const SaveLoadMenuFactory& factory);
const SaveLoadMenuFactory& getSaveLoadMenuFactory();
