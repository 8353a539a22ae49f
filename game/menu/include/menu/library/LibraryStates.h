// The library's states: the bottom state that brings the background in and takes it away, the
// top menu from which the categories are entered, and the six category states, each pairing the
// shared entry list with its category's page.
#pragma once

#include <cstdint>

#include "menu/library/LibraryStateManager.h"

class LibraryPageWindow;
class LibraryWinBG;
class LibraryWinSubMenu;
class LibraryWinTopMenu;

// The bottom of the stack. Its construction opens the background; once it is the top (the top
// menu was left) it closes the background and pops itself when the window is gone.
class LibraryStateCommon final : public LibraryStateBase {
public:
    explicit LibraryStateCommon(GameModeLibrary* owner);
    bool update(float dt) override;
    bool isClosing() const { return m_closing; }

private:
    LibraryWinBG* m_background = nullptr;
    bool m_closing = false;
};

// Decide on a row pushes that category's state; cancel pops this state. Input waits while the
// background or the menu animates.
class LibraryStateTopMenu final : public LibraryStateBase {
public:
    explicit LibraryStateTopMenu(GameModeLibrary* owner);
    int32_t enter() override;
    int32_t exit() override;
    int32_t resume() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool isBusy() const override;

    LibraryWinTopMenu* getWindow() const { return m_window; }
    bool isExitRequested() const { return m_exitRequested; }

private:
    LibraryWinTopMenu* m_window = nullptr;
    bool m_exitRequested = false;
};

// A category: the entry list shows the unlocked entries of the page's tab and the page shows the
// entry under the list's cursor; a tab change rebuilds the list (a cancel in that frame is not
// seen) and cancel pops the state.
class LibraryStateCategory : public LibraryStateBase {
public:
    int32_t enter() override;
    int32_t exit() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool isBusy() const override;

    LibraryWinSubMenu* getList() const { return m_list; }
    LibraryPageWindow* getPage() const { return m_page; }
    int32_t getTab() const { return m_tab; }
    bool isExitRequested() const { return m_exitRequested; }

protected:
    using PageGetter = LibraryPageWindow* (*)(LibraryWinManager& windows);
    // Fetches the entry list, then the page; hasTab: the page has a tab strip whose changes
    // rebuild the list.
    LibraryStateCategory(GameModeLibrary* owner, PageGetter page, bool hasTab);
    // Rebuilds the list for the tab.
    virtual void build(int32_t tab) = 0;

    LibraryWinSubMenu* m_list = nullptr;
    LibraryPageWindow* m_page = nullptr;
    int32_t m_tab = 0;
    bool m_hasTab;
    bool m_exitRequested = false;
};

class LibraryStateFragEpi final : public LibraryStateCategory {
public:
    explicit LibraryStateFragEpi(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};

class LibraryStateFragEff final : public LibraryStateCategory {
public:
    explicit LibraryStateFragEff(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};

class LibraryStateMonster final : public LibraryStateCategory {
public:
    explicit LibraryStateMonster(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};

class LibraryStateItem final : public LibraryStateCategory {
public:
    explicit LibraryStateItem(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};

class LibraryStateWord final : public LibraryStateCategory {
public:
    explicit LibraryStateWord(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};

class LibraryStateHelp final : public LibraryStateCategory {
public:
    explicit LibraryStateHelp(GameModeLibrary* owner);

private:
    void build(int32_t tab) override;
};
