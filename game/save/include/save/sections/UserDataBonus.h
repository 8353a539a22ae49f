// The "bonus" save section: 128 bonus values that events and event conditions use, and two
// amounts of bonus experience. Indices come from events, so those outside 0 to 127 answer 0 and
// change nothing.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataBonus : public UserDataBase {
public:
    static constexpr int32_t kValueCount = 128;

    const char* getRecordName() const override { return "bonus"; }
    void write() override;
    bool read() override;

    static int32_t getValue(int32_t index);
    static void setValue(int32_t index, int32_t value);
    static void addBattleExp(int32_t n);
    static void setBattleExp(int32_t n);
    static int32_t getBattleExp();
    static void addMixExp(int32_t n);
    static void setMixExp(int32_t n);
    static int32_t getMixExp();
    static void reset();
};
