// The "townmap" save section: the visited marks of the town map's places (0 to 14, and 99 in
// mark 15). Not part of the new-game reset.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataTownMap : public UserDataBase {
public:
    static constexpr int32_t kMarkCount = 16;
    static constexpr int32_t kSchoolPlace = 99;

    const char* getRecordName() const override { return "townmap"; }
    void write() override;
    bool read() override;

    static void setVisited(int32_t place, bool visited);
    static bool isVisited(int32_t place);
    // Empties every mark; a restore runs it before it reads the stored ones.
    static void clearVisited();
};
