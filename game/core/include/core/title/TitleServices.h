// What the title screen and its loader ask of subsystems that lie above this library or are not
// built yet: the free-time music list, the platform achievement marks, the new-game reset of the
// save sections, the party squad and the start of a loaded game. Each owner installs its function;
// a call whose function is not installed does nothing, so the title runs the same without them.
#pragma once

#include <cstdint>

class SaveDataManager;

struct TitleServices {
    // The music list: stop its channel (with its 3.0 s fade when fade is set); switch its unlock
    // table (with reset every entry is locked again).
    void (*stopMusicList)(bool fade) = nullptr;
    void (*setMusicListMode)(int32_t mode, bool reset) = nullptr;
    // Clears the 47 platform achievement marks.
    void (*resetPlatformAchievements)() = nullptr;
    // Every game save section to its new-game state (with the play time when resetPlayTime).
    void (*resetGameSections)(bool resetPlayTime) = nullptr;
    // The starting party and date of a new play-through.
    void (*startNewGame)() = nullptr;
    // Lets a party slot join the squad.
    void (*joinSquad)(int32_t slot) = nullptr;
    // Starts the game the manager has just loaded (it replaces the title).
    void (*startLoadedGame)(SaveDataManager& manager) = nullptr;
};

void setTitleServices(const TitleServices& services);
const TitleServices& getTitleServices();
