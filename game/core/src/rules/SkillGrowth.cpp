// Skill growth slots and their effects.
#include "core/rules/SkillGrowth.h"

namespace {

// A function-local static is built on first use, so setSource works even during static
// initialization.
SkillGrowth::Source& growthSource() {
    static SkillGrowth::Source source;
    return source;
}

} // namespace

void SkillGrowth::setSource(const Source& source) { growthSource() = source; }

// Slots without a valid entry hold -1: ids outside 0 to kEntryCount - 1 are replaced, so callers
// need only test for -1.
SkillGrowth::Slots SkillGrowth::getSlots(int32_t charaId, int32_t skillId) {
    Slots slots;
    slots.fill(-1);
    if (growthSource().getSlots == nullptr || skillId < 0)
        return slots;
    slots = growthSource().getSlots(charaId, skillId);
    for (int32_t& id : slots)
        if (id < 0 || id >= kEntryCount)
            id = -1;
    return slots;
}

// Appends in slot order; an entry held in two slots is applied twice.
void SkillGrowth::collectEffects(int32_t charaId, int32_t skillId, std::vector<RandomRange>& list) {
    if (growthSource().appendEntryEffects == nullptr)
        return;
    for (int32_t id : getSlots(charaId, skillId))
        if (id != -1)
            growthSource().appendEntryEffects(id, skillId, list);
}
