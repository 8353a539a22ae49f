// The "StagedInstall" save section: one reserved flag byte, always saved as 0.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataStagedInstall : public UserDataBase {
public:
    const char* getRecordName() const override { return "StagedInstall"; }
    void write() override;
    bool read() override;
    static uint8_t getValue();
    static void reset();
};
