// The built-in skill table.
#include "battle/model/BtlBuiltInSkills.h"

namespace {

// Row n has skill id 0x80001 + n and name text 0x80026 + n, so row 35 has 0x80024 and 0x80049.
// Giving a skill another index changes both ids at once.
constexpr int32_t kFirstSkillId = 0x80001;
constexpr int32_t kFirstNameTextId = 0x80026;
constexpr int32_t kNoKey = -1;

// Packs one effect at compile time, keeping the four values in the order given. A row with a
// single effect passes kind -1 with four tens as its second effect, so both slots are filled in
// each row.
constexpr BtlActionEffectRecord effect(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
    return BtlActionEffectRecord{kind, kNoKey, {a, b, c, d}, {}};
}

// The index sets the ids, while getBuiltInSkill goes by place in the array. Nothing ties the two
// together, so a row's index must equal its place or a lookup returns a skill with another row's
// ids.
constexpr BtlBuiltInSkill row(int32_t index, int32_t flag, BtlActionEffectRecord first,
                              BtlActionEffectRecord second) {
    // The flag goes into the first slot of the pair and the second is fixed at 0, so a row can
    // flag its first effect but not its second.
    return BtlBuiltInSkill{kFirstSkillId + index,    0,  1, {flag, 0}, {first, second}, 0,
                           kFirstNameTextId + index, "", -1};
}

// Row: index, first effect's flag, first and second effect (kind; four values).
constexpr BtlBuiltInSkill kBuiltInSkills[kBuiltInSkillCount] = {
    row(0, 0, effect(231, 10, 10, 10, 10), effect(85, 10, 10, 10, 10)),
    row(1, 0, effect(232, 10, 10, 10, 10), effect(85, 10, 10, 10, 10)),
    row(2, 0, effect(233, 10, 10, 10, 10), effect(85, 10, 10, 10, 10)),
    row(3, 1, effect(244, 25, 25, 10, 10), effect(244, 100, 100, 10, 10)),
    row(4, 0, effect(233, 10, 10, 10, 10), effect(232, 10, 10, 10, 10)),
    row(5, 1, effect(245, 300, 300, 10, 10), effect(-1, 10, 10, 10, 10)),
    row(6, 0, effect(228, 20, 20, 20, 20), effect(-1, 10, 10, 10, 10)),
    row(7, 0, effect(121, 50, 50, 10, 10), effect(-1, 10, 10, 10, 10)),
    row(8, 1, effect(126, -50, -50, 25, 25), effect(126, -50, -50, 10, 10)),
    row(9, 0, effect(21, 15, 30, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(10, 0, effect(59, 1, 1, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(11, 0, effect(124, 10, 10, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(12, 0, effect(271, 10, 10, 1, 1), effect(-1, 10, 10, 10, 10)),
    row(13, 1, effect(70, 25, 25, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(14, 1, effect(71, 25, 25, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(15, 1, effect(72, 25, 25, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(16, 0, effect(117, 15, 15, 2, 2), effect(-1, 10, 10, 10, 10)),
    row(17, 0, effect(125, 2, 2, 0, 0), effect(82, 25, 25, 5, 5)),
    row(18, 0, effect(119, 8, 8, 1, 1), effect(-1, 10, 10, 10, 10)),
    row(19, 1, effect(233, 10, 10, 10, 10), effect(-1, 10, 10, 10, 10)),
    row(20, 0, effect(127, 50, 50, 5, 5), effect(81, -50, -50, 10, 10)),
    row(21, 0, effect(124, 10, 10, 5, 5), effect(-1, 10, 10, 10, 10)),
    row(22, 0, effect(120, 25, 25, 0, 0), effect(87, 50, 50, 10, 10)),
    row(23, 0, effect(230, 15, 15, 0, 0), effect(83, 25, 25, 10, 10)),
    row(24, 0, effect(237, 250, 250, 0, 0), effect(-1, 10, 10, 10, 10)),
    row(25, 1, effect(269, 20, 20, 5, 5), effect(-1, 10, 10, 10, 10)),
    row(26, 0, effect(273, 20, 20, 5, 5), effect(94, 50, 50, 5, 5)),
    row(27, 1, effect(90, 10, 10, 999, 999), effect(-1, 10, 10, 10, 10)),
    row(28, 0, effect(238, 2, 2, 0, 0), effect(-1, 10, 10, 10, 10)),
    row(29, 1, effect(126, 25, 25, 0, 0), effect(-1, 10, 10, 10, 10)),
    row(30, 0, effect(272, 50, 50, 5, 5), effect(-1, 10, 10, 10, 10)),
    row(31, 1, effect(272, -50, -50, 5, 5), effect(272, 100, 100, 10, 10)),
    row(32, 0, effect(274, 33, 33, 5, 5), effect(-1, 10, 10, 10, 10)),
    row(33, 1, effect(271, -15, -15, 5, 5), effect(-1, 10, 10, 10, 10)),
    row(34, 1, effect(245, 33, 33, 0, 0), effect(121, 25, 25, 10, 10)),
    row(35, 1, effect(245, 50, 50, 0, 0), effect(121, 50, 50, 10, 10)),
};

} // namespace

// Takes a zero-based row, not a skill id: the skill 0x80006 is row 5. The result points into the
// constant table, so it stays valid for the whole run and must not be freed.
const BtlBuiltInSkill* getBuiltInSkill(int32_t row) {
    // The row is signed, so both ends are checked; -1 and kBuiltInSkillCount both give null.
    return row >= 0 && row < kBuiltInSkillCount ? &kBuiltInSkills[row] : nullptr;
}
