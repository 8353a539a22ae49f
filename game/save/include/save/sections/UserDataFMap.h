// The "fieldmap" save section: per field map the saved states of its gimmicks and NPCs, the count
// of collected items, the restart point, the music-intro flags, the player's wetness and the
// field marquee queue. A map's lists hold at most 256 entries, in play and when read from a file.
#pragma once

#include <cstdint>
#include <vector>

#include "save/archive/UserDataBase.h"

struct FMapGimmickEntry {
    int32_t gimmickId = 0;
    int32_t firstFlag = 0;
    int32_t value = 0;
    int32_t secondFlag = 0;
    int32_t secondValue = 0;
};

struct FMapNpcEntry {
    int32_t npcId = 0;
    int32_t values[3] = {-1, -1, -1};
};

class UserDataFMap : public UserDataBase {
public:
    static constexpr int32_t kFieldMapCount = 368;
    static constexpr size_t kMaxListEntries = 256;
    static constexpr int32_t kBgmIntroKeys = 10;
    static constexpr int32_t kMarqueePairs = 10;
    static constexpr uint32_t kCollectLimit = 4294967294u;

    const char* getRecordName() const override { return "fieldmap"; }
    void write() override;
    bool read() override;

    static FMapGimmickEntry* findGimmick(int32_t map, int32_t gimmickId);
    static FMapGimmickEntry* storeGimmick(int32_t map, int32_t gimmickId, int32_t firstFlag, int32_t secondFlag,
                                          int32_t value, int32_t secondValue);
    static FMapNpcEntry* findNpc(int32_t map, int32_t npcId);
    // The map's list; null outside 0 to 367 or before the lists exist.
    static std::vector<FMapGimmickEntry>* gimmickList(int32_t map);
    static std::vector<FMapNpcEntry>* npcList(int32_t map);

    static void addCollectCount(uint32_t n);
    static uint32_t getCollectCount();
    static bool hasBgmIntroEntry(int32_t musicId);
    static uint8_t getWetLevel();
    static void setWetLevel(uint8_t level);
    // Ten {kind, value} pairs; {-1, -1} is an empty place.
    static const int32_t* getMarqueeQueue();
    // The six restart words: map, angle, x, y, z (floats as bits), entry value.
    static const int32_t* getRestartPoint();
    static void setRestartPoint(const int32_t words[6]);
    static void reset();
};

// The per-map lists exist from the application's start to its end.
void createFieldMapLists();
void releaseFieldMapLists();
