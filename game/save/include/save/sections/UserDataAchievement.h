// The "achievement" save section: four values per in-game goal condition (two counters, the
// goal's state and its progress) and the marks of NPC talk messages shown. Condition numbers and
// message indices come from goal data and events: outside 0 to 1,240 and 0 to 614 they answer 0
// or false and change nothing.
#pragma once

#include <cstdint>

#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class UserDataAchievement : public UserDataBase {
public:
    static constexpr int32_t kConditionCount = 1241;
    static constexpr int32_t kValuesPerCondition = 4;
    using MessageBits = SaveBitSet<615>;

    const char* getRecordName() const override { return "achievement"; }
    void write() override;
    bool read() override;

    static int32_t getValue(int32_t condition, int32_t index);
    static void setValue(int32_t condition, int32_t index, int32_t value);
    static int32_t getValue2(int32_t condition) { return getValue(condition, 2); }
    static void setValue2(int32_t condition, int32_t value) { setValue(condition, 2, value); }
    static int32_t getValue3(int32_t condition) { return getValue(condition, 3); }
    static void setValue3(int32_t condition, int32_t value) { setValue(condition, 3, value); }
    static void zeroCondition(int32_t condition);
    static void setMessageShown(int32_t index);
    static bool isMessageShown(int32_t index);
    static int32_t countMessagesShown();
    static void reset();
};
