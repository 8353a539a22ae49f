// The "Fragment" save section: the 132 fragments with their effect and three placement values
// (-1 not placed), and their owned and new marks. Fragment numbers outside 0 to 131 answer -1 or
// false and change nothing.
#pragma once

#include <cstdint>

#include "save/archive/SaveBitSet.h"
#include "save/archive/UserDataBase.h"

class UserDataFragment : public UserDataBase {
public:
    static constexpr int32_t kFragmentCount = 132;
    using Marks = SaveBitSet<132>;

    const char* getRecordName() const override { return "Fragment"; }
    void write() override;
    bool read() override;

    static void setEffect(int32_t fragment, int32_t value);
    static int32_t getEffect(int32_t fragment);
    static void setPlacement1(int32_t fragment, int32_t value) { setPlacement(fragment, 1, value); }
    static void setPlacement2(int32_t fragment, int32_t value) { setPlacement(fragment, 2, value); }
    static void setPlacement3(int32_t fragment, int32_t value) { setPlacement(fragment, 3, value); }
    static int32_t getPlacement1(int32_t fragment) { return getPlacement(fragment, 1); }
    static int32_t getPlacement2(int32_t fragment) { return getPlacement(fragment, 2); }
    static int32_t getPlacement3(int32_t fragment) { return getPlacement(fragment, 3); }
    // The fragments set into a character's skill: placement 1 names the character id, placement 2
    // the skill id and placement 3 the skill's fragment slot 0 .. 2. Fills out by slot, -1 where
    // empty (a slot outside 0 .. 2 is never written); answers how many slots it filled.
    static int32_t getSkillFragments(int32_t charaId, int32_t skillId, int32_t (&out)[3]);
    static Marks& owned();
    static Marks& newMarks();
    static void reset();

private:
    static void setPlacement(int32_t fragment, int32_t which, int32_t value);
    static int32_t getPlacement(int32_t fragment, int32_t which);
};
