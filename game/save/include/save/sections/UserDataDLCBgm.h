// The "dlcbgm" save section: the player's assignment of downloadable music to 100 of the game's
// tracks, ten places per track, {first id, second id} with {-1, -1} empty. A backup copy serves
// the selection menu's cancel.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

struct DlcBgmPlace {
    int32_t firstId = -1;
    int32_t secondId = -1;
    bool isEmpty() const { return firstId == -1 && secondId == -1; }
};

class UserDataDLCBgm : public UserDataBase {
public:
    static constexpr int32_t kTrackCount = 100;
    static constexpr int32_t kPlaceCount = 10;

    const char* getRecordName() const override { return "dlcbgm"; }
    void write() override;
    bool read() override;

    // The track's ten places; null outside 0 to 99.
    static const DlcBgmPlace* getTrack(int32_t track);
    static bool addEntry(int32_t track, int32_t firstId, int32_t secondId);
    static bool removeEntry(int32_t track, int32_t firstId, int32_t secondId);
    static void clearTrack(int32_t track);
    static void clearPlace(int32_t track, int32_t place);
    static bool hasAnyEntry();
    static bool trackHasEntry(int32_t track);
    static bool isPlaceUsed(int32_t track, int32_t place);
    static bool containsEntry(int32_t track, int32_t firstId, int32_t secondId);
    static int32_t countEntries(int32_t track);
    static void makeBackup();
    static void restoreBackup();
    static bool differsFromBackup();
    static void reset();
};
