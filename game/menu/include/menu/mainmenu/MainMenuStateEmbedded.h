// The top menu's save, database and options items: each state makes another screen's mode object
// itself, starts it and runs it inside the menu (the game-mode manager never sees it), forwarding
// animate, update and draw until it reports finished, then pops itself and the top menu returns.
// Before the save screen starts, the player's location goes into the save data: the field stores
// where the player stands through the hook it installs; without a field the location is map 0 at
// the origin.
#pragma once

#include "menu/mainmenu/MainMenuStateBase.h"

class GameModeLibrary;
class GameModeSaveLoadMenuSelect;
class Option;

// Stores the player's location for a save and settles the field (gimmick states stored, the
// player stopped, the ambience off); false when no field world exists.
using MainMenuFieldSaveHook = bool (*)();
void setMainMenuFieldSaveHook(MainMenuFieldSaveHook hook);

class MainMenuStateSave final : public MainMenuStateBase {
public:
    MainMenuStateSave(MainMenu* owner, int32_t index);
    ~MainMenuStateSave() override;

    void leave() override;
    void animate(float dt) override;
    void update(float dt) override;
    void draw() override;

    GameModeSaveLoadMenuSelect* getScreen() const { return m_screen; }

private:
    GameModeSaveLoadMenuSelect* m_screen = nullptr;
};

class MainMenuStateDatabase final : public MainMenuStateBase {
public:
    MainMenuStateDatabase(MainMenu* owner, int32_t index);
    ~MainMenuStateDatabase() override;

    void animate(float dt) override;
    void update(float dt) override;
    void draw() override;

    GameModeLibrary* getScreen() const { return m_screen; }

private:
    GameModeLibrary* m_screen = nullptr;
};

class MainMenuStateOption final : public MainMenuStateBase {
public:
    // The in-game option menu's kind.
    static constexpr int32_t kOptionKind = 1;

    MainMenuStateOption(MainMenu* owner, int32_t index);
    ~MainMenuStateOption() override;

    void animate(float dt) override;
    void update(float dt) override;
    void draw() override;

    Option* getScreen() const { return m_screen; }

private:
    Option* m_screen = nullptr;
};
