// The library mode's nine window slots. A getter makes its window on first request (heap object,
// initialized at once) and answers it from then on; the content windows and the entry list are made
// over the background window's layout, so asking for any of them makes the background first. Each
// update steps every window in slot order and deletes the ones it finds closed; draw draws them in
// slot order, the background first.
#pragma once

#include <array>
#include <cstdint>

class GameModeLibrary;
class LibraryWinBase;
class LibraryWinBG;
class LibraryWinTopMenu;
class LibraryWinSubMenu;
class LibraryWinFragEpi;
class LibraryWinFragEff;
class LibraryWinMonster;
class LibraryWinItem;
class LibraryWinWord;
class LibraryWinHelp;

class LibraryWinManager {
public:
    enum Slot : int32_t {
        kSlotBG = 0,
        kSlotTopMenu = 1,
        kSlotSubMenu = 2,
        kSlotFragEpi = 3,
        kSlotFragEff = 4,
        kSlotMonster = 5,
        kSlotItem = 6,
        kSlotWord = 7,
        kSlotHelp = 8,
        kSlotCount = 9,
    };

    explicit LibraryWinManager(GameModeLibrary* owner);
    ~LibraryWinManager();
    LibraryWinManager(const LibraryWinManager&) = delete;
    LibraryWinManager& operator=(const LibraryWinManager&) = delete;

    // The start hook (nothing to do yet); the constructor and the mode's start both call it.
    void onStart() {}

    // Null only when the window could not be allocated.
    LibraryWinBG* getBG();
    LibraryWinTopMenu* getTopMenu();
    LibraryWinSubMenu* getSubMenu();
    LibraryWinFragEpi* getFragEpi();
    LibraryWinFragEff* getFragEff();
    LibraryWinMonster* getMonster();
    LibraryWinItem* getItem();
    LibraryWinWord* getWord();
    LibraryWinHelp* getHelp();

    bool hasWindow(int32_t slot) const;
    LibraryWinBase* getWindow(int32_t slot) const;
    bool isAllClosed() const { return m_allClosed; }

    bool update(float dt);
    bool draw();
    // Finalizes and deletes every window.
    void releaseAll();

private:
    template <class T, class... Args> T* obtain(int32_t slot, Args... args);
    bool othersPresent() const;

    GameModeLibrary* m_owner;
    std::array<LibraryWinBase*, kSlotCount> m_slots{};
    bool m_allClosed = false;
};
