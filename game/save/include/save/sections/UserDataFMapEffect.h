// The "fieldmap_effect" save section: the visibility of the 360 map-control objects of the fields
// and eleven animation records. Their 32-bit words are stored most significant byte first while
// the leading flag bytes stay as they are.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataFMapEffect : public UserDataBase {
public:
    static constexpr int32_t kVisibleCount = 360;
    static constexpr int32_t kAnimationCount = 11;

    struct VisibleRecord {
        uint8_t visible = 0;
        uint8_t pad[3] = {};
        int32_t value = 0;
    };
    struct AnimationRecord {
        uint8_t set = 0;
        uint8_t value = 0;
        uint8_t pad[2] = {};
        int32_t words[5] = {};
    };

    const char* getRecordName() const override { return "fieldmap_effect"; }
    void write() override;
    bool read() override;

    static void setVisible(int32_t index, bool value);
    static bool isVisible(int32_t index);
    static void reset();
};
static_assert(sizeof(UserDataFMapEffect::VisibleRecord) == 8);
static_assert(sizeof(UserDataFMapEffect::AnimationRecord) == 24);
