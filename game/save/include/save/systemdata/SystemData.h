// The "system_data" section of the system file: what the player has seen or reached in any
// play-through (pictures, music, movies, the portrait, events, the highest flag values and
// knowledge levels, the members that have been active), the clear flag, and the music list and
// wallpaper of the title's extras. Values merged from a play-through only ever rise.
#pragma once

#include <cstdint>

#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class SystemData : public UserDataBase {
public:
    static constexpr int32_t kEventCount = 1758;
    static constexpr int32_t kFlagCount = 151;
    static constexpr int32_t kJukeBoxCount = 63;
    static constexpr int32_t kSkinCount = 9;
    static constexpr int32_t kPartyCount = 3;

    using IpuBits = SaveBitSet<376>;
    using BgmBits = SaveBitSet<70>;
    using MovieBits = SaveBitSet<28>;
    using BucBits = SaveBitSet<1>;

    // The first construction in the process clears the block.
    SystemData();
    const char* getRecordName() const override { return "system_data"; }
    void write() override;
    bool read() override;

    static bool getFlagRecord0();
    static void setFlagRecord0(bool clear);
    static bool isEventRecorded(int32_t eventId);
    static int32_t getEventData(int32_t eventId); // 0 outside 0 to 1,757
    static bool isSkipExcludedEvent(int32_t eventId);
    static void mergeFromGame();
    // The clear-flag rule of the options screen and the merge command: merge when the clear flag
    // is set, or set it and merge when event flag 1 of the play-through is not 0.
    static void mergeIfClear();
    static void setJukeBoxState(int32_t entry, int32_t state);
    static int32_t getJukeBoxState(int32_t entry);
    static void setOpSkin(int32_t value);
    static int32_t getOpSkin();

    static IpuBits& ipu();
    static BgmBits& bgm();
    static MovieBits& movie();
    static BucBits& buc();
    // Single values for the extras screens; 0 and no change outside their tables.
    static int32_t getItem(int32_t i);
    static void setItem(int32_t i, int32_t value);
    static int32_t getMonster(int32_t i);
    static void setMonster(int32_t i, int32_t value);
    static int32_t getPotential(int32_t i);
    static void setPotential(int32_t i, int32_t value);
    static int32_t getEff(int32_t i);
    static void setEff(int32_t i, int32_t value);
    static int32_t getEventFlag(int32_t i);
    static int32_t getRecipe(int32_t i);
    static int32_t getFieldMap(int32_t i);
    static int32_t getParty(int32_t slot);

    // Back to the first-construction state (for a tool or a test that needs a clean process).
    static void clearAll();
    // Makes the music requests keep their heard flags in this record's BGM set (off: the
    // requests keep their own again).
    static void installBgmHeardStore(bool install);
};
