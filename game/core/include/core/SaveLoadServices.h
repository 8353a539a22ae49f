// What the save-point menu asks of the game state around a save or load beyond the title's own
// services (TitleServices.h: the new-game reset, the squad and starting a loaded game): the
// system data taking over the game's unlocks before a system save, and the reset of the field's
// change request after a load. The save data and the field code plug their operations in here;
// an operation left empty does nothing.
#pragma once

struct SaveLoadServices {
    void (*mergeSystemFromGame)() = nullptr;
    void (*resetFieldChangeRequest)() = nullptr;

    static void mergeSystem();
    static void resetChangeRequest();
};

void setSaveLoadServices(const SaveLoadServices& services);
