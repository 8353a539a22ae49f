// The resistance slot rows: attribute keys are ATT_ values, effect keys ACT_ values, in the order
// of their tag tables.
#include "data/battle/ResistanceSlotTable.h"

#include <algorithm>
#include <span>

namespace {

struct ResistSlot {
    int32_t key;
    int32_t slot;
};

constexpr ResistSlot kResistAttributes[] = {
    {10, 0},  // ATT_D_ATTACK_HALF
    {11, 1},  // ATT_D_ATTACK_TENPER
    {12, 2},  // ATT_D_ATTACK_DOUBLE
    {13, 3},  // ATT_D_MAGIC_HALF
    {14, 4},  // ATT_D_MAGIC_TENPER
    {15, 5},  // ATT_D_MAGIC_DOUBLE
};
constexpr ResistSlot kAutoResistActs[] = {
    {171, 6},   // ACT_AUTO_RESIST_POISON
    {172, 7},   // ACT_AUTO_RESIST_SLEEP
    {173, 8},   // ACT_AUTO_RESIST_CURSE
    {174, 9},   // ACT_AUTO_RESIST_BLIND
    {175, 10},  // ACT_AUTO_RESIST_DEATH
    {184, 11},  // ACT_AUTO_RESIST_ALL
};
static_assert(std::size(kResistAttributes) + std::size(kAutoResistActs) == kResistSlotCount);

int32_t findSlot(std::span<const ResistSlot> group, int32_t key) {
    for (const ResistSlot& row : group)
        if (row.key == key)
            return row.slot;
    return -1;
}

} // namespace

bool isResistAttribute(int32_t att) { return findSlot(kResistAttributes, att) >= 0; }
bool isAutoResistAct(int32_t act) { return findSlot(kAutoResistActs, act) >= 0; }
int32_t getResistAttributeSlot(int32_t att) { return findSlot(kResistAttributes, att); }
int32_t getAutoResistSlot(int32_t act) { return findSlot(kAutoResistActs, act); }

void addAutoResistAct(int32_t act, std::vector<int32_t>& list) {
    if (std::find(list.begin(), list.end(), act) != list.end())
        return;
    if (isAutoResistAct(act))
        list.push_back(act);
}
