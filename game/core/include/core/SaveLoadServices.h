// What the save-point menu and the title's loader ask of the game state around a save or load:
// the system data taking over the game's unlocks, the reset to a new game after a rejected file,
// starting a loaded game and the field-transition values. The save data and the field code plug
// their operations in here; an operation left empty does nothing.
#pragma once

#include <cstdint>

struct SaveLoadServices {
    // The system data takes over the game's unlocks (before a system save).
    void (*mergeSystemFromGame)() = nullptr;
    // The game sections reset as for a new game (play time included), party slot 0 in the squad.
    void (*resetToNewGame)() = nullptr;
    // Starts the game just loaded and restored.
    void (*startLoadedGame)() = nullptr;
    void (*resetFieldChangeRequest)() = nullptr;
    void (*setFieldStartKind)(int32_t kind) = nullptr;

    static void mergeSystem();
    static void resetNewGame();
    static void startLoaded();
    static void resetChangeRequest();
    static void setStartKind(int32_t kind);
};

void setSaveLoadServices(const SaveLoadServices& services);
