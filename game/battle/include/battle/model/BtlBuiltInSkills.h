// The battle's built-in skill table: 36 rows (index 0 to 35) of an id, two effect records with
// their flags and a name text id. The effect kinds and values are the battle's effect records,
// carried unchanged.
#pragma once

#include <cstdint>

struct BtlActionEffectRecord {
    int32_t kind; // -1 none
    int32_t secondKey;
    int32_t values[4];
    int32_t further[7];
};
static_assert(sizeof(BtlActionEffectRecord) == 13 * 4);

struct BtlBuiltInSkill {
    int32_t id; // 0x80001 + row
    int32_t zero;
    uint8_t one;
    int32_t effectFlags[2];
    BtlActionEffectRecord effects[2];
    int32_t zero2;
    int32_t nameTextId; // 0x80026 + row
    const char* text;   // the empty string
    int32_t minusOne;
};

inline constexpr int kBuiltInSkillCount = 36;

// The row, or null outside 0 .. 35.
const BtlBuiltInSkill* getBuiltInSkill(int32_t row);
