// The "library" save section: the library's notice marks (an entry is available) and new marks
// (not looked at yet) for help pages, words, episodes, fragment effects, monsters and items.
// Bit indices outside a set change nothing and read as clear.
#pragma once

#include <cstdint>

#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class UserDataLibrary : public UserDataBase {
public:
    using HelpBits = SaveBitSet<58>;
    using WordBits = SaveBitSet<43>;
    using EpisodeBits = SaveBitSet<132>;
    using FragmentEffBits = SaveBitSet<224>;
    using MonsterBits = SaveBitSet<143>;
    using ItemBits = SaveBitSet<265>;

    const char* getRecordName() const override { return "library"; }
    void write() override;
    bool read() override;

    static void setHelpNotice(int32_t index, bool value);
    static void setWordNotice(int32_t index, bool value);
    static void setEpisodeNotice(int32_t index, bool value);
    static void setFragmentEffNotice(int32_t index, bool value);

    static HelpBits& helpNotice();
    static WordBits& wordNotice();
    static EpisodeBits& episodeNotice();
    static FragmentEffBits& fragmentEffNotice();
    static EpisodeBits& episodeNew();
    static FragmentEffBits& fragmentEffNew();
    static MonsterBits& monsterNew();
    static ItemBits& itemNew();
    static WordBits& wordNew();
    static HelpBits& helpNew();

    static void reset();
};
