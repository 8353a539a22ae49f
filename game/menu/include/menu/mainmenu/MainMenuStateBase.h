// The base of every screen of the main menu. A state is pushed by the mode's state manager, holds
// the logic of one screen, fetches the windows it shows from the window registry, and pushes a
// sub-screen with changeState or leaves with popState. Calls arrive in this order: construction,
// enter, afterEnter; then any number of suspend ... resume pairs while states above it come and
// go; each frame while on top animate, update, draw; at the end suspend, leave, destruction.
#pragma once

#include <cstdint>

class MainMenu;
class MainMenuStateManager;
class MainMenuWindowRegistry;

class MainMenuStateBase {
public:
    MainMenuStateBase(MainMenu* owner, int32_t index, uint8_t skipIntro = 0)
        : m_owner(owner), m_index(index), m_skipIntro(skipIntro) {}
    virtual ~MainMenuStateBase() = default;
    MainMenuStateBase(const MainMenuStateBase&) = delete;
    MainMenuStateBase& operator=(const MainMenuStateBase&) = delete;

    virtual void enter() {}
    virtual void leave() {}
    virtual void afterEnter() {}
    // Becoming top again after the state above was popped.
    virtual void resume() { afterEnter(); }
    // Another state was pushed over this one; also just before leave.
    virtual void suspend() {}
    virtual void animate(float dt) {}
    virtual void update(float dt) {}
    virtual void draw() {}

    MainMenu* getMenu() const { return m_owner; }
    int32_t getIndex() const { return m_index; }
    // The menu-seen flag as it was when the state was made (states 0 and 1), else 0.
    uint8_t getSkipIntro() const { return m_skipIntro; }
    // Forward to the owner's state manager; nothing without an owner.
    void changeState(int32_t index);
    void popState();
    MainMenuStateManager* getStateManager() const;
    MainMenuWindowRegistry* getWindowRegistry() const;

private:
    MainMenu* m_owner;
    int32_t m_index;
    uint8_t m_skipIntro;
};
