// The "time" save section: the play time in whole seconds, accounted from the high-resolution
// timer at each save since the last load, reset or save.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataTime : public UserDataBase {
public:
    const char* getRecordName() const override { return "time"; }
    void write() override;
    bool read() override;

    static void mark();
    static void accumulate();
    static int32_t getPlaySeconds();
    static void reset();
};
