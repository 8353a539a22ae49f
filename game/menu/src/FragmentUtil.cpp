// Fragment rules over the fragment tables and the fragment save section.
#include "menu/FragmentUtil.h"

#include <algorithm>
#include <iterator>

#include "core/SkillGrowth.h"
#include "core/SkillQueries.h"
#include "data/FragmentData.h"
#include "data/RandomRange.h"
#include "save/UserDataFragment.h"

namespace {

constexpr int32_t kFragmentOwnerCount = 655;

bool isFragmentNo(int32_t f) { return f >= 0 && f < kFragmentCount; }
bool isBaseNo(int32_t b) { return b >= 0 && b < kFragmentBaseCount; }
bool isOwnerNo(int32_t owner) { return owner >= 0 && owner < kFragmentOwnerCount; }

const FragmentBaseRecord* baseRecord(int32_t base) {
    const FragmentData* data = FragmentData::getInstance();
    return data != nullptr && isBaseNo(base) ? data->getFragmentBase(base) : nullptr;
}

SkillGrowth::Slots growthSlots(int32_t charaId, int32_t skillId) { return FragmentUtil::getSkillSlots(charaId, skillId); }

void growthEffects(int32_t fragment, int32_t skillId, std::vector<RandomRange>& list) {
    FragmentUtil::appendEffects(fragment, FragmentUtil::getSkillKind(skillId), list);
}

} // namespace

int32_t FragmentUtil::getBase(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getEffect(fragment) : -1; }
int32_t FragmentUtil::getKind(int32_t fragment) { return getBaseKind(getBase(fragment)); }
int32_t FragmentUtil::getOwner(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement1(fragment) : -1; }
int32_t FragmentUtil::getSkill(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement2(fragment) : -1; }
int32_t FragmentUtil::getSlot(int32_t fragment) { return isFragmentNo(fragment) ? UserDataFragment::getPlacement3(fragment) : -1; }

int32_t FragmentUtil::getBaseKind(int32_t base) {
    const FragmentBaseRecord* record = baseRecord(base);
    return record != nullptr ? record->type : -1;
}

void FragmentUtil::attach(int32_t old, int32_t fragment, int32_t owner, int32_t skill, int32_t slot) {
    if (old != -1)
        detach(old);
    if (!isFragmentNo(fragment))
        return;
    UserDataFragment::setPlacement1(fragment, owner);
    UserDataFragment::setPlacement2(fragment, skill);
    UserDataFragment::setPlacement3(fragment, slot);
}

void FragmentUtil::detach(int32_t fragment) { attach(-1, fragment, -1, -1, -1); }

FragmentUtil::Slots FragmentUtil::getSkillSlots(int32_t owner, int32_t skill) {
    Slots slots{-1, -1, -1};
    if (!isOwnerNo(owner) || !isValidSkillId(skill))
        return slots;
    int32_t found[3];
    UserDataFragment::getSkillFragments(owner, skill, found);
    std::copy(std::begin(found), std::end(found), slots.begin());
    return slots;
}

int32_t FragmentUtil::getSkillKind(int32_t skill) {
    switch (getSkillTarget(skill)) {
    case 2:
        return kKindAttack;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        return kKindHelp;
    default:
        return -1;
    }
}

bool FragmentUtil::isBaseUsable(int32_t base, int32_t kind) {
    if (!isBaseNo(base))
        return false;
    const int32_t baseKind = getBaseKind(base);
    return baseKind == kKindCommon || baseKind == kind;
}

bool FragmentUtil::isUsableOnSkill(int32_t fragment, int32_t skill) {
    return isFragmentNo(fragment) && isBaseUsable(getBase(fragment), getSkillKind(skill));
}

void FragmentUtil::appendEffects(int32_t fragment, int32_t kind, std::vector<RandomRange>& out) {
    const int32_t base = getBase(fragment);
    const FragmentBaseRecord* record = baseRecord(base);
    if (record == nullptr || !isBaseUsable(base, kind))
        return;
    const FragmentData* data = FragmentData::getInstance();
    for (int32_t effect : record->effects)
        if (effect != -1)
            if (const RandomRange* range = data->getActLap(effect))
                out.push_back(*range);
}

void FragmentUtil::collectSkillEffects(int32_t owner, int32_t skill, std::vector<RandomRange>& out) {
    if (!isValidSkillId(skill))
        return;
    const int32_t kind = getSkillKind(skill);
    for (int32_t fragment : getSkillSlots(owner, skill))
        appendEffects(fragment, kind, out);
}

void installSkillGrowthSource() { SkillGrowth::setSource({&growthSlots, &growthEffects}); }
