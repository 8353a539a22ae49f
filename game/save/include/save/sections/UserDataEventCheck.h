// The "event_check" save section: one flag byte, cleared when a loaded game resumes at its stored
// field position; nothing sets it.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataEventCheck : public UserDataBase {
public:
    const char* getRecordName() const override { return "event_check"; }
    void write() override;
    bool read() override;
    static void clear();
    static void reset() { clear(); }
    static uint8_t getValue();
};
