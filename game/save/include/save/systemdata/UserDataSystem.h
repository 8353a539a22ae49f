// The "system" save section: which pictures, music, movies and speech-balloon kinds the player has
// seen in this play-through, kept in their in-memory form (48, 16, 4 and 4 bytes).
#pragma once

#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class UserDataSystem : public UserDataBase {
public:
    using IpuBits = SaveBitSet<376, 48>;
    using BgmBits = SaveBitSet<70, 16>;
    using MovieBits = SaveBitSet<28, 4>;
    using BucBits = SaveBitSet<1, 4>;

    const char* getRecordName() const override { return "system"; }
    void write() override;
    bool read() override;

    static IpuBits& ipu();
    static BgmBits& bgm();
    static MovieBits& movie();
    static BucBits& buc();
    static void reset();
};
