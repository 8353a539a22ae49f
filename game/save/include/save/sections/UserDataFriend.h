// The "friend" save section: friendship with 34 friends, kept as points in four categories
// (capped at 20, 30, 50 and 100) whose sum is the friendship, the presents each friend received
// and a few dates per friend. Friend numbers outside 0 to 33 answer 0 and change nothing.
#pragma once

#include <cstdint>

#include "save/sections/CalendarDate.h"
#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class UserDataFriend : public UserDataBase {
public:
    static constexpr int32_t kFriendCount = 34;
    static constexpr int32_t kCategoryCount = 4;
    using PresentBits = SaveBitSet<265>;

    const char* getRecordName() const override { return "friend"; }
    void write() override;
    bool read() override;

    static float getFriendship(int32_t friendId);
    // The friend's maximum: the maximum of the last pair whose event has run, else the default.
    static float getMaximum(int32_t friendId);
    static void addPoints(int32_t friendId, float amount, int32_t category);
    static float getCategoryPoints(int32_t friendId, int32_t category);
    static CalendarDate getOldestDataDate(int32_t friendId);
    static bool isPresented(int32_t friendId);
    static PresentBits* presents(int32_t friendId);
    static CalendarDate getFurtherDate();
    static void reset();
};
