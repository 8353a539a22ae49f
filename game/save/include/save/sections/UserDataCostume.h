// The "costume" save section: which of the 118 costumes are available and new, and the costume
// each of the 15 costume characters wears. The costume records and the costume screen's live
// state belong to the menus, reached through the save services.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataCostume : public UserDataBase {
public:
    static constexpr int32_t kCostumeCount = 118;
    static constexpr int32_t kFlagBytes = 256;
    static constexpr int32_t kCharacterCount = 15;
    static constexpr int32_t kCharacterIds[kCharacterCount] = {0, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56, 61, 66, 71, 76};

    const char* getRecordName() const override { return "costume"; }
    void write() override;
    bool read() override;

    static void reset();
    static void applyToCostumeState();
    static void refreshAvailability();
    static bool isAvailable(int32_t costume);
    static void setAvailable(int32_t costume, bool flag);
    static bool isNew(int32_t costume);
    static void setNew(int32_t costume, bool flag);
    static int32_t getCurrentCostume(int32_t slot); // -1 outside 0 to 14
    static void setCurrentCostume(int32_t costumeId, int32_t slot);
    static bool getCostumeDisplay();
    static void setCostumeDisplay(bool on);
};
