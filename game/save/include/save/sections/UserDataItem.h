// The "item" save section: how many of each of the 265 items the player holds, 0 to 99.
// Item ids come from events and scripts, so ids outside 0 to 264 answer 0 and change nothing.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataItem : public UserDataBase {
public:
    static constexpr int32_t kItemCount = 265;
    static constexpr int32_t kMaxCount = 99;

    const char* getRecordName() const override { return "item"; }
    void write() override;
    bool read() override;

    static bool isValidItem(int32_t itemId) { return itemId >= 0 && itemId < kItemCount; }
    static int32_t getCount(int32_t itemId);
    static int32_t addCount(int32_t itemId, int32_t delta);
    static int32_t setCount(int32_t itemId, int32_t count);
    static void reset();
};
